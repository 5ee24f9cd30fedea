/*
 * Converts window positions between pixels and twips, and moves a window that touches no screen
 * back onto the primary one. The session overload gathers the screens' rectangles and leaves the
 * decision to the other.
 */
#include "platform/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <limits>

namespace WindowPlacement {

qint32 toTwips(int pixels)
{
    // Multiplied in 64 bits so that nothing overflows before the clamp: from 143165577 pixels up
    // the result stays at the qint32 maximum.
    const qint64 twips = qint64(pixels) * TwipsPerPixel;
    return qint32(std::clamp<qint64>(
        twips, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

int toPixels(qint32 twips)
{
    return int(std::lround(double(twips) / TwipsPerPixel));
}

QPoint keepOnScreen(const QRect &window, const QList<QRect> &screens, const QRect &primary)
{
    for (const QRect &screen : screens) {
        if (screen.intersects(window))
            return window.topLeft();
    }
    if (primary.isEmpty())
        return window.topLeft();
    // A window larger than the screen keeps its top-left corner on it.
    const int x
        = std::max(primary.left(), std::min(window.left(), primary.right() + 1 - window.width()));
    // bottom() is the last row inside, hence the + 1: on a primary screen 1080 high, a window 300
    // high at 1500 goes to 780.
    const int y
        = std::max(primary.top(), std::min(window.top(), primary.bottom() + 1 - window.height()));
    return {x, y};
}

QPoint keepOnScreen(const QRect &window)
{
    QList<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens.append(screen->geometry());
    const QScreen *primary = QGuiApplication::primaryScreen();
    return keepOnScreen(window, screens, primary ? primary->geometry() : QRect());
}

} // namespace WindowPlacement
