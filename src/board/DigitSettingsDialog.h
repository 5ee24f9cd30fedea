#pragma once

#include <QDialog>

#include <array>
#include <functional>

class M_Degit;
class QButtonGroup;
class QComboBox;
class QPushButton;
class QRadioButton;
class QSpinBox;

// The digit settings of one box: its zero rule, shift and zero filling,
// with a preview that follows every change.
class DigitSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    DigitSettingsDialog(
        QWidget *owner, qint16 keta, qint16 zeroMode, qint16 shift, qint16 fillZero);

    // The values as the dialog holds them now. A zero rule that came in
    // outside 0 to 3 and was not changed goes back as it came.
    qint16 zeroMode() const;
    qint16 shift() const;
    qint16 fillZero() const;

    QRadioButton *zeroModeButton(int mode) const { return m_modes.at(mode); }
    QSpinBox *shiftBox() const { return m_shift; }
    QSpinBox *fillZeroBox() const { return m_fill; }
    QComboBox *sampleBox() const { return m_sample; }
    M_Degit *preview() const { return m_preview; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    void updatePreview();

    qint16 m_zeroModeIn;
    QButtonGroup *m_modeGroup = nullptr;
    std::array<QRadioButton *, 4> m_modes {};
    QSpinBox *m_shift = nullptr;
    QSpinBox *m_fill = nullptr;
    QComboBox *m_sample = nullptr;
    M_Degit *m_preview = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};

// Opens the dialog owned by the given window for a box of `keta` digits.
// Returns 1 when the user confirms, and then the three values are the
// chosen ones; otherwise 0, and the three values are left as they came in.
int Call_dlg100(QWidget *owner, qint16 keta, qint16 &zeroMode, qint16 &shift, qint16 &fillZero);

// Test seam: while set, the handler gets the call instead of a dialog opening.
using Call_dlg100Handler = std::function<int(QWidget *, qint16, qint16 &, qint16 &, qint16 &)>;
void setCall_dlg100Handler(Call_dlg100Handler handler);
