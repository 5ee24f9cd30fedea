#pragma once

#include <QPoint>

class QWidget;

// Window placement that counts the window manager's frame in.
namespace WindowFrame {

// Places the window's outer top-left (its frame's, where the window manager
// gives it one) at `outer`, also while the window is shown but not yet
// framed, when the frame's size is not known yet.
void moveOuter(QWidget *window, const QPoint &outer);

} // namespace WindowFrame
