#include "dialogs/TitledFrame.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionGroupBox>

#include <algorithm>

namespace {

// The space the style leaves between the title's line and the frame's top
// edge, and above the frame of a box without a title.
constexpr int frameGap = 3;

// The style's frame: a faint grey outline at a fifth of full cover with
// softened corners, a darker line just inside it and a barely visible tint
// over the interior, all translucent so that they read on a light and on a
// dark background.
const QColor outlineColour(0x75, 0x75, 0x75, 0x32);
const QColor outerCornerColour(0x20, 0x20, 0x20, 0x0c);
const QColor innerCornerColour(0x5c, 0x5c, 0x5c, 0x1f);
const QColor innerLineColour(0, 0, 0, 0x04);
const QColor interiorColour(0, 0, 0, 0x03);

// A horizontal or vertical run of pixels, empty when the box is too small
// for it.
QRect run(int x, int y, int width, int height)
{
    return QRect(x, y, std::max(0, width), std::max(0, height));
}

} // namespace

TitledFrame::TitledFrame(QWidget *parent)
    : QGroupBox(parent)
{ }

TitledFrame::TitledFrame(const QString &title, QWidget *parent)
    : QGroupBox(title, parent)
{ }

void TitledFrame::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const QStyle *s = style();
    const QRect frame
        = s->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, this);
    const QRect label
        = s->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);
    const bool hasTitle = !option.text.isEmpty();
    const bool checkable = (option.subControls & QStyle::SC_GroupBoxCheckBox) != 0;

    // A titled or checkable box starts its frame below the title's line;
    // the line is as tall as the font or a check indicator, whichever is
    // taller.
    int top = frameGap;
    if (hasTitle || checkable)
        top += std::max(
            s->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight), option.fontMetrics.height());
    // The outline leaves the first column and row of the frame empty, as
    // the style's picture does.
    const QRect outline(
        frame.left() + 1, frame.top() + top + 1, frame.width() - 1, frame.height() - top - 1);

    QPainter painter(this);
    if (outline.width() > 0 && outline.height() > 0) {
        painter.save();
        if (hasTitle)
            painter.setClipRegion(QRegion(rect()) - QRegion(label));
        paintFrame(painter, outline);
        painter.restore();
    }

    if (hasTitle) {
        int flags = Qt::TextShowMnemonic | Qt::AlignLeft | int(option.textAlignment);
        if (!s->styleHint(QStyle::SH_UnderlineShortcut, &option, this))
            flags |= Qt::TextHideMnemonic;
        // The option's palette is in the widget's colour group, so that a
        // disabled box shows its title in the disabled colour.
        painter.setPen(QPen(option.palette.windowText(), 1));
        painter.setFont(font());
        painter.drawText(label, flags, option.text);
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(option);
            focus.rect = label.adjusted(-2, -1, 2, 1);
            s->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
        }
    }
    if (checkable) {
        QStyleOptionButton box;
        box.QStyleOption::operator=(option);
        box.rect
            = s->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxCheckBox, this);
        s->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter, this);
    }
}

void TitledFrame::paintFrame(QPainter &painter, const QRect &outline) const
{
    // Whole pixels only, so that the lines stay as crisp as the style's.
    const int l = outline.left();
    const int t = outline.top();
    const int r = outline.right();
    const int b = outline.bottom();
    const int w = outline.width();
    const int h = outline.height();
    if (w > 2 && h > 2) {
        painter.fillRect(run(l + 1, t + 1, w - 2, h - 2), interiorColour);
        painter.fillRect(run(l + 2, t + 1, w - 4, 1), innerLineColour);
        painter.fillRect(run(l + 2, b - 1, w - 4, 1), innerLineColour);
        painter.fillRect(run(l + 1, t + 2, 1, h - 4), innerLineColour);
        painter.fillRect(run(r - 1, t + 2, 1, h - 4), innerLineColour);
        for (const QPoint corner : {QPoint(l + 1, t + 1), QPoint(r - 1, t + 1),
                 QPoint(l + 1, b - 1), QPoint(r - 1, b - 1)})
            painter.fillRect(QRect(corner, QSize(1, 1)), innerCornerColour);
    }
    painter.fillRect(run(l + 1, t, w - 2, 1), outlineColour);
    painter.fillRect(run(l + 1, b, w - 2, 1), outlineColour);
    painter.fillRect(run(l, t + 1, 1, h - 2), outlineColour);
    painter.fillRect(run(r, t + 1, 1, h - 2), outlineColour);
    for (const QPoint corner :
        {outline.topLeft(), outline.topRight(), outline.bottomLeft(), outline.bottomRight()})
        painter.fillRect(QRect(corner, QSize(1, 1)), outerCornerColour);
}
