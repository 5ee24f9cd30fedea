#include "options/ColourButton.h"

#include <QPainter>
#include <QStyleOptionButton>

ColourButton::ColourButton(QWidget *parent)
    : QPushButton(parent)
{
    setMinimumSize(40, 22);
}

void ColourButton::setBackColor(quint32 colorref)
{
    m_colour = colorref;
    setAccessibleDescription(toQColor(colorref).name());
    update();
}

QColor ColourButton::toQColor(quint32 colorref)
{
    return QColor(int(colorref & 0xFF), int((colorref >> 8) & 0xFF), int((colorref >> 16) & 0xFF));
}

quint32 ColourButton::fromQColor(const QColor &colour)
{
    return quint32(colour.red()) | (quint32(colour.green()) << 8) | (quint32(colour.blue()) << 16);
}

void ColourButton::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(rect().adjusted(4, 4, -4, -4), toQColor(m_colour));
}
