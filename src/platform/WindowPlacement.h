#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

// Window positions as the settings file keeps them (twips, 15 to the
// pixel) and the rule that keeps a restored window within reach.
namespace WindowPlacement {

inline constexpr int TwipsPerPixel = 15;

qint32 toTwips(int pixels);
// To the nearest pixel; the file may hold any value.
int toPixels(qint32 twips);

// Where a window of the given outer rectangle goes: where it is, unless it
// lies wholly outside every screen; then onto the primary screen, as near
// to where it was as the screen allows.
QPoint keepOnScreen(const QRect &window, const QList<QRect> &screens, const QRect &primary);

// The same for the screens of this session.
QPoint keepOnScreen(const QRect &window);

} // namespace WindowPlacement
