#pragma once

#include <QCheckBox>

// A check box whose value is the raw number a settings file may hold: 0 and
// 1 are off and on, and any other value is kept as it came so that readers
// that test "not 0" and readers that test "equals 1" both see the truth.
class OptionCheck : public QCheckBox
{
    Q_OBJECT
public:
    explicit OptionCheck(const QString &text, QWidget *parent = nullptr);

    qint16 value() const { return m_value; }
    void setValue(qint16 value);

signals:
    // Emitted whenever the value changes, by the user or by the program.
    void valueChanged(qint16 value);

protected:
    void nextCheckState() override;
    bool hitButton(const QPoint &pos) const override;

private:
    void showValue();

    qint16 m_value = 0;
};
