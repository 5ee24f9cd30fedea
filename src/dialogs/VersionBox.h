#pragma once

#include <QString>

#include <functional>

class QWidget;

// The version box: the given text with an OK button, owned by the given
// window; the call returns when the box is closed.
void Call_dlg110(QWidget *owner, qint32 kind, const QString &text);

// Test seam: while set, the handler gets the call instead of a box opening.
void setCall_dlg110Handler(std::function<void(QWidget *, qint32, const QString &)> handler);
