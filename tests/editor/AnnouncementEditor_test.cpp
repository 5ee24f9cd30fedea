#include "TestSeams.h"

#include "dialogs/MessageBox.h"
#include "editor/AnnouncementEditor.h"
#include "platform/Cp932.h"
#include "speech/FakeSpeech.h"
#include "speech/MecabTagger.h"
#include "speech/SpeechEngine.h"
#include "speech/TapeFile.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Types any text, as an input method delivers it: one key event per
// character (QTest's own typing knows ASCII only).
void typeInto(QWidget *widget, const QString &text)
{
    for (const char32_t c : text.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, one, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, one, Qt::NoModifier);
    }
}

class AnnouncementEditorTest : public SeamedTest
{
protected:
    void SetUp() override
    {
        SeamedTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("1tp.csv"));
    }
    void TearDown() override
    {
        SpeechEngine::setFactory({});
        SeamedTest::TearDown();
    }

    void writeFile(const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray fileBytes() const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    template<typename T> T *find(const char *name)
    {
        T *w = editor->findChild<T *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void click(const char *name) { QTest::mouseClick(find<QPushButton>(name), Qt::LeftButton); }
    void chooseRow(int row)
    {
        QListWidget *list = find<QListWidget>("lines");
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < row; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        ASSERT_EQ(list->currentRow(), row);
    }
    // Replaces the text field's text by typing, as a user does.
    void typeText(const QString &text)
    {
        QLineEdit *edit = find<QLineEdit>("text");
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        typeInto(edit, text);
    }
    void open(SpeechEngine *engine = nullptr)
    {
        editor = std::make_unique<AnnouncementEditor>([engine] { return engine; });
        ASSERT_TRUE(editor->openFile(path));
        editor->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<AnnouncementEditor> editor;
};

// Saving keeps the file's encoding, line ends and the lines left alone
// byte for byte; only the changed line is written anew.
TEST_F(AnnouncementEditorTest, SavingKeepsTheFilesOwnLayout)
{
    struct Case
    {
        const char *name;
        QByteArray prefix;
        QByteArray lineEnd;
        bool utf8;
    };
    const Case cases[] = {
        {"Shift-JIS, CR LF", {}, "\r\n", false},
        {"UTF-8 with mark, LF", "\xEF\xBB\xBF", "\n", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto enc = [&](const QString &s) { return c.utf8 ? s.toUtf8() : Cp932::encode(s); };
        const QByteArray first = enc(QStringLiteral("  \"次は、駅前です\" , 01 ,2"));
        const QByteArray third = enc(QStringLiteral("終点です,0,7"));
        writeFile(c.prefix + first + c.lineEnd + enc(QStringLiteral("発車します,1,0")) + c.lineEnd
            + third);
        open();

        chooseRow(1);
        typeText(QStringLiteral("ドアが閉まります,ご注意ください"));
        QSpinBox *sound = find<QSpinBox>("soundFlag");
        sound->setFocus();
        sound->selectAll();
        QTest::keyClicks(sound, QStringLiteral("3"));
        click("save");

        EXPECT_EQ(fileBytes(),
            c.prefix + first + c.lineEnd + enc(QStringLiteral("\"ドアが閉まります,ご注意ください\",1,3"))
                + c.lineEnd + third);
        const TapeFile::Result read = TapeFile::read(fileBytes());
        ASSERT_TRUE(read.ok());
        ASSERT_EQ(read.entries.size(), 3);
        EXPECT_EQ(read.entries[1].Text, QStringLiteral("ドアが閉まります,ご注意ください"));
        EXPECT_EQ(read.entries[1].SoundFlag, 3);
        EXPECT_FALSE(editor->model().modified());
        EXPECT_TRUE(MessageBox::shownBoxes().isEmpty());
        editor.reset();
    }
}

// A text with a comma is quoted, so the board reads the text whole.
TEST_F(AnnouncementEditorTest, AddRemoveAndReorderLines)
{
    writeFile(Cp932::encode(QStringLiteral("一,0,0\r\n二,0,0\r\n三,0,0\r\n")));
    open();

    chooseRow(0);
    click("add"); // after the first line
    typeText(QStringLiteral("次は,中央です"));
    QTest::keyClick(editor.get(), Qt::Key_Up, Qt::AltModifier); // now the first line
    chooseRow(3);
    click("remove"); // 三
    click("save");

    EXPECT_EQ(fileBytes(),
        Cp932::encode(QStringLiteral("\"次は,中央です\",0,0\r\n一,0,0\r\n二,0,0\r\n")));
}

// "聞く" speaks the line with the program's voice and shows what the
// checking tool prints as its reading, the ruby's reading included.
TEST_F(AnnouncementEditorTest, ListenSpeaksAndShowsTheReading)
{
    const QString text = QStringLiteral("次は、｜母恋駅前《ぼこいえきまえ》です。");
    writeFile(Cp932::encode(text + QStringLiteral(",0,1\r\n")));
    FakeSpeechEngine::Script script;
    FakeSpeechEngine::install(script);
    std::unique_ptr<SpeechEngine> engine = SpeechEngine::create();
    ASSERT_TRUE(engine);
    open(engine.get());

    chooseRow(0);
    click("listen");

    EXPECT_EQ(FakeSpeechEngine::spoken(script.log), QStringList {text});
    std::unique_ptr<MecabTagger> tagger = MecabTagger::open();
    if (!tagger)
        GTEST_SKIP() << "no MeCab dictionary to read with";
    EXPECT_EQ(find<QLabel>("reading")->text(), QStringLiteral("ツギワ、ボコイエキマエデス。"));
    EXPECT_EQ(find<QLabel>("reading")->text(), tagger->reading(text));
}

// A word selected in the text gets its reading from Ctrl+R and typing.
TEST_F(AnnouncementEditorTest, RubyFromASelection)
{
    writeFile(Cp932::encode(QStringLiteral("港南町行きです,0,0\r\n")));
    open();
    chooseRow(0);
    QLineEdit *edit = find<QLineEdit>("text");
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Home);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(edit, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(edit, Qt::Key_R, Qt::ControlModifier);
    QLineEdit *reading = find<QLineEdit>("rubyReading");
    ASSERT_TRUE(reading->isVisible());
    typeInto(reading, QStringLiteral("こうなんちょう"));
    QTest::keyClick(reading, Qt::Key_Return);

    EXPECT_EQ(edit->text(), QStringLiteral("｜港南町《こうなんちょう》行きです"));
    click("save");
    EXPECT_EQ(fileBytes(), Cp932::encode(QStringLiteral("｜港南町《こうなんちょう》行きです,0,0\r\n")));

    // A selection that reaches into a ruby's marks gets no second one.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClick(edit, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(edit, Qt::Key_Right, Qt::ShiftModifier);
    click("ruby"); // by the mouse: the selection must survive the click
    ASSERT_TRUE(reading->isVisible());
    typeInto(reading, QStringLiteral("こう"));
    click("rubyOk");
    EXPECT_EQ(edit->text(), QStringLiteral("｜港南町《こうなんちょう》行きです"));
    ASSERT_EQ(MessageBox::shownBoxes().size(), 1);
    EXPECT_EQ(MessageBox::shownBoxes()[0].text,
        QStringLiteral("選んだ語にルビの記号があります (the selection holds ruby marks)"));
}

// Closing with changes asks; Cancel keeps the window, No drops the
// changes, Yes saves them.
TEST_F(AnnouncementEditorTest, ClosingWithChangesAsksFirst)
{
    const QByteArray original = Cp932::encode(QStringLiteral("一,0,0\r\n"));
    struct Case
    {
        MessageBox::Button answer;
        bool staysOpen;
        QByteArray file;
    };
    const Case cases[] = {
        {MessageBox::Cancel, true, original},
        {MessageBox::No, false, original},
        {MessageBox::Yes, false, Cp932::encode(QStringLiteral("いち,0,0\r\n"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.answer));
        writeFile(original);
        MessageBox::clearTestState();
        open();
        chooseRow(0);
        typeText(QStringLiteral("いち"));
        MessageBox::queueAnswer(c.answer);
        click("close");
        ASSERT_EQ(MessageBox::shownBoxes().size(), 1);
        EXPECT_EQ(MessageBox::shownBoxes()[0].text,
            QStringLiteral("放送用データは変更されています。保存しますか？"));
        EXPECT_EQ(editor->isVisible(), c.staysOpen);
        EXPECT_EQ(fileBytes(), c.file);
        editor.reset();
    }
}

// Nothing is written when a text cannot be put into the file's encoding,
// and a damaged file is not opened for editing at all.
TEST_F(AnnouncementEditorTest, BadTextOrFileLeavesTheFileAlone)
{
    const QByteArray original = Cp932::encode(QStringLiteral("一,0,0\r\n"));
    writeFile(original);
    open();
    chooseRow(0);
    typeText(QStringLiteral("🚌が来ます"));
    click("save");
    ASSERT_EQ(MessageBox::shownBoxes().size(), 1);
    EXPECT_TRUE(MessageBox::shownBoxes()[0].text.contains(QStringLiteral("1 行目")));
    EXPECT_EQ(fileBytes(), original);
    editor.reset();

    MessageBox::clearTestState();
    const QByteArray damaged = Cp932::encode(QStringLiteral("一,0,0\r\n二,99999,0\r\n"));
    writeFile(damaged);
    AnnouncementEditor second({});
    EXPECT_FALSE(second.openFile(path));
    ASSERT_EQ(MessageBox::shownBoxes().size(), 1);
    EXPECT_TRUE(MessageBox::shownBoxes()[0].text.contains(QStringLiteral("2 行目")));
    EXPECT_EQ(fileBytes(), damaged);
}

} // namespace
