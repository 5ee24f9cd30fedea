#include "options/OptionChoice.h"

#include <QStyleOptionButton>
#include <QStylePainter>

OptionChoice::OptionChoice(const QString &text, QWidget *parent)
    : QRadioButton(text, parent)
{
    setAutoExclusive(false);
    // Every way a button changes goes through toggled, so the group rule
    // and the handlers hang on it and not on clicked.
    connect(this, &QAbstractButton::toggled, this, &OptionChoice::onToggled);
}

void OptionChoice::setValue(qint16 value)
{
    if (value != 0)
        setChecked(true);
    else
        clear();
}

void OptionChoice::clear()
{
    m_clearing = true;
    setChecked(false);
    m_clearing = false;
}

void OptionChoice::nextCheckState()
{
    // A click selects; clicking the set button again leaves it set.
    if (!isChecked())
        setChecked(true);
}

void OptionChoice::onToggled(bool on)
{
    if (!on && !m_clearing) {
        // An option button is not switched off by toggling it, only by
        // setting another one (or by the program).
        const QSignalBlocker blocker(this);
        setChecked(true);
        return;
    }
    if (on) {
        for (OptionChoice *other : std::as_const(m_group)) {
            if (other != this && other->isChecked())
                other->clear();
        }
        emit selected();
    }
    emit valueChanged(value());
}

void OptionChoice::setWordWrap(bool on)
{
    m_wordWrap = on;
    update();
}

bool OptionChoice::hitButton(const QPoint &pos) const
{
    // The whole button takes the click, also beside a short caption and
    // below the first line of a wrapped one.
    return rect().contains(pos);
}

void OptionChoice::paintEvent(QPaintEvent *event)
{
    if (!m_wordWrap) {
        QRadioButton::paintEvent(event);
        return;
    }
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    const QString text = opt.text;
    opt.text.clear();
    QStyleOptionButton indicator = opt;
    indicator.rect = style()->subElementRect(QStyle::SE_RadioButtonIndicator, &opt, this);
    const int lineHeight = fontMetrics().height();
    // The indicator stands beside the first line, as on a one-line button.
    indicator.rect.moveTop((lineHeight - indicator.rect.height()) / 2);
    p.drawPrimitive(QStyle::PE_IndicatorRadioButton, indicator);
    const int left = indicator.rect.right() + 1
        + style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, &opt, this);
    const QRect textRect(left, 0, width() - left, height());
    p.drawItemText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, opt.palette,
        isEnabled(), text, QPalette::WindowText);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect
            = fontMetrics()
                  .boundingRect(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text)
                  .adjusted(-1, 0, 1, 0);
        p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

void OptionChoice::makeGroup(const QList<OptionChoice *> &buttons)
{
    for (OptionChoice *b : buttons)
        b->m_group = buttons;
}
