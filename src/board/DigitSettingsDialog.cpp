/*
 * Lets the user edit a digit box's zero rule, shift and zero filling, and shows the result on a
 * sample box. The radio group and the two spin boxes hold the values being edited; each change
 * runs updatePreview(), which reads them through the same getters that deliver the result.
 * Call_dlg100() is the way in: it passes the call to a handler if one is set, otherwise it runs
 * the dialog modally and copies the values back only on acceptance.
 */
#include "board/DigitSettingsDialog.h"

#include "board/M_Degit.h"
#include "dialogs/OkCancelButtons.h"
#include "dialogs/TitledFrame.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

Call_dlg100Handler &handler()
{
    // Built on first use and shared by the setter and Call_dlg100(). While the function is empty,
    // the real dialog opens.
    static Call_dlg100Handler h;
    return h;
}

struct ZeroRule
{
    const char *caption;
    const char *description;
};

// A row's index is the zero rule it describes and becomes its button's id, so the order must match
// the cases of DegitText::applyZeroMode(), and the loop over the buttons relies on four rows.
constexpr ZeroRule ZeroRules[] = {
    {"ゼロを表示しない", "0 と空の値は何も表示しません。"},
    {"ゼロを表示する", "0 と空の値を「0」と表示します。"},
    {"−1 をゼロとして表示する", "−1 を「0」と表示し、0 は何も表示しません。"},
    {"−1 と 0 をゼロとして表示する", "−1、0 と空の値を「0」と表示します。"},
};

} // namespace

DigitSettingsDialog::DigitSettingsDialog(
    QWidget *owner, qint16 keta, qint16 zeroMode, qint16 shift, qint16 fillZero)
    : QDialog(owner)
    , m_zeroModeIn(zeroMode)
{
    setObjectName(QStringLiteral("DigitSettingsDialog"));
    setWindowTitle(QStringLiteral("デジタル数字の設定"));
    // CustomizeWindowHint drops the default title bar hints, which leaves the title and the close
    // button.
    setWindowFlags(
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // A stored digit count may lie outside what a box can have.
    const int digits = std::clamp<int>(keta, 1, 15);

    auto *layout = new QVBoxLayout(this);

    auto *modes = new TitledFrame(QStringLiteral("ゼロの表示"), this);
    auto *modesLayout = new QVBoxLayout(modes);
    m_modeGroup = new QButtonGroup(this);
    for (int mode = 0; mode < 4; ++mode) {
        auto *button = new QRadioButton(QString::fromUtf8(ZeroRules[mode].caption), modes);
        button->setObjectName(QStringLiteral("ZeroMode%1").arg(mode));
        auto *description = new QLabel(QString::fromUtf8(ZeroRules[mode].description), modes);
        description->setIndent(24);
        description->setForegroundRole(QPalette::PlaceholderText);
        modesLayout->addWidget(button);
        modesLayout->addWidget(description);
        m_modeGroup->addButton(button, mode);
        m_modes.at(mode) = button;
    }
    // A rule outside 0 to 3 checks no button, which zeroMode() relies on to hand it back; at()
    // would throw for it here.
    if (zeroMode >= 0 && zeroMode < 4)
        m_modes.at(zeroMode)->setChecked(true);
    layout->addWidget(modes);

    auto *form = new QFormLayout;
    m_shift = new QSpinBox(this);
    m_shift->setObjectName(QStringLiteral("Shift"));
    // The range goes in before the value so that the spin box limits what comes in: a shift of 5
    // for 3 digits becomes 2, and shift() returns 2 even if the user changes nothing. The shift
    // stops one short of the digit count, while the filling may reach it.
    m_shift->setRange(0, digits - 1);
    m_shift->setValue(shift);
    form->addRow(QStringLiteral("桁ずらし（桁）"), m_shift);
    m_fill = new QSpinBox(this);
    m_fill->setObjectName(QStringLiteral("FillZero"));
    m_fill->setRange(0, digits);
    m_fill->setValue(fillZero);
    form->addRow(QStringLiteral("ゼロ埋め（桁数、0 で埋めない）"), m_fill);
    m_sample = new QComboBox(this);
    m_sample->setObjectName(QStringLiteral("Sample"));
    m_sample->addItem(QStringLiteral("7"), QVariant::fromValue<qint16>(7));
    m_sample->addItem(QStringLiteral("0"), QVariant::fromValue<qint16>(0));
    m_sample->addItem(QStringLiteral("-1"), QVariant::fromValue<qint16>(-1));
    m_sample->addItem(QStringLiteral("120"), QVariant::fromValue<qint16>(120));
    // An empty text instead of a number, so that the preview can show how each rule treats an
    // empty value.
    m_sample->addItem(QStringLiteral("（空）"), QString());
    form->addRow(QStringLiteral("見本の値"), m_sample);
    layout->addLayout(form);

    auto *previewBox = new TitledFrame(QStringLiteral("表示の見本"), this);
    auto *previewLayout = new QHBoxLayout(previewBox);
    m_preview = new M_Degit(previewBox);
    m_preview->setObjectName(QStringLiteral("Preview"));
    m_preview->setUserSet(false);
    // The preview looks like the box being set, when there is one.
    if (const auto *box = qobject_cast<const M_Degit *>(owner)) {
        m_preview->setBackColor(box->BackColor());
        m_preview->setBaseForeColor(box->BaseForeColor());
        m_preview->setDegitForeColor(box->DegitForeColor());
        m_preview->setDegitStyle(box->DegitStyle());
        m_preview->setDegitSize(box->DegitSize());
    } else {
        m_preview->setDegitStyle(1);
        m_preview->setDegitSize(1);
    }
    m_preview->setKeta(qint16(digits));
    // The size hint is read just once, so the style, size and digit count have to be set before
    // this.
    m_preview->setFixedSize(m_preview->sizeHint());
    previewLayout->addStretch();
    previewLayout->addWidget(m_preview);
    previewLayout->addStretch();
    layout->addWidget(previewBox);

    const OkCancelButtons buttons = OkCancelButtons::make(this);
    m_ok = buttons.ok;
    m_cancel = buttons.cancel;
    layout->addWidget(buttons.box);

    // The group reports the button going off as well as the one going on; acting on the latter
    // alone refreshes the preview once per choice.
    connect(m_modeGroup, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            updatePreview();
    });
    connect(m_shift, &QSpinBox::valueChanged, this, &DigitSettingsDialog::updatePreview);
    connect(m_fill, &QSpinBox::valueChanged, this, &DigitSettingsDialog::updatePreview);
    connect(m_sample, &QComboBox::currentIndexChanged, this, &DigitSettingsDialog::updatePreview);
    // The starting values were set before the signals were connected, so the first preview has to
    // be asked for.
    updatePreview();
}

qint16 DigitSettingsDialog::zeroMode() const
{
    const int checked = m_modeGroup->checkedId();
    // With no button checked the id is -1. A rule that came in as 7 is returned as 7 until the
    // user picks one of the four.
    return checked >= 0 ? qint16(checked) : m_zeroModeIn;
}

qint16 DigitSettingsDialog::shift() const
{
    return qint16(m_shift->value());
}

qint16 DigitSettingsDialog::fillZero() const
{
    return qint16(m_fill->value());
}

void DigitSettingsDialog::updatePreview()
{
    m_preview->setZeroMode(zeroMode());
    m_preview->setShift(shift());
    m_preview->setFillZero(fillZero());
    // The value goes in last, so that the box shows it under the rules just set. It is the item's
    // data, not its caption.
    m_preview->setValue(m_sample->currentData());
}

void setCall_dlg100Handler(Call_dlg100Handler h)
{
    // Setting an empty function brings the dialog back.
    handler() = std::move(h);
}

int Call_dlg100(QWidget *owner, qint16 keta, qint16 &zeroMode, qint16 &shift, qint16 &fillZero)
{
    // The handler gets the caller's own references, so what it writes reaches the caller whatever
    // it returns.
    if (handler())
        return handler()(owner, keta, zeroMode, shift, fillZero);
    DigitSettingsDialog dialog(owner, keta, zeroMode, shift, fillZero);
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    // Reached only after acceptance; a cancelled or closed dialog has returned 0 with the caller's
    // values untouched.
    zeroMode = dialog.zeroMode();
    shift = dialog.shift();
    fillZero = dialog.fillZero();
    return 1;
}
