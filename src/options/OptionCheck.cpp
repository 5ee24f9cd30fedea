#include "options/OptionCheck.h"

OptionCheck::OptionCheck(const QString &text, QWidget *parent)
    : QCheckBox(text, parent)
{
    setTristate(true);
    showValue();
    // A toggle by assistive technology or a setChecked from code changes the
    // box without a click; the value follows it all the same.
    connect(this, &QCheckBox::stateChanged, this, [this](int state) {
        if (state == Qt::Checked)
            setValue(1);
        else if (state == Qt::Unchecked)
            setValue(0);
        else
            showValue();
    });
}

void OptionCheck::setValue(qint16 value)
{
    if (value == m_value)
        return;
    m_value = value;
    showValue();
    emit valueChanged(m_value);
}

bool OptionCheck::hitButton(const QPoint &pos) const
{
    // The whole box takes the click, also beside a short caption.
    return rect().contains(pos);
}

void OptionCheck::nextCheckState()
{
    // A click always leaves a plain on or off, whatever value was stored.
    setValue(m_value == 1 ? 0 : 1);
}

void OptionCheck::showValue()
{
    const QSignalBlocker blocker(this);
    setCheckState(
        m_value == 0 ? Qt::Unchecked : (m_value == 1 ? Qt::Checked : Qt::PartiallyChecked));
}
