/*
 * Paints a colour swatch over an ordinary push button: the base class draws the button first, then
 * the stored COLORREF fills all but a 4-pixel edge, leaving the frame visible.
 */
#include "options/ColourButton.h"

#include "platform/ColorRef.h"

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
    setAccessibleDescription(ColorRef::toQColor(colorref).name());
    update();
}

void ColourButton::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(rect().adjusted(4, 4, -4, -4), ColorRef::toQColor(m_colour));
}
