/*
 * Works the digit settings dialog in three ways: built directly to read its controls, run as a
 * modal call with scripted clicks, and replaced by a handler. The modal call blocks its caller, so
 * a timer started beforehand finds the open dialog and hands it to the test's own steps. Zero
 * rule, shift and fill travel by reference, changing on OK and staying as they were on Cancel. The
 * preview is a real digit box, so its text shows the settings' combined effect.
 */
#include <gtest/gtest.h>

#include "board/DigitSettingsDialog.h"
#include "board/M_Degit.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <functional>

namespace {

class DigitSettingsDialogTest : public ::testing::Test
{
protected:
    // The handler is not tied to one test object, so it is cleared here; left in place it would
    // answer the next test's call and no dialog would appear.
    void TearDown() override { setCall_dlg100Handler({}); }

    // Runs the real Call_dlg100 and lets `user` work the dialog once it is up.
    int runDialog(qint16 keta, qint16 &zeroMode, qint16 &shift, qint16 &fillZero,
        std::function<void(DigitSettingsDialog &)> user)
    {
        bool seen = false;
        QTimer poll;
        // An interval of 0 fires on each pass of the event loop, including the nested loop the
        // modal dialog runs.
        poll.setInterval(0);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<DigitSettingsDialog *>(w);
                if (dialog && dialog->isVisible() && !seen) {
                    // Marked and stopped before the steps run, because they may process events
                    // themselves, and a second tick would work the same dialog twice.
                    seen = true;
                    poll.stop();
                    user(*dialog);
                }
            }
        });
        poll.start();
        const int result = Call_dlg100(&owner, keta, zeroMode, shift, fillZero);
        // Catches a call that came back without showing a dialog; the steps, and the checks inside
        // them, would then never have run.
        EXPECT_TRUE(seen);
        return result;
    }

    QWidget owner;
};

// Gives -1 if no sample has this text, and choosing that index clears the selection instead of
// reporting an error.
int sampleIndex(const DigitSettingsDialog &dialog, const QString &text)
{
    return dialog.sampleBox()->findText(text);
}

TEST_F(DigitSettingsDialogTest, ShowsTheValuesItWasGiven)
{
    // After the owner come the digit count, the zero rule, the shift and the fill. The count of 3
    // sets the upper limits below: 3 - 1 = 2 for the shift and 3 for the fill.
    DigitSettingsDialog dialog(&owner, 3, 2, 1, 2);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("デジタル数字の設定"));
    EXPECT_EQ(dialog.parentWidget(), &owner);
    for (int mode = 0; mode < 4; ++mode)
        EXPECT_EQ(dialog.zeroModeButton(mode)->isChecked(), mode == 2) << mode;
    EXPECT_EQ(dialog.shiftBox()->value(), 1);
    EXPECT_EQ(dialog.shiftBox()->minimum(), 0);
    EXPECT_EQ(dialog.shiftBox()->maximum(), 2);
    EXPECT_EQ(dialog.fillZeroBox()->value(), 2);
    EXPECT_EQ(dialog.fillZeroBox()->minimum(), 0);
    EXPECT_EQ(dialog.fillZeroBox()->maximum(), 3);
    EXPECT_EQ(dialog.okButton()->text(), QStringLiteral("OK"));
    EXPECT_EQ(dialog.cancelButton()->text(), QStringLiteral("キャンセル"));
    // Each zero rule comes with a description of its own.
    QStringList descriptions;
    for (const QLabel *label : dialog.findChildren<QLabel *>())
        if (label->text().contains(QStringLiteral("表示")))
            descriptions.append(label->text());
    descriptions.removeDuplicates();
    EXPECT_GE(descriptions.size(), 4);
    EXPECT_EQ(dialog.zeroMode(), 2);
    EXPECT_EQ(dialog.shift(), 1);
    EXPECT_EQ(dialog.fillZero(), 2);
}

TEST_F(DigitSettingsDialogTest, ThePreviewFollowsEveryChange)
{
    // The parent is a digit box here, and the preview takes style 2 and size 1 from it, as neither
    // is passed to the constructor.
    M_Degit box;
    box.setDegitStyle(2);
    box.setDegitSize(1);
    box.setKeta(3);
    DigitSettingsDialog dialog(&box, 3, 0, 0, 0);
    M_Degit *preview = dialog.preview();
    EXPECT_EQ(preview->Keta(), 3);
    EXPECT_EQ(preview->DegitStyle(), 2);
    EXPECT_EQ(preview->DegitSize(), 1);
    EXPECT_FALSE(preview->UserSet());

    dialog.sampleBox()->setCurrentIndex(sampleIndex(dialog, QStringLiteral("0")));
    EXPECT_EQ(preview->displayText(), QString());
    dialog.zeroModeButton(1)->click();
    EXPECT_EQ(preview->displayText(), QStringLiteral("0"));
    dialog.fillZeroBox()->setValue(3);
    EXPECT_EQ(preview->displayText(), QStringLiteral("000"));
    // Three zeros and one trailing space make "000 ", whose last three characters are "00 ".
    dialog.shiftBox()->setValue(1);
    EXPECT_EQ(preview->displayText(), QStringLiteral("00 "));
    dialog.sampleBox()->setCurrentIndex(sampleIndex(dialog, QStringLiteral("-1")));
    dialog.zeroModeButton(2)->click();
    // Fill and shift still hold 3 and 1 from the steps above and must go back to 0 before the bare
    // "0" for -1 can appear.
    dialog.fillZeroBox()->setValue(0);
    dialog.shiftBox()->setValue(0);
    EXPECT_EQ(preview->displayText(), QStringLiteral("0"));
}

TEST_F(DigitSettingsDialogTest, OkReturnsOneAndTheChosenValues)
{
    using Close = std::function<void(DigitSettingsDialog &)>;
    const Close closes[] = {
        [](DigitSettingsDialog &d) { d.okButton()->click(); },
        // OK is the default button: Enter in the dialog presses it.
        [](DigitSettingsDialog &d) {
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(&d, &enter);
        },
    };
    for (const Close &close : closes) {
        // Set afresh for each way of closing, so the second round can't pass on values left by the
        // first.
        qint16 zeroMode = 0, shift = 0, fillZero = 0;
        const int result = runDialog(3, zeroMode, shift, fillZero, [&](DigitSettingsDialog &d) {
            d.zeroModeButton(3)->click();
            d.shiftBox()->setValue(2);
            d.fillZeroBox()->setValue(1);
            close(d);
        });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(zeroMode, 3);
        EXPECT_EQ(shift, 2);
        EXPECT_EQ(fillZero, 1);
    }
}

TEST_F(DigitSettingsDialogTest, CancelLeavesTheValuesAsTheyCameIn)
{
    using Close = std::function<void(DigitSettingsDialog &)>;
    const Close closes[] = {
        [](DigitSettingsDialog &d) { d.cancelButton()->click(); },
        [](DigitSettingsDialog &d) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&d, &escape);
        },
    };
    for (const Close &close : closes) {
        // Each value differs from the one the steps choose, so a choice that leaks out on Cancel
        // shows up.
        qint16 zeroMode = 2, shift = 1, fillZero = 3;
        const int result = runDialog(3, zeroMode, shift, fillZero, [&](DigitSettingsDialog &d) {
            d.zeroModeButton(0)->click();
            d.shiftBox()->setValue(0);
            d.fillZeroBox()->setValue(0);
            close(d);
        });
        EXPECT_NE(result, 1);
        EXPECT_EQ(zeroMode, 2);
        EXPECT_EQ(shift, 1);
        EXPECT_EQ(fillZero, 3);
    }
}

TEST_F(DigitSettingsDialogTest, ValuesOutsideTheChoicesAreHandledSoundly)
{
    // A zero rule without a choice of its own goes back untouched; a shift
    // and fill beyond the digits come back within them.
    qint16 zeroMode = -1, shift = 9, fillZero = -4;
    const int result = runDialog(3, zeroMode, shift, fillZero, [](DigitSettingsDialog &d) {
        // Each state counts as 0 or 1, so a sum of 0 means no button was checked in place of the
        // unknown rule.
        EXPECT_EQ(d.zeroModeButton(0)->isChecked() + d.zeroModeButton(1)->isChecked()
                + d.zeroModeButton(2)->isChecked() + d.zeroModeButton(3)->isChecked(),
            0);
        d.okButton()->click();
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(zeroMode, -1);
    EXPECT_EQ(shift, 2);
    EXPECT_EQ(fillZero, 0);

    // A stored digit count outside 1 to 15 still gives usable ranges.
    DigitSettingsDialog none(&owner, 0, 0, 0, 0);
    // A count of 0 is treated as one digit: the shift goes up to 1 - 1 = 0 and the fill up to 1.
    EXPECT_EQ(none.shiftBox()->maximum(), 0);
    EXPECT_EQ(none.fillZeroBox()->maximum(), 1);
    DigitSettingsDialog many(&owner, 40, 0, 0, 0);
    EXPECT_EQ(many.fillZeroBox()->maximum(), 15);
    EXPECT_EQ(many.preview()->Keta(), 15);
}

TEST_F(DigitSettingsDialogTest, TheSeamTakesTheCallInsteadOfAWindow)
{
    int calls = 0;
    setCall_dlg100Handler([&](QWidget *o, qint16 keta, qint16 &z, qint16 &s, qint16 &f) {
        ++calls;
        EXPECT_EQ(o, &owner);
        EXPECT_EQ(keta, 3);
        z = 1;
        s = 2;
        f = 3;
        // Differs from the 1 that OK gives, which shows that the handler's own answer is passed
        // through unchanged.
        return 7;
    });
    qint16 z = 0, s = 0, f = 0;
    EXPECT_EQ(Call_dlg100(&owner, 3, z, s, f), 7);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(z, 1);
    EXPECT_EQ(s, 2);
    EXPECT_EQ(f, 3);
}

} // namespace
