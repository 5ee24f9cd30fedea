/*
 * Exercises what the OK button does with texts the settings file cannot hold, either because of
 * their characters or because of their length in Shift-JIS. Texts are put into the boxes by key,
 * input method or a replaced folder dialog, then OK is clicked and the recorded message boxes are
 * read back. A refusal has to leave the dialog open with the offending box in front and in focus,
 * and the board unchanged. Since the record of message boxes builds up, it is cleared before a
 * further OK whose messages are counted.
 */
#include "OptionsFixture.h"

#include "board/ChimeiCtl_B.h"
#include "board/Form1.h"
#include "dialogs/KirevoFolderDlg.h"
#include "dialogs/MessageBox.h"
#include "options/OptionCheck.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

namespace {

// Types text into a box: ASCII from the keyboard, everything else as an
// input method commits it.
void type(QLineEdit *box, const QString &text)
{
    // The loop sends single UTF-16 units, so a character outside the basic plane would arrive as
    // two halves. The texts typed here have none.
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80) {
            QTest::keyClick(box, char(ch.unicode()));
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(ch));
            QCoreApplication::sendEvent(box, &commit);
        }
    }
}

// Empties a text box as a user does: select everything, then delete it.
void erase(QLineEdit *box)
{
    // Selecting with Ctrl+A first lets a single Backspace empty the box wherever the click put the
    // cursor.
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Backspace);
}

} // namespace

TEST_F(OptionsTest, OkNamesATypedTextTheFileCannotKeepAndAppliesNothing)
{
    struct Case
    {
        int page;
        int soundFrame; // the sound page's frame button to press first, or -1
        // A function rather than a pointer, because the table is built before the form is opened.
        std::function<QLineEdit *(frmOption &)> box;
        QString typed;
        QString caption;
        // The refused characters as the message lists them. The third case types thirteen, and the
        // message shows the first ten followed by an ellipsis.
        QString excerpt;
    };
    const Case cases[] = {
        {0, -1, [](frmOption &o) { return o.Text2[0]; }, QStringLiteral("/home/jürgen/Fahrpreise"),
            QStringLiteral("運賃データ(*.hy3)のあるフォルダー"), QStringLiteral("ü")},
        {4, 0, [](frmOption &o) { return o.txtSelectSound[5]; },
            QStringLiteral("/音/東京〜大阪.wav"), QStringLiteral("放送前のサウンド「2」の場合"),
            QStringLiteral("〜")},
        {4, 1, [](frmOption &o) { return o.txtSelectSound[10]; },
            QStringLiteral("/snd/¥àéîõü½¾¿ÀÁÂÃ.wav"),
            QStringLiteral("送り・戻し時のサウンド「3」の場合"), QStringLiteral("¥àéîõü½¾¿À…")},
    };
    frmOption &o = openOn(0);
    ChimeiCtl_B *chimei = app->board().ChimeiCtl();
    for (const Case &c : cases) {
        const std::string what = c.caption.toStdString();
        QTest::mouseClick(o.Option1[std::size_t(c.page)], Qt::LeftButton);
        if (c.soundFrame >= 0)
            QTest::mouseClick(o.Option5[std::size_t(c.soundFrame)], Qt::LeftButton);
        QLineEdit *box = c.box(o);
        QTest::mouseClick(box, Qt::LeftButton);
        type(box, c.typed);
        ASSERT_EQ(box->text(), c.typed) << what;
        // A change that only OK applies, made on another page and frame.
        QTest::mouseClick(o.Option1[4], Qt::LeftButton);
        // Leaves the other sound frame in front (1 for case frame 0, otherwise 0), so OK has to
        // bring back both page and frame by itself.
        QTest::mouseClick(o.Option5[c.soundFrame == 0 ? 1 : 0], Qt::LeftButton);
        QTest::mouseClick(o.Option1[3], Qt::LeftButton);
        QTest::mouseClick(o.Check4, Qt::LeftButton);
        MessageBox::clearTestState();

        QTest::mouseClick(o.Command4, Qt::LeftButton);
        ASSERT_EQ(MessageBox::shownBoxes().size(), 1) << what;
        const MessageBox::Shown &shown = MessageBox::shownBoxes().front();
        EXPECT_TRUE(shown.text.contains(QStringLiteral("「%1」").arg(c.caption)))
            << what << ": " << shown.text.toStdString();
        // The colon before and the line break after the excerpt pin it whole: a further listed
        // character, such as one of 東京, would fail here.
        EXPECT_TRUE(shown.text.contains(QStringLiteral("：") + c.excerpt + QStringLiteral("\r\n")))
            << what << ": " << shown.text.toStdString();
        EXPECT_EQ(shown.icon, MessageBox::Warning) << what;
        // The dialog stays, with the box in front and in focus ...
        EXPECT_TRUE(o.isVisible()) << what;
        EXPECT_EQ(o.currentPage(), c.page) << what;
        if (c.soundFrame >= 0) {
            EXPECT_EQ(o.currentSoundFrame(), c.soundFrame) << what;
        }
        EXPECT_EQ(o.focusWidget(), box) << what;
        EXPECT_EQ(box->text(), c.typed) << what;
        // ... and nothing reached the board.
        EXPECT_FALSE(chimei->FontBold()) << what;

        // Mended, the same OK goes through.
        erase(box);
        MessageBox::clearTestState();
        QTest::mouseClick(o.Command4, Qt::LeftButton);
        EXPECT_TRUE(MessageBox::shownBoxes().isEmpty()) << what;
        EXPECT_FALSE(o.isVisible()) << what;
        // Check4 was clicked before the refused OK, so bold now also shows that the refusal kept
        // the pending change.
        EXPECT_TRUE(chimei->FontBold()) << what;
        // Back to the state the next case starts from.
        o.show();
        // Check4 is toggled, not set. Left on, the next case's click would switch it off and turn
        // both FontBold checks round.
        QTest::mouseClick(o.Option1[3], Qt::LeftButton);
        QTest::mouseClick(o.Check4, Qt::LeftButton);
        QTest::mouseClick(o.Command4, Qt::LeftButton);
        ASSERT_FALSE(chimei->FontBold()) << what;
        o.show();
    }
}

TEST_F(OptionsTest, OkNamesTheFirstOfSeveralTextsAndAChosenTextTooLong)
{
    frmOption &o = openOn(0);
    // The longest text a box takes is longer in the file than the file holds.
    const QString tooLong = QStringLiteral("/") + QString(32767, QChar(0x5185)); // 65535 bytes
    setKirevoFolderDlgHandler(
        [&](QWidget *, const QString &, const QString &) { return tooLong + u'x'; });
    QTest::mouseClick(o.Command3[1], Qt::LeftButton);
    ASSERT_EQ(o.Text2[1]->text().size(), tooLong.size() + 1);
    QTest::mouseClick(o.Option1[4], Qt::LeftButton);
    QTest::mouseClick(o.txtSelectSound[0], Qt::LeftButton);
    type(o.txtSelectSound[0], QStringLiteral("/sounds/ü.wav"));

    QTest::mouseClick(o.Command4, Qt::LeftButton);
    // Two texts are bad by now, yet one message appears, for the box on the earlier page.
    ASSERT_EQ(MessageBox::shownBoxes().size(), 1);
    EXPECT_EQ(MessageBox::shownBoxes().front().text,
        QStringLiteral(
            "「放送用データ(*****Tp.csv)のあるフォルダー」は長すぎて設定ファイルに保存でき"
            "ません。\r\nシフトJISで65536バイトあり、保存できるのは65535バイトまでです。"));
    EXPECT_EQ(o.currentPage(), 0);
    EXPECT_EQ(o.focusWidget(), o.Text2[1]);

    // One byte less fits; the sound box is named next.
    QTest::mouseClick(o.Text2[1], Qt::LeftButton);
    // End puts the cursor behind the trailing x, so Backspace removes just that one byte.
    QTest::keyClick(o.Text2[1], Qt::Key_End);
    QTest::keyClick(o.Text2[1], Qt::Key_Backspace);
    MessageBox::clearTestState();
    QTest::mouseClick(o.Command4, Qt::LeftButton);
    ASSERT_EQ(MessageBox::shownBoxes().size(), 1);
    EXPECT_TRUE(MessageBox::shownBoxes().front().text.startsWith(QStringLiteral(
        "「系統設定時のサウンド」に、設定ファイルに保存できない文字があります：ü\r\n")));
    EXPECT_EQ(o.currentPage(), 4);
    EXPECT_EQ(o.focusWidget(), o.txtSelectSound[0]);
    EXPECT_TRUE(o.isVisible());
}

TEST_F(OptionsTest, EveryStoredTextBoxTakesAsMuchAsTheFileHolds)
{
    frmOption &o = options();
    const QString longest(65535, QLatin1Char('p'));
    const std::vector<frmOption::StoredText> texts = o.storedTexts();
    // The ten are the sound boxes 0 to 10 without 2, which does not exist.
    EXPECT_EQ(texts.size(), 2u + 3u + 10u + 1u);
    for (const frmOption::StoredText &t : texts) {
        // Two characters over the limit: setText cuts at the box's maximum length, so the size
        // shows that limit exactly. Qt's own default of 32767 would fail.
        t.box->setText(longest + QStringLiteral("pp"));
        EXPECT_EQ(t.box->text().size(), longest.size()) << t.caption.toStdString();
    }
}
