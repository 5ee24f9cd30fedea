/*
 * Paints the board widget into an image of its own size, then repeats pixels to enlarge it; a
 * factor of 1 or less gives the image back at its size.
 */
#include "record/BoardFrame.h"

#include <QWidget>

QImage BoardFrame::render(QWidget &board, int factor)
{
    QImage picture(board.size(), QImage::Format_RGB32);
    // What the board leaves unpainted (outside its rounded outline) is black.
    picture.fill(Qt::black);
    board.render(
        &picture, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return enlarge(picture, factor);
}

QImage BoardFrame::enlarge(const QImage &image, int factor)
{
    if (factor <= 1)
        return image;
    return image.scaled(image.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}
