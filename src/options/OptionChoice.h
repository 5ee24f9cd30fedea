#pragma once

#include <QList>
#include <QRadioButton>

// An option button of a group that may hold the state where none of its
// buttons is set, as a settings file can give. Selecting one, by a click, a
// key, assistive technology's toggle or the program, clears the others of
// its group; only the program can clear a set button, and clearing one
// does not set another.
class OptionChoice : public QRadioButton
{
    Q_OBJECT
public:
    explicit OptionChoice(const QString &text, QWidget *parent = nullptr);

    // Value as stored: -1 set, 0 not set.
    qint16 value() const { return isChecked() ? -1 : 0; }
    void setValue(qint16 value);
    bool isSet() const { return isChecked(); }

    // Long captions break into lines within the button's width.
    void setWordWrap(bool on);
    bool wordWrap() const { return m_wordWrap; }

    // Makes the given buttons one group; each button belongs to one group.
    static void makeGroup(const QList<OptionChoice *> &buttons);

signals:
    // Emitted when this button becomes set, however that happened.
    void selected();
    // Emitted after every change of the value, once the group agrees.
    void valueChanged(qint16 value);

protected:
    void nextCheckState() override;
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    void onToggled(bool on);
    void clear();

    QList<OptionChoice *> m_group;
    bool m_clearing = false;
    bool m_wordWrap = false;
};
