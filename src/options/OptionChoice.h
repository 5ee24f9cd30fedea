#pragma once

#include <QList>
#include <QRadioButton>

// An option button of a group that may hold the state where none of its
// buttons is set, as a settings file can give. Selecting one by a click or
// by the program clears the others of its group; clearing one does not set
// another.
class OptionChoice : public QRadioButton
{
    Q_OBJECT
public:
    explicit OptionChoice(const QString &text, QWidget *parent = nullptr);

    // Value as stored: -1 set, 0 not set.
    qint16 value() const { return isChecked() ? -1 : 0; }
    void setValue(qint16 value);
    bool isSet() const { return isChecked(); }

    // Makes the given buttons one group; each button belongs to one group.
    static void makeGroup(const QList<OptionChoice *> &buttons);

signals:
    // Emitted when this button becomes set.
    void selected();

protected:
    void nextCheckState() override;

private:
    void select();

    QList<OptionChoice *> m_group;
};
