#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>

// The board's own panel picture, drawn once, and the layout of the board
// that it is drawn to: the picture's frames must sit exactly around the
// fare boxes, the ticket-number labels and the stop-name column.
class BuiltInPanel
{
public:
    static constexpr int twipsPerPixel = 15;
    static constexpr int toPixels(int twips) { return (twips + twipsPerPixel / 2) / twipsPerPixel; }

    // 8445 x 3510 twips.
    static QSize boardSize() { return {toPixels(8445), toPixels(3510)}; }
    // Fare box i (1..32): four rows of eight.
    static QRect fareBoxRect(int i);
    // Ticket-number label i (1..32), above its fare box.
    static QRect labelRect(int i);
    static QRect stopNameRect()
    {
        return {toPixels(420), toPixels(315), toPixels(525), toPixels(2880)};
    }
    // Clock box i (0 hours, 1 minutes).
    static QRect clockRect(int i);

    // Where the pieces of a board stand, for drawing its picture: the fare
    // boxes and their labels in box order, and the stop-name column.
    struct Layout
    {
        QSize size;
        QList<QRect> boxes;
        QList<QRect> labels;
        QRect stopName;
    };
    static Layout standardLayout();

    // The picture, at the board's size, drawn now.
    static QImage draw();
    // The same picture for a board of another layout.
    static QImage draw(const Layout &layout);
    // The same picture as the build drew it (tools/panel-picture writes its
    // pixels and this function): the program shows this one, which costs
    // nothing at start.
    static QImage picture();
};
