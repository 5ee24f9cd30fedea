/*
 * Checks the detail text of message boxes, both on real boxes and in the record that test mode
 * keeps. Showing a real box blocks until it is answered, so each test queues a timer first, and
 * its callback reads or answers the box from inside the box's own event loop. Test mode is
 * switched off only around such a call and back on after it.
 */
#include <gtest/gtest.h>

#include "dialogs/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Opens a real box, reads it while it waits for an answer, and answers OK.
struct Seen
{
    bool opened = false;
    QString text;
    QString detail;
};

Seen showReal(const QString &text, const QString &detail)
{
    Seen seen;
    MessageBox::setTestMode(false);
    // Has to be queued before show(), which does not return while the box is open. If no message
    // box is up when it fires, opened stays false and the caller's assertion reports it.
    QTimer::singleShot(0, [&seen] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen.opened = true;
        seen.text = box->text();
        seen.detail = box->detailedText();
        // Ends the box's event loop; without an answer show() would not return.
        box->button(QMessageBox::Ok)->click();
    });
    MessageBox::show(
        nullptr, text, {}, MessageBox::Ok, MessageBox::Warning, MessageBox::NoButton, detail);
    MessageBox::setTestMode(true);
    return seen;
}

} // namespace

TEST(MessageBox, ADetailTextIsShownBehindTheBoxAndRecorded)
{
    const QString detail = QStringLiteral("/home/user/KirevoVoz4.in4.damaged");
    const Seen seen = showReal(QStringLiteral("エラー"), detail);
    ASSERT_TRUE(seen.opened);
    EXPECT_EQ(seen.text, QStringLiteral("エラー"));
    EXPECT_EQ(seen.detail, detail);
    // Without one the box has no details.
    EXPECT_TRUE(showReal(QStringLiteral("エラー"), QString()).detail.isEmpty());

    // Drops earlier records, so that the single entry expected below is the box shown next.
    MessageBox::clearTestState();
    MessageBox::show(nullptr, QStringLiteral("a"), {}, MessageBox::Ok, MessageBox::NoIcon,
        MessageBox::NoButton, detail);
    ASSERT_EQ(MessageBox::shownBoxes().size(), 1);
    EXPECT_EQ(MessageBox::shownBoxes().front().detail, detail);
    MessageBox::clearTestState();
}

TEST(MessageBox, EnterAnswersWithTheFirstButtonWhenTheBoxHasDetails)
{
    // The details button must not take Enter from the answer a keyboard
    // user expects.
    struct Case
    {
        MessageBox::Buttons buttons;
        MessageBox::Button expected;
    } cases[] = {
        {MessageBox::Ok, MessageBox::Ok},
        {MessageBox::Yes | MessageBox::No, MessageBox::Yes},
        {MessageBox::Ok | MessageBox::Cancel, MessageBox::Ok},
    };
    for (const Case &c : cases) {
        MessageBox::setTestMode(false);
        bool opened = false;
        QTimer::singleShot(0, [&opened] {
            QWidget *box = QApplication::activeModalWidget();
            if (!box)
                return;
            opened = true;
            // The key goes to the widget that has the focus inside the box, as a real Enter would,
            // or to the box itself if none has it.
            QWidget *focused = box->focusWidget() ? box->focusWidget() : box;
            QTest::keyClick(focused, Qt::Key_Return);
            // A box that did not close on Enter is closed so that the test ends.
            QTimer::singleShot(0, [left = QPointer<QWidget>(box)] {
                // The QPointer turns null if the box is gone by now, and the cast then gives null
                // too. Abort is not an expected answer in any case, so a box closed here fails the
                // comparison.
                if (auto *still = qobject_cast<QMessageBox *>(left.data());
                    still && still->isVisible())
                    still->done(QMessageBox::Abort);
            });
        });
        const MessageBox::Button answer = MessageBox::show(nullptr, QStringLiteral("エラー"), {},
            c.buttons, MessageBox::Warning, MessageBox::NoButton, QStringLiteral("/tmp/x"));
        MessageBox::setTestMode(true);
        ASSERT_TRUE(opened);
        EXPECT_EQ(answer, c.expected) << int(c.buttons);
    }
}
