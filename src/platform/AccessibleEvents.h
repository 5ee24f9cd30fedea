#pragma once

#include <QAccessibleEvent>

#include <functional>

// Where the program's own announcements to assistive technology go: to the
// platform's bridge while a reader listens, or to a listener a test puts in
// its place, since a platform without a bridge (the offscreen one) drops
// every event before Qt's own update handler sees it.
class AccessibleEvents
{
public:
    static void send(QAccessibleEvent &event);

    // Test seam; an empty listener restores the bridge.
    static void setListener(std::function<void(QAccessibleEvent &)> listener);
};
