#include "record/CanvasFrame.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

// The picture fills the whole frame, cut evenly at the sides it overhangs.
void drawCovering(QPainter &painter, const QImage &picture, QSize frame)
{
    const QImage scaled = picture.scaled(frame, Qt::KeepAspectRatioByExpanding,
        Qt::SmoothTransformation);
    const QPoint from((scaled.width() - frame.width()) / 2, (scaled.height() - frame.height()) / 2);
    painter.drawImage(QPoint(0, 0), scaled, QRect(from, frame));
}

// Light text on a dark ground and dark text on a light one.
QColor textColourOn(const QImage &ground, QRect area)
{
    const QColor mean = ground.copy(area).scaled(1, 1, Qt::IgnoreAspectRatio,
        Qt::SmoothTransformation).pixelColor(0, 0);
    return mean.lightnessF() < 0.5 ? QColor(Qt::white) : QColor(Qt::black);
}

void drawCaption(QPainter &painter, const QImage &ground, QRect band, const QString &text)
{
    const QRect area = band.adjusted(band.width() / 20, band.height() / 10, -band.width() / 20,
        -band.height() / 10);
    if (text.isEmpty() || area.width() < 8 || area.height() < 8)
        return;
    QFont font(CanvasFrame::captionFace());
    font.setStyleStrategy(QFont::PreferAntialias);
    // As large as the band allows, at most a tenth of the frame's shorter side.
    int pixels = std::min({area.height(), std::min(ground.width(), ground.height()) / 10, 200});
    for (; pixels > 8; pixels -= std::max(1, pixels / 16)) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).horizontalAdvance(text) <= area.width())
            break;
    }
    font.setPixelSize(std::max(pixels, 8));
    painter.setFont(font);
    painter.setPen(textColourOn(ground, area));
    painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine,
        QFontMetrics(font).elidedText(text, Qt::ElideRight, area.width()));
}

} // namespace

CanvasFrame::CanvasFrame(const Style &style, QSize board)
    : m_place(CanvasLayout::place(board, style.size))
    , m_background(style.size, QImage::Format_RGB32)
{
    if (m_background.isNull())
        return;
    m_background.fill(style.colour.isValid() ? style.colour : QColor(Qt::black));
    QPainter painter(&m_background);
    if (!style.picture.isNull())
        drawCovering(painter, style.picture, style.size);
    if (fits())
        drawCaption(painter, m_background, m_place.caption, style.caption);
    painter.end();
    // A plain bitmap, without the painter's engine, copied at every frame.
    m_background = m_background.copy();
}

QImage CanvasFrame::compose(const QImage &board) const
{
    QImage frame = m_background.copy();
    if (!fits())
        return frame;
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(m_place.board, board);
    return frame;
}
