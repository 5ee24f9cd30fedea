#include "platform/AccessibleEvents.h"

#include <QAccessible>

namespace {

std::function<void(QAccessibleEvent &)> &listener()
{
    static std::function<void(QAccessibleEvent &)> installed;
    return installed;
}

} // namespace

void AccessibleEvents::send(QAccessibleEvent &event)
{
    if (listener()) {
        listener()(event);
        return;
    }
    // Without a reader the event would only make Qt build an interface.
    if (QAccessible::isActive())
        QAccessible::updateAccessibility(&event);
}

void AccessibleEvents::setListener(std::function<void(QAccessibleEvent &)> l)
{
    listener() = std::move(l);
}
