#pragma once

#include "record/CanvasLayout.h"

#include <QColor>
#include <QImage>
#include <QString>

// A video frame of a chosen size: the board enlarged and centred on a
// colour or a picture, with a line of text (the route, the destination) in
// the free band. The background and the text are drawn once; each frame
// only copies them and puts the board on top.
class CanvasFrame
{
public:
    struct Style
    {
        QSize size;
        QColor colour = Qt::black;
        QImage picture; // null: the colour alone; else it covers the frame
        QString caption;
    };

    CanvasFrame(const Style &style, QSize board);

    // False when the board does not fit the frame even at its own size.
    bool fits() const { return m_place.scale > 0; }
    const CanvasLayout::Placement &placement() const { return m_place; }
    QSize size() const { return m_background.size(); }

    // The board's picture at its own size, on the frame.
    QImage compose(const QImage &board) const;

    // The face the line of text is drawn in.
    static QString captionFace() { return QStringLiteral("IPAGothic"); }

private:
    CanvasLayout::Placement m_place;
    QImage m_background;
};
