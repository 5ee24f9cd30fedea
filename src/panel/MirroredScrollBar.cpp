#include "panel/MirroredScrollBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionSlider>

namespace {

// The delays of a held arrow, as Qt's own scroll bar has them.
constexpr int FirstRepeatMs = 500;
constexpr int RepeatMs = 50;

bool isStepControl(QStyle::SubControl control)
{
    return control == QStyle::SC_ScrollBarSubLine || control == QStyle::SC_ScrollBarAddLine
        || control == QStyle::SC_ScrollBarSubPage || control == QStyle::SC_ScrollBarAddPage;
}

bool isPage(QStyle::SubControl control)
{
    return control == QStyle::SC_ScrollBarSubPage || control == QStyle::SC_ScrollBarAddPage;
}

} // namespace

MirroredScrollBar::MirroredScrollBar(QWidget *parent)
    : QScrollBar(Qt::Horizontal, parent)
{
    setInvertedAppearance(true);
    connect(&m_repeat, &QTimer::timeout, this, [this] {
        m_repeat.setInterval(RepeatMs);
        // A held page area stops once the thumb has reached the pointer.
        if (controlAt(m_pointer) == m_held)
            stepHeld();
    });
}

QRect MirroredScrollBar::controlRect(QStyle::SubControl control) const
{
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    return style()->subControlRect(QStyle::CC_ScrollBar, &opt, control, this);
}

QStyle::SubControl MirroredScrollBar::controlAt(const QPoint &point) const
{
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    opt.subControls = QStyle::SC_All;
    return style()->hitTestComplexControl(QStyle::CC_ScrollBar, &opt, point, this);
}

void MirroredScrollBar::stepHeld()
{
    // The left arrow and the area left of the thumb move it left, which is
    // towards the maximum when the bar is drawn mirrored.
    const bool leftward
        = m_held == QStyle::SC_ScrollBarSubLine || m_held == QStyle::SC_ScrollBarSubPage;
    const bool grows = leftward == invertedAppearance();
    if (isPage(m_held))
        triggerAction(grows ? SliderPageStepAdd : SliderPageStepSub);
    else
        triggerAction(grows ? SliderSingleStepAdd : SliderSingleStepSub);
}

void MirroredScrollBar::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const QStyle::SubControl control = controlAt(at);
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const bool absolute
        = style()->styleHint(QStyle::SH_ScrollBar_LeftClickAbsolutePosition, &opt, this);
    if (event->button() != Qt::LeftButton || event->buttons() != Qt::LeftButton
        || minimum() == maximum() || !isStepControl(control) || (absolute && isPage(control))) {
        // The thumb, the other buttons and a jump to the pointer are Qt's,
        // which place the thumb by its mirrored drawing.
        QScrollBar::mousePressEvent(event);
        return;
    }
    m_held = control;
    m_pointer = at;
    stepHeld();
    m_repeat.start(FirstRepeatMs);
    update();
    event->accept();
}

void MirroredScrollBar::mouseMoveEvent(QMouseEvent *event)
{
    if (m_held == QStyle::SC_None) {
        QScrollBar::mouseMoveEvent(event);
        return;
    }
    m_pointer = event->position().toPoint();
    update();
    event->accept();
}

void MirroredScrollBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_held == QStyle::SC_None) {
        QScrollBar::mouseReleaseEvent(event);
        return;
    }
    if (event->button() == Qt::LeftButton)
        release();
    event->accept();
}

void MirroredScrollBar::release()
{
    m_repeat.stop();
    m_held = QStyle::SC_None;
    update();
}

void MirroredScrollBar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        release();
    QScrollBar::changeEvent(event);
}

void MirroredScrollBar::paintEvent(QPaintEvent *event)
{
    if (m_held == QStyle::SC_None) {
        QScrollBar::paintEvent(event);
        return;
    }
    // The held part is drawn pressed, as Qt draws the parts it handles.
    QPainter painter(this);
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    opt.subControls = QStyle::SC_All;
    opt.activeSubControls = m_held;
    if (controlAt(m_pointer) == m_held)
        opt.state |= QStyle::State_Sunken;
    style()->drawComplexControl(QStyle::CC_ScrollBar, &opt, &painter, this);
}
