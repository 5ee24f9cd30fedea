/*
 * Shows modal boxes with Japanese captions, or answers them from a script in test mode. show()
 * settles the buttons and title first, so a recorded call holds the same values a real box would
 * get. The test functions and show() share one static state, which lasts until the program ends.
 */
#include "dialogs/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QQueue>

namespace {

struct TestState
{
    bool enabled = false;
    QQueue<MessageBox::Button> answers;
    QList<MessageBox::Shown> shown;
};

TestState &testState()
{
    static TestState state;
    return state;
}

QMessageBox::StandardButton toQt(MessageBox::Button b)
{
    switch (b) {
    case MessageBox::Ok: return QMessageBox::Ok;
    case MessageBox::Cancel: return QMessageBox::Cancel;
    case MessageBox::Yes: return QMessageBox::Yes;
    case MessageBox::No: return QMessageBox::No;
    case MessageBox::NoButton: break;
    }
    return QMessageBox::NoButton;
}

// Takes an int because that is what exec() returns; a value outside the four known buttons becomes
// NoButton.
MessageBox::Button fromQt(int b)
{
    switch (b) {
    case QMessageBox::Ok: return MessageBox::Ok;
    case QMessageBox::Cancel: return MessageBox::Cancel;
    case QMessageBox::Yes: return MessageBox::Yes;
    case QMessageBox::No: return MessageBox::No;
    default: return MessageBox::NoButton;
    }
}

QMessageBox::Icon toQt(MessageBox::Icon icon)
{
    switch (icon) {
    case MessageBox::Information: return QMessageBox::Information;
    case MessageBox::Warning: return QMessageBox::Warning;
    case MessageBox::Critical: return QMessageBox::Critical;
    case MessageBox::Question: return QMessageBox::Question;
    case MessageBox::NoIcon: break;
    }
    return QMessageBox::NoIcon;
}

// The program speaks Japanese whatever the system's language is.
QString caption(MessageBox::Button b)
{
    switch (b) {
    case MessageBox::Ok: return QStringLiteral("OK");
    case MessageBox::Cancel: return QStringLiteral("キャンセル");
    case MessageBox::Yes: return QStringLiteral("はい(&Y)");
    case MessageBox::No: return QStringLiteral("いいえ(&N)");
    case MessageBox::NoButton: break;
    }
    return {};
}

// Both the adding of buttons and the last-resort test answer follow this order: a Yes, No and
// Cancel box without a default or a queued answer gives Yes.
constexpr MessageBox::Button kButtonOrder[]
    = {MessageBox::Ok, MessageBox::Yes, MessageBox::No, MessageBox::Cancel};

} // namespace

QString MessageBox::applicationTitle()
{
    return QStringLiteral("KirevoVoz4");
}

MessageBox::Button MessageBox::show(QWidget *parent, const QString &text, const QString &title,
    Buttons buttons, Icon icon, Button defaultButton, const QString &detail)
{
    if (buttons == NoButton)
        buttons = Ok;
    const QString shownTitle = title.isEmpty() ? applicationTitle() : title;

    TestState &state = testState();
    if (state.enabled) {
        state.shown.append({text, shownTitle, buttons, icon, defaultButton, detail});
        // A queued answer is returned as it is, without a check that the box has that button.
        if (!state.answers.isEmpty())
            return state.answers.dequeue();
        if (defaultButton != NoButton)
            return defaultButton;
        for (Button b : kButtonOrder) {
            if (buttons.testFlag(b))
                return b;
        }
        return Ok;
    }

    // Created without buttons, because each one is added below with its own caption.
    QMessageBox box(toQt(icon), shownTitle, text, QMessageBox::NoButton, parent);
    if (!detail.isEmpty())
        box.setDetailedText(detail);
    // The buttons must go in before the default and escape buttons are set, as both are looked up
    // among those the box already has.
    for (Button b : kButtonOrder) {
        if (buttons.testFlag(b))
            box.addButton(toQt(b))->setText(caption(b));
    }
    if (defaultButton != NoButton)
        box.setDefaultButton(toQt(defaultButton));
    // The first match wins: a box with Yes, No and Cancel escapes to Cancel, one with Yes and No
    // to No.
    for (Button b : {Cancel, No, Ok}) {
        if (buttons.testFlag(b)) {
            box.setEscapeButton(box.button(toQt(b)));
            break;
        }
    }
    // The window manager may hand the keyboard to another of our windows
    // when the box closes; the keys belong to the window that asked.
    const QPointer<QWidget> asking = parent ? parent->window() : QApplication::activeWindow();
    // exec() runs its own event loop, in which the asking window may be deleted; the QPointer is
    // then null and the activation is skipped.
    const Button answer = fromQt(box.exec());
    if (asking && asking->isVisible() && !asking->isActiveWindow())
        asking->activateWindow();
    return answer;
}

// Switching the mode keeps queued answers and recorded boxes; clearTestState empties both but
// leaves the mode alone.
void MessageBox::setTestMode(bool enabled)
{
    testState().enabled = enabled;
}

void MessageBox::queueAnswer(Button answer)
{
    testState().answers.enqueue(answer);
}

// The reference is to the live list, so later calls add to it and clearTestState empties it.
const QList<MessageBox::Shown> &MessageBox::shownBoxes()
{
    return testState().shown;
}

void MessageBox::clearTestState()
{
    testState().answers.clear();
    testState().shown.clear();
}
