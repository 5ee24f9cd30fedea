#pragma once

#include <QImage>

class QWidget;

// The board's picture as the screen shows it, drawn by the board's own
// painting, enlarged by a whole factor with every pixel a sharp square.
namespace BoardFrame {

QImage render(QWidget &board, int factor);
// An image enlarged by a whole factor without smoothing.
QImage enlarge(const QImage &image, int factor);

} // namespace BoardFrame
