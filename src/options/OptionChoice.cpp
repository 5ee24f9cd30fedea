#include "options/OptionChoice.h"

OptionChoice::OptionChoice(const QString &text, QWidget *parent)
    : QRadioButton(text, parent)
{
    setAutoExclusive(false);
}

void OptionChoice::setValue(qint16 value)
{
    if (value != 0)
        select();
    else
        setChecked(false);
}

void OptionChoice::nextCheckState()
{
    // A click selects; clicking the set button again leaves it set.
    select();
}

void OptionChoice::select()
{
    for (OptionChoice *other : std::as_const(m_group)) {
        if (other != this)
            other->setChecked(false);
    }
    if (isChecked())
        return;
    setChecked(true);
    emit selected();
}

void OptionChoice::makeGroup(const QList<OptionChoice *> &buttons)
{
    for (OptionChoice *b : buttons)
        b->m_group = buttons;
}
