/*
 * Saves the board as a PNG through its menu action and the dialog that follows, then compares the
 * file with what BoardFrame::render draws. The dialog is modal, so whatever answers it is set up
 * on a timer before the action is triggered. The first two tests expect the dialog at once; the
 * last triggers the action from inside a faked sleep, and so watches for the dialog with a
 * repeating timer.
 */
#include "RecordFixture.h"
#include "dialogs/MessageBox.h"
#include "platform/SystemClock.h"
#include "record/StillImageDialog.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QSpinBox>
#include <QStandardPaths>
#include <QScopeGuard>
#include <QTimer>

namespace {

class BoardStillTest : public RecordFixture
{
protected:
    // Answers the dialog as a user would: a scale, a file, then OK.
    void answerDialog(int scale, const QString &path)
    {
        // Captured by value, because answerDialog returns before the timer fires and its arguments
        // are gone by then.
        QTimer::singleShot(0, [scale, path] {
            auto *dialog = qobject_cast<StillImageDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto *spin = dialog->findChild<QSpinBox *>(QStringLiteral("scale"));
            auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("path"));
            ASSERT_TRUE(spin && edit);
            EXPECT_EQ(spin->maximum(), 8);
            spin->setValue(scale);
            edit->setText(path);
            QTest::keyClick(dialog, Qt::Key_Return);
        });
    }
};

} // namespace

TEST_F(BoardStillTest, TheBoardIsSavedAsPngAtTheChosenScale)
{
    KirevoApp app(std::make_unique<mdlSndAPI>(std::make_unique<SilentDevice>()));
    app.setExitHandler([] {});
    app.start();
    QAction *still = app.board().stillAction();
    ASSERT_TRUE(app.board().actions().contains(still));
    EXPECT_EQ(still->text(), QStringLiteral("画像として保存…"));

    const QString path = data.filePath(QStringLiteral("board.png"));
    answerDialog(3, path);
    still->trigger();
    const QImage saved(path);
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), app.board().size() * 3);
    // Comparing images also compares their formats, and a PNG may load in another one, so it is
    // converted first.
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), BoardFrame::render(app.board(), 3));
    // Every board pixel is a sharp 3 × 3 square.
    EXPECT_EQ(saved.pixel(30, 30), saved.pixel(32, 32));

    // A file that cannot be written is named in the message and not made.
    const QString blocked = data.filePath(QStringLiteral("7.hy3/board.png"));
    // 7.hy3 is a route's file and not a folder, so nothing can be made beneath it, whatever the
    // user's rights.
    answerDialog(1, blocked);
    still->trigger();
    // One box in all, so the successful save before it showed none.
    ASSERT_EQ(MessageBox::shownBoxes().size(), 1);
    EXPECT_TRUE(MessageBox::shownBoxes()[0].text.contains(QStringLiteral("board.png")));
    EXPECT_FALSE(QFile::exists(blocked));
}

TEST_F(BoardStillTest, TheSuggestedPicturesFolderIsMadeOnAFreshAccount)
{
    // An account whose pictures folder is named but was never made.
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    const QString pictures = data.filePath(QStringLiteral("新しい人/Pictures"));
    {
        // The inner block closes the file, which flushes it before QStandardPaths reads it.
        QFile dirs(config.filePath(QStringLiteral("user-dirs.dirs")));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_PICTURES_DIR=\"" + QFile::encodeName(pictures) + "\"\n");
    }
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    // Puts the variable back on every way out, a failed ASSERT included. An empty old value is
    // treated as unset.
    const auto restore = qScopeGuard([&] {
        if (oldConfig.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig);
    });
    // Checks the test's own ground: Qt must take the folder from the file just written, and the
    // folder must not exist yet.
    ASSERT_EQ(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), pictures);
    ASSERT_FALSE(QFileInfo::exists(pictures));

    KirevoApp app(std::make_unique<mdlSndAPI>(std::make_unique<SilentDevice>()));
    app.setExitHandler([] {});
    app.start();
    QString suggested;
    QTimer::singleShot(0, [&suggested] {
        auto *dialog = qobject_cast<StillImageDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Read before Return is pressed, while the dialog is still there, and left unchanged so
        // that the suggestion itself is what gets saved.
        suggested = dialog->findChild<QLineEdit *>(QStringLiteral("path"))->text();
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    app.board().stillAction()->trigger();
    EXPECT_TRUE(MessageBox::shownBoxes().isEmpty());
    EXPECT_EQ(QFileInfo(suggested).absolutePath(), pictures);
    // The picture loads only if the folder was made and the file written into it.
    EXPECT_FALSE(QImage(suggested).isNull()) << suggested.toStdString();
}

// Chosen from the board's menu while the route setting's lamp test runs,
// the picture waits for the route setting, as the panel's controls do, and
// shows the board with the route set, not the lamps.
TEST_F(BoardStillTest, APictureAskedForDuringTheRouteSettingWaitsForIt)
{
    KirevoApp app(std::make_unique<mdlSndAPI>(std::make_unique<SilentDevice>()));
    app.setExitHandler([] {});
    app.start();
    IniRecords::Settings records = app.optionValues();
    records.folder.Text2[0] = data.path();
    app.SetOptionInfo(records);
    frmCtl &panel = app.panel();

    const QString path = data.filePath(QStringLiteral("route.png"));
    bool inLamps = false;
    int asked = 0;
    bool askedInLamps = false;
    // Answers the dialog whenever it comes up, and notes when that was.
    QTimer watcher;
    // Repeats because the dialog may come up during the lamps or after them. Return closes it on
    // the first tick that sees it, so `asked` counts dialogs, not ticks.
    watcher.setInterval(5);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<StillImageDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        ++asked;
        askedInLamps = inLamps;
        dialog->findChild<QSpinBox *>(QStringLiteral("scale"))->setValue(1);
        dialog->findChild<QLineEdit *>(QStringLiteral("path"))->setText(path);
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    watcher.start();
    // Called in place of a real sleep. The 3000 ms one is the lamp test; shorter or other waits
    // are only noted.
    SystemClock::setSleepHandler([&](int ms) {
        sleeps.append(ms);
        if (ms != 3000)
            return;
        inLamps = true;
        // Were the dialog opened right here, its event loop would let the watcher run while
        // `inLamps` is still true, and `askedInLamps` would record it.
        app.board().stillAction()->trigger();
        inLamps = false;
    });
    for (QPushButton *key : {panel.CommandButton1[10], panel.CommandButton1[7],
             panel.CommandButton1[11], panel.CommandButton1[1], panel.Command1[1]})
        QTest::mouseClick(key, Qt::LeftButton, {}, QPoint(10, 10));
    // Without this the checks below could pass with no lamp test having run.
    ASSERT_TRUE(sleeps.contains(3000));
    // Nothing waits after the clicks, so the postponed dialog must have been answered by the time
    // the last one returns.
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(askedInLamps);
    const QImage saved(path);
    ASSERT_FALSE(saved.isNull());
    // The board now shows the route that was set, so a picture of the lamps would differ.
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), BoardFrame::render(app.board(), 1));
}
