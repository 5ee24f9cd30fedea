/*
 * Checks the buttons of the options dialog that ask for something: folders, sound, picture and
 * plug-in files, colours, a date, and the opening of a folder. Each test replaces the real dialog
 * or file manager with a handler that records what it was asked and returns a scripted answer,
 * then clicks the button and reads the controls. Message boxes are read from the list of shown
 * boxes. Controls lie on numbered pages, so a test opens or switches to the right page before it
 * clicks there.
 */
#include "OptionsFixture.h"
#include "PluginFixture.h"

#include "app/mdlIniIo.h"
#include "board/Form1.h"
#include "board/M_Degit.h"
#include "dialogs/DateDialog.h"
#include "dialogs/KirevoChooseColor.h"
#include "dialogs/KirevoFileDlg.h"
#include "dialogs/KirevoFolderDlg.h"
#include "dialogs/MessageBox.h"
#include "options/ColourButton.h"
#include "options/OptionCheck.h"
#include "options/OptionChoice.h"
#include "panel/PicturePane.h"
#include "panel/frmCtl.h"
#include "platform/OpenFolder.h"
#include "ticket/TicketPlugin.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// What a scripted picker was asked and what it answers.
struct FilePick
{
    // Read at the moment a picker is asked, so a test can change it between clicks without
    // installing again. An empty answer stands for a cancelled picker.
    QString answer;
    QList<QString> filters;
    QList<QString> titles;
    QList<QWidget *> owners;
    // The text of the box the button belongs to, as handed to the picker. It is separate from the
    // initial argument, which is expected to stay empty.
    QList<QString> currents;

    // The handler holds a pointer to this object, so the object must stay alive and in place for
    // as long as a button may ask the picker.
    void install()
    {
        setKirevoFileDlgHandler(
            [this](QWidget *owner, qint32 flags, const QString &filter, const QString &initial,
                const QString &title, const QString &current) {
                EXPECT_EQ(flags, 0);
                EXPECT_TRUE(initial.isEmpty());
                owners.append(owner);
                filters.append(filter);
                titles.append(title);
                currents.append(current);
                return answer;
            });
    }
};

// Builds a filter in the Windows file dialog form: a null character ends each part and one more
// ends the list. The parts "a" and "b" give five characters: a, null, b, null, null.
QString nul(std::initializer_list<QString> parts)
{
    QString s;
    for (const QString &p : parts)
        s += p + QChar(u'\0');
    return s + QChar(u'\0');
}

} // namespace

// Each button is worked twice, first cancelled and then answered, once by mouse and once with the
// space key. Two buttons with two calls each make the four titles expected at the end.
TEST_F(OptionsTest, FolderButtonsPutTheChosenFolderInTheirBox)
{
    frmOption &o = openOn(0);
    QList<QString> titles;
    QString answer;
    setKirevoFolderDlgHandler([&](QWidget *owner, const QString &title, const QString &) {
        EXPECT_EQ(owner, &o);
        titles.append(title);
        return answer;
    });
    for (int i = 0; i < 2; ++i) {
        o.Text2[i]->setText(QStringLiteral("/before"));
        answer.clear(); // cancelled
        QTest::mouseClick(o.Command3[i], Qt::LeftButton);
        EXPECT_EQ(o.Text2[i]->text(), QStringLiteral("/before")) << i;
        answer = QStringLiteral("/srv/data %1").arg(i);
        QTest::keyClick(o.Command3[i], Qt::Key_Space);
        EXPECT_EQ(o.Text2[i]->text(), answer) << i;
    }
    EXPECT_EQ(titles, QList<QString>(4, QStringLiteral("フォルダーを選択してください")));
    // After the loop the answer is still that of the second button, "/srv/data 1", so
    // GetPathString must give the folder chosen last.
    EXPECT_EQ(o.GetPathString(), answer);
}

TEST_F(OptionsTest, SoundAndPanelPickersUseTheirFiltersAndTitles)
{
    frmOption &o = openOn(4);
    FilePick pick;
    pick.install();
    const QString soundFilter = nul({QStringLiteral("Waveサウンド(*.wav)"), QStringLiteral("*.wav"),
        QStringLiteral("MP3サウンド(*.mp3)"), QStringLiteral("*.mp3"),
        QStringLiteral("MIDIシーケンス(*.mid)"), QStringLiteral("*.mid")});
    const QString panelFilter = nul({QStringLiteral("ビットマップ(*.bmp)"), QStringLiteral("*.bmp"),
        QStringLiteral("GIF画像(*.gif)"), QStringLiteral("*.gif"),
        QStringLiteral("JPEG画像(*.jpg)"), QStringLiteral("*.jpg")});

    // Index 2 is left out. Indices 3 to 6 need Option5[0] and the others Option5[1], and the order
    // of the list makes the test change frames on the way.
    for (int i : {0, 1, 7, 8, 9, 10, 3, 4, 5, 6}) {
        // The announcement sounds lie on the other sound frame.
        QTest::mouseClick(o.Option5[i >= 3 && i <= 6 ? 0 : 1], Qt::LeftButton);
        o.txtSelectSound[i]->setText(QStringLiteral("kept.wav"));
        pick.answer.clear();
        QTest::mouseClick(o.cmdSelectSound[i], Qt::LeftButton);
        EXPECT_EQ(o.txtSelectSound[i]->text(), QStringLiteral("kept.wav")) << i;
        pick.answer = QStringLiteral("/snd/chime %1.wav").arg(i);
        QTest::mouseClick(o.cmdSelectSound[i], Qt::LeftButton);
        EXPECT_EQ(o.txtSelectSound[i]->text(), pick.answer) << i;
    }
    // Ten sound buttons, each cancelled once and answered once, make 20 calls. The size is
    // asserted first because the loop below indexes the lists up to 19.
    ASSERT_EQ(pick.titles.size(), 20);
    for (int k = 0; k < 20; ++k) {
        EXPECT_EQ(pick.titles[k], QStringLiteral("サウンドの選択"));
        EXPECT_EQ(pick.filters[k], soundFilter);
        EXPECT_EQ(pick.owners[k], &o);
    }

    QTest::mouseClick(o.Option1[1], Qt::LeftButton);
    QTest::mouseClick(o.Option3[1], Qt::LeftButton);
    // The sound calls are dropped here so that the lists compared at the end hold just the six
    // panel calls, two for each of three buttons.
    pick.titles.clear();
    pick.filters.clear();
    for (int i = 0; i < 3; ++i) {
        pick.answer.clear();
        QTest::mouseClick(o.Command6[i], Qt::LeftButton);
        // These boxes are not filled beforehand as the sound boxes were, so a cancelled picker has
        // to leave them empty.
        EXPECT_TRUE(o.txtSelectPanel[i]->text().isEmpty()) << i;
        pick.answer = QStringLiteral("/pictures/panel%1.bmp").arg(i);
        QTest::mouseClick(o.Command6[i], Qt::LeftButton);
        EXPECT_EQ(o.txtSelectPanel[i]->text(), pick.answer) << i;
    }
    EXPECT_EQ(pick.titles, QList<QString>(6, QStringLiteral("パネル画像の選択")));
    EXPECT_EQ(pick.filters, QList<QString>(6, panelFilter));
}

TEST_F(OptionsTest, TypedPathsAreInForceAtOnce)
{
    frmOption &o = openOn(4);
    o.txtSelectSound[1]->setFocus();
    // No Enter key and no change of focus follows the typing; the path must be readable from the
    // box straight away.
    QTest::keyClicks(o.txtSelectSound[1], QStringLiteral("/snd/key.wav"));
    EXPECT_EQ(o.txtSelectSound[1]->text(), QStringLiteral("/snd/key.wav"));
}

// The path, the capability list, the comment and the company list are all filled by hand first, so
// that a button clearing any of them before the picker answers would be noticed. Compare the
// rejected plug-in, where the company list does get emptied.
TEST_F(OptionsTest, ACancelledPluginPickerChangesNothing)
{
    frmOption &o = openOn(5);
    QTest::mouseClick(o.chkUseSeiriPrev, Qt::LeftButton);
    frmCtl &panel = app->panel();
    panel.Combo1->addItems({QStringLiteral("東西バス"), QStringLiteral("南北交通")});
    o.txtSeiriPlgDir->setText(QStringLiteral("/plugins/old.4SP"));
    o.List1->addItem(QStringLiteral("日付の印字 ---> 可能"));
    o.txtPlginComment->setPlainText(QStringLiteral("旧プラグイン"));
    FilePick pick;
    pick.install();
    QTest::mouseClick(o.Command1, Qt::LeftButton);
    EXPECT_EQ(pick.titles, QList<QString>({QStringLiteral("プラグインの選択")}));
    EXPECT_EQ(pick.filters,
        QList<QString>(
            {nul({QStringLiteral("整理券プラグイン(*.4SP)"), QStringLiteral("*.4SP")})}));
    EXPECT_TRUE(MessageBox::shownBoxes().isEmpty());
    // Both companies remain because the picker gave back an empty path, so the load that empties
    // this list was never begun.
    EXPECT_EQ(panel.Combo1->count(), 2);
    EXPECT_EQ(o.txtSeiriPlgDir->text(), QStringLiteral("/plugins/old.4SP"));
    EXPECT_EQ(o.List1->count(), 1);
    EXPECT_EQ(o.txtPlginComment->toPlainText(), QStringLiteral("旧プラグイン"));
}

// A failed load is not undone completely: the companies are already gone when the file is refused,
// while the path box keeps the previous plug-in.
TEST_F(OptionsTest, ARejectedPluginKeepsThePathAndSaysSo)
{
    frmOption &o = openOn(5);
    QTest::mouseClick(o.chkUseSeiriPrev, Qt::LeftButton);
    frmCtl &panel = app->panel();
    panel.Combo1->addItems({QStringLiteral("東西バス")});
    o.txtSeiriPlgDir->setText(QStringLiteral("/plugins/old.4SP"));
    FilePick pick;
    pick.answer = QStringLiteral("/plugins/not-a-plugin.4SP");
    pick.install();
    QTest::mouseClick(o.Command1, Qt::LeftButton);
    // The company list is emptied before the plug-in is tried.
    EXPECT_EQ(panel.Combo1->count(), 0);
    ASSERT_EQ(MessageBox::shownBoxes().size(), 1);
    const MessageBox::Shown &box = MessageBox::shownBoxes().first();
    EXPECT_EQ(box.text, QStringLiteral("指定したファイルはプラグインでないか、内容が不正です"));
    EXPECT_EQ(box.title, QStringLiteral("プラグインロードエラー"));
    EXPECT_EQ(box.icon, MessageBox::Critical);
    EXPECT_EQ(box.buttons, MessageBox::Buttons(MessageBox::Ok));
    EXPECT_EQ(o.txtSeiriPlgDir->text(), QStringLiteral("/plugins/old.4SP"));
}

// Clearing empties the path, the capability list and the comment on the dialog itself. What the
// panel already holds, its companies and the size of its preview, must be left alone.
TEST_F(OptionsTest, TheClearButtonForgetsThePluginButNotTheCompanies)
{
    frmOption &o = openOn(5);
    QTest::mouseClick(o.chkUseSeiriPrev, Qt::LeftButton);
    frmCtl &panel = app->panel();
    panel.Combo1->addItems({QStringLiteral("東西バス")});
    o.txtSeiriPlgDir->setText(QStringLiteral("/plugins/a.4SP"));
    o.List1->addItems(
        {QStringLiteral("日付の印字 ---> 可能"), QStringLiteral("時刻の印字 ---> 不可")});
    o.txtPlginComment->setPlainText(QStringLiteral("特記事項"));
    // A size unlike the 232 by 120 that the sample plug-in gives, so that any resizing by the
    // clear button would show.
    panel.picSeirikenPrev->resize(200, 90);
    QTest::mouseClick(o.Command11, Qt::LeftButton);
    EXPECT_TRUE(o.txtSeiriPlgDir->text().isEmpty());
    EXPECT_EQ(o.List1->count(), 0);
    EXPECT_TRUE(o.txtPlginComment->toPlainText().isEmpty());
    EXPECT_EQ(panel.Combo1->count(), 1);
    EXPECT_EQ(panel.picSeirikenPrev->size(), QSize(200, 90));
}

TEST_F(OptionsTest, APickedPluginIsListedAndPreparesThePreview)
{
    frmOption &o = openOn(5);
    QTest::mouseClick(o.chkUseSeiriPrev, Qt::LeftButton);
    frmCtl &panel = app->panel();
    panel.Combo1->addItems({QStringLiteral("東西バス")});
    FilePick pick;
    // The macro is a string literal joined to the rest at compile time, so the sample plug-in is
    // found whatever directory the tests run from.
    pick.answer = QStringLiteral(KIREVO_SOURCE_DIR "/demo/plugins/sakurano.4SP");
    pick.install();
    QTest::mouseClick(o.Command1, Qt::LeftButton);
    EXPECT_TRUE(MessageBox::shownBoxes().isEmpty());
    EXPECT_EQ(o.txtSeiriPlgDir->text(), pick.answer);
    // A plug-in that prints barcodes lists all ten capability lines.
    ASSERT_EQ(o.List1->count(), 10);
    EXPECT_EQ(o.List1->item(0)->text(), QStringLiteral("日付の印字 ---> 可能"));
    EXPECT_EQ(o.List1->item(9)->text(), QStringLiteral("社名切り替え:---> 可能"));
    EXPECT_FALSE(o.txtPlginComment->toPlainText().isEmpty());
    // The old companies are gone, the plug-in's are there, and none is chosen.
    EXPECT_EQ(panel.Combo1->count(), 2);
    EXPECT_EQ(panel.Combo1->itemText(0), QStringLiteral("さくら野バス"));
    // Filling an empty combo box normally makes Qt select its first entry, so an index of -1 means
    // the selection was taken away after the companies were added.
    EXPECT_EQ(panel.Combo1->currentIndex(), -1);
    EXPECT_EQ(panel.picSeirikenPrev->size(), QSize(232, 120));
}

// The second path is not empty, but the test creates no such file. Both calls must return 0, and
// the single row put in beforehand must survive, so a load that fails does not clear the
// capability list.
TEST_F(OptionsTest, SetPlginOfAnEmptyPathLoadsNothing)
{
    frmOption &o = options();
    o.List1->addItem(QStringLiteral("日付の印字 ---> 可能"));
    EXPECT_EQ(o.SetPlgin(QString()), 0);
    EXPECT_EQ(o.SetPlgin(QStringLiteral("/plugins/a.4SP")), 0);
    EXPECT_EQ(o.List1->count(), 1);
}

// The handler writes a colour into its argument whether or not it reports success. With a result
// of 0 the button must ignore 0x00ABCDEF and keep its old colour; with 1 it must take the new one.
TEST_F(OptionsTest, ColourButtonsTakeAConfirmedColourOnly)
{
    frmOption &o = openOn(1);
    struct Call
    {
        QWidget *owner;
        quint32 in;
    };
    QList<Call> calls;
    int result = 0;
    quint32 answer = 0;
    setKirevoChooseColorHandler(
        [&](QWidget *owner, quint32 &colour, std::array<quint32, 17> &table) {
            // The incoming colour is copied here, before the handler overwrites it through the
            // reference.
            calls.append({owner, colour});
            // The table handed over is the one the settings file keeps.
            EXPECT_EQ(&table, &app->ini().CustColors);
            table[3] = 0x00123456;
            colour = answer; // a cancelled dialog may leave anything here
            return result;
        });
    struct Target
    {
        int page;
        ColourButton *button;
    };
    const Target targets[]
        = {{1, o.Command5[0]}, {1, o.Command5[1]}, {1, o.Command5[2]}, {2, o.Command8[0]},
            {2, o.Command8[1]}, {2, o.Command8[2]}, {3, o.Command9[0]}, {3, o.Command9[1]}};
    quint32 next = 0x00010101;
    for (const Target &t : targets) {
        // The eight buttons are spread over three pages, so the page of each target is opened
        // before its button is used.
        QTest::mouseClick(o.Option1[t.page], Qt::LeftButton);
        const quint32 before = t.button->BackColor();
        calls.clear();
        result = 0;
        answer = 0x00ABCDEF;
        QTest::mouseClick(t.button, Qt::LeftButton);
        EXPECT_EQ(t.button->BackColor(), before) << t.button->objectName().toStdString();
        result = 1;
        answer = next;
        QTest::keyClick(t.button, Qt::Key_Space);
        EXPECT_EQ(t.button->BackColor(), next) << t.button->objectName().toStdString();
        ASSERT_EQ(calls.size(), 2);
        EXPECT_EQ(calls[0].owner, &o);
        EXPECT_EQ(calls[0].in, before);
        // The second call starts from the same colour as the first, because the cancelled call in
        // between changed nothing.
        EXPECT_EQ(calls[1].in, before);
        // Each target gets a colour of its own, from 0x00010101 for the first to 0x00080808 for
        // the eighth, so an answer that landed on the previous target's button would not pass for
        // this one.
        next += 0x00010101;
    }
    // Whatever the dialog left in the table stays for the settings file.
    EXPECT_EQ(app->ini().CustColors[3], 0x00123456u);
}

// The preview box on the page takes a confirmed colour at once, but the 32 boxes of the board keep
// theirs until OK is clicked. The colour of box 1 from before the change serves as the reference
// for all of them.
TEST_F(OptionsTest, ThePreviewFollowsTheDigitColoursAtOnceTheBoardAtOk)
{
    frmOption &o = openOn(2);
    Form1 &board = app->board();
    const quint32 boxBefore = board.Degit(1)->BaseForeColor();
    setKirevoChooseColorHandler([](QWidget *, quint32 &colour, std::array<quint32, 17> &) {
        colour = 0x00204060;
        return 1;
    });
    QTest::mouseClick(o.Command8[1], Qt::LeftButton);
    EXPECT_EQ(o.M_Degit1->BaseForeColor(), 0x00204060u);
    // One colour was picked, yet the preview's other two colours are compared with their own
    // buttons as well, so a choice must not disturb its neighbours.
    EXPECT_EQ(o.M_Degit1->BackColor(), o.Command8[0]->BackColor());
    EXPECT_EQ(o.M_Degit1->DegitForeColor(), o.Command8[2]->BackColor());
    for (int i = 1; i <= 32; ++i)
        EXPECT_EQ(board.Degit(i)->BaseForeColor(), boxBefore) << i;
    // A cancelled choice leaves the preview as it is.
    setKirevoChooseColorHandler([](QWidget *, quint32 &colour, std::array<quint32, 17> &) {
        colour = 0x00FFFFFF;
        return 0;
    });
    QTest::mouseClick(o.Command8[2], Qt::LeftButton);
    EXPECT_EQ(o.M_Degit1->DegitForeColor(), 0x0072D2F8u);

    QTest::mouseClick(o.Command4, Qt::LeftButton);
    for (int i = 1; i <= 32; ++i)
        EXPECT_EQ(board.Degit(i)->BaseForeColor(), 0x00204060u) << i;
}

// The cases run in order on the same label, and the cancelled one expects the date left by the
// case before it. Month and day are padded to two digits but the year is not: 987, 6, 5 becomes
// 987/06/05.
TEST_F(OptionsTest, TheDatePickerWritesTheChosenDay)
{
    frmOption &o = openOn(5);
    QTest::mouseClick(o.chkUseSeiriPrev, Qt::LeftButton);
    struct Case
    {
        int result;
        quint16 year, month, day;
        QString shown;
    };
    const Case cases[] = {
        {1, 2005, 4, 1, QStringLiteral("2005/04/01")},
        {1, 2024, 12, 31, QStringLiteral("2024/12/31")},
        {0, 2030, 1, 1, QStringLiteral("2024/12/31")}, // cancelled: unchanged
        {1, 987, 6, 5, QStringLiteral("987/06/05")}, // the year in its own digits
        {1, 12345, 10, 9, QStringLiteral("12345/10/09")},
    };
    for (const Case &c : cases) {
        // Installed anew for each case, since the handler refers to the loop's current case for
        // the date and the result it gives back.
        setCall_dlg111Handler([&](QWidget *owner, SystemTime &date) {
            EXPECT_EQ(owner, &o);
            // The record comes zeroed.
            EXPECT_EQ(date.wYear, 0);
            EXPECT_EQ(date.wMonth, 0);
            EXPECT_EQ(date.wDay, 0);
            EXPECT_EQ(date.wHour, 0);
            date.wYear = c.year;
            date.wMonth = c.month;
            date.wDay = c.day;
            return c.result;
        });
        QTest::mouseClick(o.Command7, Qt::LeftButton);
        EXPECT_EQ(o.Label10->text(), c.shown);
    }
}

// Existing is not enough for a path to be opened: the script exists and can be run, yet it must
// not reach the handler because it is a file. A missing path, an empty box and a bare command name
// are passed over as well, without a message.
TEST_F(OptionsTest, OnlyAnExistingFolderIsOpened)
{
    frmOption &o = openOn(0);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = dir.filePath(QStringLiteral("run-me.sh"));
    {
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\ntouch opened\n");
    }
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QList<QUrl> opened;
    setOpenFolderHandler([&](const QUrl &url) {
        opened.append(url);
        return true;
    });
    struct Case
    {
        QString text;
        bool opens;
    };
    const Case cases[] = {
        {dir.path(), true},
        {dir.path() + u'/', true},
        {program, false},
        {dir.filePath(QStringLiteral("missing")), false},
        {QString(), false},
        {QStringLiteral("xdg-open"), false},
    };
    for (int i = 0; i < 2; ++i) {
        for (const Case &c : cases) {
            // Emptied before each click, so the size checked below is the number of folders opened
            // by that click alone.
            opened.clear();
            o.Text2[i]->setText(c.text);
            QTest::mouseClick(o.Command10[i], Qt::LeftButton);
            ASSERT_EQ(opened.size(), c.opens ? 1 : 0) << c.text.toStdString();
            if (c.opens) {
                // Compared as QDir rather than as text, so that the case with a trailing slash
                // matches the same folder.
                EXPECT_EQ(QDir(opened.first().toLocalFile()), QDir(dir.path()));
            }
        }
    }
    EXPECT_TRUE(MessageBox::shownBoxes().isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("opened"))));
}

// The handlers answer with an empty text throughout, so each picker counts as cancelled and the
// boxes keep what was put in them. What is compared is the path each picker was handed to start
// from.
TEST_F(OptionsTest, EachPickerStartsFromWhatItsBoxHolds)
{
    frmOption &o = openOn(0);
    QList<QString> folderCurrents;
    setKirevoFolderDlgHandler([&](QWidget *, const QString &, const QString &current) {
        folderCurrents.append(current);
        return QString();
    });
    for (int i = 0; i < 2; ++i) {
        o.Text2[i]->setText(QStringLiteral("/データ/フォルダー%1").arg(i));
        QTest::mouseClick(o.Command3[i], Qt::LeftButton);
    }
    EXPECT_EQ(folderCurrents,
        QList<QString>(
            {QStringLiteral("/データ/フォルダー0"), QStringLiteral("/データ/フォルダー1")}));

    FilePick pick;
    pick.install();
    QList<QString> expected;
    QTest::mouseClick(o.Option1[4], Qt::LeftButton);
    for (int i : {0, 1, 7, 8, 9, 10, 3, 4, 5, 6}) {
        QTest::mouseClick(o.Option5[i >= 3 && i <= 6 ? 0 : 1], Qt::LeftButton);
        o.txtSelectSound[i]->setText(QStringLiteral("/音/%1/チャイム.wav").arg(i));
        // Collected in the order of the clicks, because the final comparison covers order too: ten
        // sounds, three panel pictures and one plug-in, 14 paths in all.
        expected.append(o.txtSelectSound[i]->text());
        QTest::mouseClick(o.cmdSelectSound[i], Qt::LeftButton);
    }
    QTest::mouseClick(o.Option1[1], Qt::LeftButton);
    QTest::mouseClick(o.Option3[1], Qt::LeftButton);
    for (int i = 0; i < 3; ++i) {
        o.txtSelectPanel[i]->setText(QStringLiteral("/絵/%1/panel.bmp").arg(i));
        expected.append(o.txtSelectPanel[i]->text());
        QTest::mouseClick(o.Command6[i], Qt::LeftButton);
    }
    QTest::mouseClick(o.Option1[5], Qt::LeftButton);
    QTest::mouseClick(o.chkUseSeiriPrev, Qt::LeftButton);
    o.txtSeiriPlgDir->setText(QStringLiteral("/券/ticket.4SP"));
    expected.append(o.txtSeiriPlgDir->text());
    QTest::mouseClick(o.Command1, Qt::LeftButton);
    EXPECT_EQ(pick.currents, expected);
}

// The plug-in is a valid one with its height changed to 5000, so the refusal must come from that
// one value. The box's main text is the same as for any rejected file; the path and the reason go
// into its detail.
TEST_F(OptionsTest, ARejectedPluginsDetailNamesTheFileAndThePlaceInIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QJsonObject tooTall = PluginFixture::plain();
    tooTall[QStringLiteral("height")] = 5000;
    const QString path = dir.filePath(QStringLiteral("tall.4SP"));
    ASSERT_TRUE(PluginFixture::write(path, PluginFixture::bytes(tooTall)));

    frmOption &o = openOn(5);
    QTest::mouseClick(o.chkUseSeiriPrev, Qt::LeftButton);
    FilePick pick;
    pick.answer = path;
    pick.install();
    QTest::mouseClick(o.Command1, Qt::LeftButton);
    ASSERT_EQ(MessageBox::shownBoxes().size(), 1);
    const MessageBox::Shown &box = MessageBox::shownBoxes().first();
    EXPECT_EQ(box.text, QStringLiteral("指定したファイルはプラグインでないか、内容が不正です"));
    EXPECT_TRUE(box.detail.contains(QDir::toNativeSeparators(path))) << box.detail.toStdString();
    // The same place and words as the checker gives.
    const TicketPlugin::ReadResult checked = TicketPlugin::load(path);
    // Loading the same file directly gives the expected wording, so the test follows the checker's
    // text and fixes just its beginning, the place $.height.
    ASSERT_FALSE(checked.ok());
    EXPECT_TRUE(checked.error.text().startsWith(QStringLiteral("$.height")))
        << checked.error.text().toStdString();
    EXPECT_TRUE(box.detail.contains(checked.error.text())) << box.detail.toStdString();
}

// The handler's return value tells whether something opened the folder. The folder itself exists,
// so the message comes from the false answer and not from the path.
TEST_F(OptionsTest, AFolderThatNoFileManagerOpensIsReported)
{
    frmOption &o = openOn(0);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    bool manager = false;
    setOpenFolderHandler([&](const QUrl &) { return manager; });
    o.Text2[1]->setText(dir.path());
    QTest::mouseClick(o.Command10[1], Qt::LeftButton);
    ASSERT_EQ(MessageBox::shownBoxes().size(), 1);
    const MessageBox::Shown &box = MessageBox::shownBoxes().first();
    EXPECT_EQ(box.text, QStringLiteral("フォルダーを開けるファイルマネージャーが見つかりません。"));
    EXPECT_TRUE(box.detail.contains(QDir::toNativeSeparators(dir.path())))
        << box.detail.toStdString();

    // With a file manager nothing is said.
    MessageBox::clearTestState();
    // The handler refers to this variable, so changing it here makes the next click succeed with
    // the same handler. The boxes shown earlier were cleared first, or the report from the first
    // click would still be in the list.
    manager = true;
    QTest::mouseClick(o.Command10[1], Qt::LeftButton);
    EXPECT_TRUE(MessageBox::shownBoxes().isEmpty());
}
