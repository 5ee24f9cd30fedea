#include "platform/WindowFrame.h"

#include <QWidget>
#include <QWindow>

namespace WindowFrame {

void moveOuter(QWidget *window, const QPoint &outer)
{
    window->move(outer);
    // Shown but not yet framed, the window has no frame that move() could
    // count in, and its inside went to the point; the window manager is then
    // asked to put the frame's corner there, whatever size the frame gets.
    QWindow *handle = window->windowHandle();
    if (handle && handle->handle() && window->frameGeometry() == window->geometry())
        handle->setFramePosition(outer);
}

} // namespace WindowFrame
