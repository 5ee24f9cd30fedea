/*
 * Paints a small badge over the board's top right corner, and nothing while a frame is being
 * taken.
 */
#include "record/RecordingMark.h"

#include <QPainter>

RecordingMark::RecordingMark(QWidget *board)
    : QWidget(board)
{
    setObjectName(QStringLiteral("RecordingMark"));
    setAccessibleName(QStringLiteral("録画中"));
    // Clicks on the mark go to the board beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const QSize size(54, 18);
    // Placed once, 4 pixels from the edges: a board 400 wide puts it at x = 342.
    setGeometry(QRect(QPoint(board->width() - size.width() - 4, 4), size));
}

void RecordingMark::paintEvent(QPaintEvent *)
{
    if (m_taking)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 160));
    p.drawRoundedRect(rect(), 4, 4);
    p.setBrush(QColor(0xe0, 0x10, 0x10));
    p.drawEllipse(QRect(4, 4, 10, 10));
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setPixelSize(12);
    font.setBold(true);
    p.setFont(font);
    p.drawText(
        rect().adjusted(18, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("録画"));
}
