/*
 * Checks the file, folder, colour and date pickers, the filter conversion for file dialogs and the
 * opening of folders. The pickers run as real modal dialogs: a helper starts a poll, makes the
 * blocking call, and hands the visible dialog to a callback that inspects and closes it. The test
 * then looks at what the call returned or wrote back. The clock and the handlers are shared by the
 * whole process, so the fixture resets them after each of its tests.
 */
#include <gtest/gtest.h>

#include "dialogs/DateDialog.h"
#include "dialogs/FileFilter.h"
#include "dialogs/KirevoChooseColor.h"
#include "dialogs/KirevoFileDlg.h"
#include "dialogs/KirevoFolderDlg.h"
#include "platform/ColorRef.h"
#include "platform/OpenFolder.h"
#include "platform/SystemClock.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>

namespace {

// Ends each part with a NUL and, if closed, adds one more as the empty entry that ends the list:
// "A" and "*.a" become A, NUL, *.a, NUL, NUL.
QString nul(std::initializer_list<QString> parts, bool closed = true)
{
    QString s;
    for (const QString &p : parts)
        s += p + QChar(u'\0');
    return closed ? s + QChar(u'\0') : s;
}

TEST(FileFilter, TurnsNulSeparatedPairsIntoDialogFilters)
{
    struct Case
    {
        const char *what;
        QString filter;
        QStringList expected;
    };
    // Entries are read in pairs, so the place of an empty one matters. Where a description is due
    // it ends the list, and the pair for B after it is ignored; where a pattern is due it only
    // drops its own pair, and B is still read.
    const Case cases[] = {
        {"descriptions that name their patterns stay as they are",
            nul({QStringLiteral("Waveサウンド(*.wav)"), QStringLiteral("*.wav"),
                QStringLiteral("MP3サウンド(*.mp3)"), QStringLiteral("*.mp3")}),
            {QStringLiteral("Waveサウンド(*.wav)"), QStringLiteral("MP3サウンド(*.mp3)")}},
        {"a description without its patterns gets them",
            nul({QStringLiteral("すべてのファイル"), QStringLiteral("*")}),
            {QStringLiteral("すべてのファイル (*)")}},
        {"patterns separated by semicolons",
            nul({QStringLiteral("画像"), QStringLiteral("*.bmp;*.gif; *.jpg")}),
            {QStringLiteral("画像 (*.bmp *.gif *.jpg)")}},
        {"the closing NUL missing",
            nul({QStringLiteral("Plug-in(*.4SP)"), QStringLiteral("*.4SP")}, false),
            {QStringLiteral("Plug-in(*.4SP)")}},
        {"a description without a pattern at the end",
            nul({QStringLiteral("A(*.a)"), QStringLiteral("*.a"), QStringLiteral("B")}, false),
            {QStringLiteral("A(*.a)")}},
        {"nothing after the closing empty entry",
            nul({QStringLiteral("A(*.a)"), QStringLiteral("*.a")})
                + nul({QStringLiteral("B(*.b)"), QStringLiteral("*.b")}),
            {QStringLiteral("A(*.a)")}},
        {"an empty pattern is skipped",
            nul({QStringLiteral("A"), QString(), QStringLiteral("B(*.b)"), QStringLiteral("*.b")}),
            {QStringLiteral("B(*.b)")}},
        {"an empty filter", QString(), {}},
        {"a lone NUL pair", nul({}), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FileFilter::fromNulList(c.filter), c.expected) << c.what;
}

// Runs `call`, which opens a real modal dialog of type D, and lets `user`
// work that dialog once it is up.
template <typename D>
void withDialog(const std::function<void()> &call, const std::function<void(D &)> &user)
{
    // Guards against a second run of the callback and, after the call, tells whether a dialog of
    // type D ever appeared.
    bool seen = false;
    QTimer poll;
    // An interval of 0 fires on each pass of the event loop. One shot might come before the dialog
    // is visible, so the timer repeats until it is.
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<D *>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible() && !seen) {
            // Flag and timer are settled before the callback runs, because the callback may
            // process events itself and must not be entered again.
            seen = true;
            poll.stop();
            // The callback has to close the dialog, or the blocking call never returns.
            user(*dialog);
        }
    });
    // Started before the call, since only the dialog's own event loop can deliver the timeouts
    // from then on.
    poll.start();
    call();
    EXPECT_TRUE(seen);
}

class PickerTest : public ::testing::Test
{
protected:
    // Runs after a failed assertion too, so a fixed time or a handler set by one test cannot reach
    // the next.
    void TearDown() override
    {
        SystemClock::setFixedNow(std::nullopt);
        setKirevoFileDlgHandler({});
        setKirevoFolderDlgHandler({});
        setKirevoChooseColorHandler({});
        setCall_dlg111Handler({});
        setOpenFolderHandler({});
    }

    QWidget owner;
};

TEST_F(PickerTest, TheFileDialogOffersTheFiltersAndReturnsTheChosenPath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("チャイム.wav"));
    // The dialog accepts existing files only, so an empty one is created first.
    QFile(file).open(QIODevice::WriteOnly);
    QString chosen = QStringLiteral("unset");
    withDialog<QFileDialog>(
        [&] {
            chosen = KirevoFileDlg(&owner, 0,
                nul({QStringLiteral("Waveサウンド(*.wav)"), QStringLiteral("*.wav"),
                    QStringLiteral("MIDIシーケンス(*.mid)"), QStringLiteral("*.mid")}),
                QString(), QStringLiteral("サウンドの選択"));
        },
        [&](QFileDialog &d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("サウンドの選択"));
            EXPECT_EQ(d.parentWidget(), &owner);
            EXPECT_EQ(d.nameFilters(),
                QStringList({QStringLiteral("Waveサウンド(*.wav)"),
                    QStringLiteral("MIDIシーケンス(*.mid)")}));
            EXPECT_EQ(d.fileMode(), QFileDialog::ExistingFile);
            d.setDirectory(dir.path());
            d.selectFile(file);
            // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
            // the file dialog's own checks still run.
            static_cast<QDialog &>(d).accept();
        });
    EXPECT_EQ(chosen, file);
}

TEST_F(PickerTest, ACancelledFileDialogReturnsNothing)
{
    // A filled start value shows that cancelling really returns an empty string.
    QString chosen = QStringLiteral("unset");
    withDialog<QFileDialog>(
        [&] {
            chosen
                = KirevoFileDlg(&owner, 0, nul({QStringLiteral("A(*.a)"), QStringLiteral("*.a")}),
                    QString(), QStringLiteral("t"));
        },
        [](QFileDialog &d) { d.reject(); });
    EXPECT_TRUE(chosen.isEmpty());
}

TEST_F(PickerTest, AFilePickerOpensInTheFolderOfItsFile)
{
    QTemporaryDir sounds, plugins;
    ASSERT_TRUE(sounds.isValid() && plugins.isValid());
    const QString chime = sounds.filePath(QStringLiteral("chime.wav"));
    QFile(chime).open(QIODevice::WriteOnly);
    const QString soundFilter = nul({QStringLiteral("Wave(*.wav)"), QStringLiteral("*.wav")});
    const QString pluginFilter = nul({QStringLiteral("Plug-in(*.4SP)"), QStringLiteral("*.4SP")});
    // Returns the folder the dialog stood in when it opened, read before anything is selected.
    // With accept it then picks the chime, which gives the picker a folder to remember; otherwise
    // it cancels.
    auto openedIn = [&](const QString &filter, const QString &current, bool accept) {
        QString folder;
        withDialog<QFileDialog>(
            [&] { KirevoFileDlg(&owner, 0, filter, QString(), QStringLiteral("t"), current); },
            [&](QFileDialog &d) {
                folder = d.directory().absolutePath();
                if (accept) {
                    d.selectFile(chime);
                    static_cast<QDialog &>(d).accept();
                } else {
                    d.reject();
                }
            });
        return folder;
    };
    // The folder of the box's file, or of a file that is gone from a folder that is there.
    EXPECT_EQ(QDir(openedIn(pluginFilter, plugins.filePath(QStringLiteral("gone.4SP")), false)),
        QDir(plugins.path()));
    // A sound picked from the sounds' folder ...
    EXPECT_EQ(QDir(openedIn(soundFilter, chime, true)), QDir(sounds.path()));
    // ... does not send the plug-in picker there.
    EXPECT_NE(QDir(openedIn(pluginFilter, QString(), false)), QDir(sounds.path()));
    // Depends on the accepted sound above: with no current file, the sound picker returns to that
    // folder, even though the plug-in picker was opened in between.
    EXPECT_EQ(QDir(openedIn(soundFilter, QString(), false)), QDir(sounds.path()));
}

TEST(PickerStartFolder, IsTheFoldersOwnOrTheFallback)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("a.wav"));
    QFile(file).open(QIODevice::WriteOnly);
    const QString fallback = QStringLiteral("/fallback");
    // Results are compared as QDir, so a different spelling of the same folder does not matter. A
    // file gives its folder and a folder gives itself.
    EXPECT_EQ(QDir(pickerStartFolder(file, fallback)), QDir(dir.path()));
    EXPECT_EQ(QDir(pickerStartFolder(dir.path(), fallback)), QDir(dir.path()));
    // The file need not exist as long as its folder does. When the folder is missing as well, or
    // the path is empty, the fallback comes back as it was given.
    EXPECT_EQ(QDir(pickerStartFolder(dir.filePath(QStringLiteral("new.wav")), fallback)),
        QDir(dir.path()));
    EXPECT_EQ(pickerStartFolder(dir.filePath(QStringLiteral("no/such/b.wav")), fallback), fallback);
    EXPECT_EQ(pickerStartFolder(QString(), fallback), fallback);
}

TEST_F(PickerTest, TheFolderDialogOpensInTheFolderItIsGiven)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString folder;
    withDialog<QFileDialog>([&] { KirevoFolderDlg(&owner, QStringLiteral("t"), dir.path()); },
        [&](QFileDialog &d) {
            folder = d.directory().absolutePath();
            d.reject();
        });
    EXPECT_EQ(QDir(folder), QDir(dir.path()));
}

TEST_F(PickerTest, TheFolderDialogReturnsTheChosenFolderOrNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString chosen;
    withDialog<QFileDialog>(
        [&] { chosen = KirevoFolderDlg(&owner, QStringLiteral("フォルダーを選択してください")); },
        [&](QFileDialog &d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("フォルダーを選択してください"));
            EXPECT_EQ(d.fileMode(), QFileDialog::Directory);
            EXPECT_EQ(d.parentWidget(), &owner);
            d.setDirectory(dir.path());
            // Selecting the folder itself makes it the answer, rather than an entry inside it.
            d.selectFile(dir.path());
            static_cast<QDialog &>(d).accept();
        });
    EXPECT_EQ(QDir(chosen), QDir(dir.path()));
    chosen = QStringLiteral("unset");
    withDialog<QFileDialog>([&] { chosen = KirevoFolderDlg(&owner, QStringLiteral("t")); },
        [](QFileDialog &d) { d.reject(); });
    EXPECT_TRUE(chosen.isEmpty());
}

TEST_F(PickerTest, TheColourDialogShowsAndKeepsTheCustomColours)
{
    std::array<quint32, 17> table {};
    // Each entry gets its own value, 0x00010020 for the first and 0x00020020 for the second, so
    // that a colour shown or stored at the wrong index is noticed.
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = 0x00010000u * quint32(i + 1) + 0x20;
    table[2] = 0xFF00FF00; // a stored value with bits the dialog cannot show
    table[16] = 0xDEADBEEF; // not shown, kept as it is
    const std::array<quint32, 17> before = table;
    quint32 colour = 0x00336699;
    int result = -1;
    withDialog<QColorDialog>([&] { result = KirevoChooseColor(&owner, colour, table); },
        [&](QColorDialog &d) {
            EXPECT_EQ(d.currentColor(), ColorRef::toQColor(0x00336699));
            for (int i = 0; i < 16; ++i)
                EXPECT_EQ(QColorDialog::customColor(i), ColorRef::toQColor(before[std::size_t(i)]))
                    << i;
            // The custom colours of QColorDialog are static, so this changes them for the whole
            // process and not just for this dialog.
            QColorDialog::setCustomColor(5, ColorRef::toQColor(0x00ABCDEF));
            d.setCurrentColor(ColorRef::toQColor(0x00102030));
            d.accept();
        });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(colour, 0x00102030u);
    // Only entry 5 was edited, so the others must come back bit for bit. Entry 2 is the telling
    // one: it would lose its extra bits if it were rewritten from the colour on show.
    for (std::size_t i = 0; i < 17; ++i)
        EXPECT_EQ(table[i], i == 5 ? 0x00ABCDEFu : before[i]) << i;
}

TEST_F(PickerTest, ACancelledColourDialogKeepsTheColour)
{
    std::array<quint32, 17> table {};
    quint32 colour = 0x00445566;
    int result = -1;
    withDialog<QColorDialog>([&] { result = KirevoChooseColor(&owner, colour, table); },
        [&](QColorDialog &d) {
            // The colour is changed before cancelling; otherwise the test would pass even if a
            // cancelled dialog wrote its colour back.
            d.setCurrentColor(Qt::red);
            d.reject();
        });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(colour, 0x00445566u);
}

TEST_F(PickerTest, TheDateDialogOpensOnTodayAndGivesTheChosenDay)
{
    // Fixes today, so the preselected day is known. The hour is 9 on purpose useful below, where
    // the returned hour has to be 0.
    SystemClock::setFixedNow(QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
    SystemTime date;
    int result = -1;
    withDialog<DateDialog>([&] { result = Call_dlg111(&owner, date); },
        [&](DateDialog &d) {
            EXPECT_EQ(d.calendar()->selectedDate(), QDate(2024, 5, 1));
            EXPECT_EQ(d.parentWidget(), &owner);
            d.calendar()->setSelectedDate(QDate(2005, 4, 1));
            QTest::mouseClick(d.okButton(), Qt::LeftButton);
        });
    EXPECT_NE(result, 0);
    EXPECT_EQ(date.wYear, 2005);
    EXPECT_EQ(date.wMonth, 4);
    EXPECT_EQ(date.wDay, 1);
    // Days of the week count from Sunday as 0, which makes Friday 5.
    EXPECT_EQ(date.wDayOfWeek, 5); // a Friday
    EXPECT_EQ(date.wHour, 0);
}

TEST_F(PickerTest, ACancelledDateDialogLeavesTheRecord)
{
    SystemTime date;
    // A year that neither the calendar nor the chosen day would give, so any write to the record
    // shows. The month is left at its initial 0 for the same purpose.
    date.wYear = 1999;
    int result = -1;
    withDialog<DateDialog>([&] { result = Call_dlg111(&owner, date); },
        [](DateDialog &d) {
            d.calendar()->setSelectedDate(QDate(2005, 4, 1));
            QTest::mouseClick(d.cancelButton(), Qt::LeftButton);
        });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(date.wYear, 1999);
    EXPECT_EQ(date.wMonth, 0);
}

TEST_F(PickerTest, OnlyFoldersAreHandedToTheFileManager)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("notes.txt"));
    QFile(file).open(QIODevice::WriteOnly);
    QList<QUrl> opened;
    // Takes the place of the file manager and reports success. It refers to the local list, so it
    // must not outlive the test; TearDown removes it.
    setOpenFolderHandler([&](const QUrl &url) {
        opened.append(url);
        return true;
    });
    EXPECT_TRUE(OpenFolder(dir.path()));
    EXPECT_FALSE(OpenFolder(file));
    EXPECT_FALSE(OpenFolder(dir.filePath(QStringLiteral("gone"))));
    EXPECT_FALSE(OpenFolder(QString()));
    // Only the existing folder got as far as the handler. The file, the missing path and the empty
    // path were refused before it was called.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().isLocalFile());
    EXPECT_EQ(QDir(opened.first().toLocalFile()), QDir(dir.path()));
}

} // namespace
