/*
 * Drives a visible fare editor with simulated mouse and key events and compares the file it saves,
 * byte for byte, with what the kirevo-hy3 tool makes of the same table given as CSV. The fixture
 * has the tool build a four-stop route file in a temporary folder, opens the editor on it and
 * records what the editor reports through its callbacks. A list of edits runs through one shared
 * save test, and separate tests cover refused fares, the walk over missing fares, closing with
 * changes and a full disk. A test that needs another file or digit count drops the editor and
 * opens a new one.
 */
#include "TestSeams.h"

#include "FullDisk.h"
#include "dialogs/MessageBox.h"
#include "editor/FareEditor.h"
#include "faredata/FareTableModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// Four stops, ticket numbers 1 to 4, with fares missing from the first and
// third stops; the first stop's own fare is 0, as a feed leaves it.
const QByteArray RouteCsv = "停留所名,整理券番号,1,2,3,4\n"
                            "車庫前,1,0\n"
                            "一丁目,2,0,150\n"
                            "駅前,3,200,180,150\n"
                            "終点,4,0,200,0,150\n";

// The expected bytes come from running the tool on csv, so the tests spell out tables and not the
// file format. A failure comes back as text starting with '<', which SetUp() looks for and a
// failed comparison prints. Calls for the same folder overwrite the same two expected.* files,
// whose names keep clear of 7.hy3.
QByteArray fareFileOf(const QString &folder, const QByteArray &csv)
{
    const QString csvPath = folder + QStringLiteral("/expected.csv");
    const QString out = folder + QStringLiteral("/expected.hy3");
    QFile file(csvPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(csv) != csv.size())
        return "<cannot write csv>";
    // The write may still sit in QFile's buffer; closing flushes it before the tool, another
    // process, reads the file.
    file.close();
    QProcess tool;
    tool.start(QStringLiteral(KIREVO_BINARY_DIR "/kirevo-hy3"), {"import", csvPath, out});
    // waitForFinished() is also false when the tool cannot start, so a missing binary ends here as
    // well as a run of over 60 seconds.
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        return "<tool failed: " + tool.readAllStandardError() + ">";
    QFile written(out);
    return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray("<missing>");
}

// An unreadable file gives a marker instead of an empty array, so a failed comparison shows the
// reason.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Holds one editor open on a route file of its own. GoogleTest builds a new fixture object for
// each test, so edits, recorded saves and the digit count do not carry over.
class FareEditorTest : public SeamedTest
{
protected:
    void SetUp() override
    {
        SeamedTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        routePath = folder.filePath(QStringLiteral("7.hy3"));
        original = fareFileOf(folder.path(), RouteCsv);
        // Stops on the '<' marker of fareFileOf(), so that an error text is not written out as the
        // route file.
        ASSERT_FALSE(original.startsWith('<')) << original.toStdString();
        QFile file(routePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(original);
        file.close();
        openEditor(routePath);
    }

public:
    // Public, like the helpers and fields below, because the edit lambdas work on the fixture from
    // outside the class. Replaces the current editor and must also renew view, which points into
    // the editor and dangles once that is destroyed.
    void openEditor(const QString &path)
    {
        FareEditor::Context context;
        // Captures this and not the value, so a change to digits is seen whenever the editor next
        // asks.
        context.fareDigits = [this] { return digits; };
        context.saved = [this](const QString &route, const std::vector<FareRecord> &records) {
            savedRoute = route;
            savedRecords = records;
        };
        editor = std::make_unique<FareEditor>(std::move(context));
        ASSERT_TRUE(editor->open(QStringLiteral("7"), path));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        // Window shortcuts and the cell editors' focus need the window active.
        editor->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
        view = editor->view();
    }

    // The cell of stop `row` (0-based) and ticket number `ticket`.
    QModelIndex fareCell(int row, int ticket) const
    {
        // Ticket numbers start at 1 and model columns at 0: ticket 1 is FirstFareColumn itself,
        // ticket 4 is three columns further.
        return view->model()->index(row, FareGrid::FirstFareColumn + ticket - 1);
    }

    void click(const QModelIndex &index)
    {
        // visualRect() is relative to the viewport, so a cell scrolled out of sight would put the
        // click outside it.
        view->scrollTo(index);
        QTest::mouseClick(
            view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
    }

    // Replaces a cell's text the way a user does: click, open the cell editor, type, Return. For a
    // cell that opens no editor it does nothing, which the test of unrideable cells relies on.
    void type(const QModelIndex &index, const QString &text)
    {
        click(index);
        // F2 opens the cell's editor with its text, as in a spreadsheet.
        QTest::keyClick(view, Qt::Key_F2);
        // The view creates the cell editor itself, so it is reached through the keyboard focus it
        // takes on opening.
        auto *cellEditor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        if (!cellEditor)
            return;
        // With the old text selected, the first character replaces it; otherwise 170 could be
        // added to the digits already there.
        cellEditor->selectAll();
        // A name comes as one key event with its text, as an input method gives it.
        if (text.toLatin1() == text.toUtf8())
            QTest::keyClicks(cellEditor, text);
        else
            QTest::sendKeyEvent(QTest::Click, cellEditor, Qt::Key_unknown, text, Qt::NoModifier);
        QTest::keyClick(cellEditor, Qt::Key_Return);
        // The delegate commits the text on its next turn of the event loop.
        QCoreApplication::processEvents();
    }

    void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(view, Qt::Key(k), modifiers);
    }

    // The label is found by its object name, which must stay in step with the editor's own.
    QString status() const
    {
        return editor->findChild<QLabel *>(QStringLiteral("fareStatus"))->text();
    }

    QTemporaryDir folder;
    QString routePath;
    QByteArray original;
    // Fares up to 999 fit the default of 3; a test that sets 4 can enter 1000.
    int digits = 3;
    std::unique_ptr<FareEditor> editor;
    QTableView *view = nullptr;
    QString savedRoute;
    std::vector<FareRecord> savedRecords;
};

// One user action and the table that the saved file must then hold.
struct EditCase
{
    // Becomes the suffix of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char *name;
    std::function<void(FareEditorTest &)> edit;
    // The whole table after the edit, not just the changed row, so a change to another cell fails
    // too.
    QByteArray expectedCsv;
};

class FareEditorEdits : public FareEditorTest, public ::testing::WithParamInterface<EditCase>
{ };

// Besides the bytes, checks that saving clears the modified mark and reports the route through the
// saved callback.
TEST_P(FareEditorEdits, SavesWhatTheToolMakesOfTheSameTable)
{
    GetParam().edit(*this);
    QTest::keySequence(editor.get(), QKeySequence::Save);
    EXPECT_EQ(readAll(routePath), fareFileOf(folder.path(), GetParam().expectedCsv));
    EXPECT_FALSE(editor->isWindowModified());
    EXPECT_EQ(savedRoute, QStringLiteral("7"));
}

INSTANTIATE_TEST_SUITE_P(Edits, FareEditorEdits,
    ::testing::Values(
        EditCase {"typed",
            [](FareEditorTest &t) { t.type(t.fareCell(1, 1), QStringLiteral("170")); },
            "車庫前,1,0\n一丁目,2,170,150\n駅前,3,200,180,150\n終点,4,0,200,0,150\n"},
        EditCase {"pasted",
            [](FareEditorTest &t) {
                // A block from a spreadsheet: its beyond-the-stop cells empty.
                QGuiApplication::clipboard()->setText(
                    QStringLiteral("220\t190\t150\t\r\n240\t210\t0\t150\r\n"));
                // The clicked cell is the top left corner of the paste, so 220 lands on the third
                // stop's ticket 1 and 240 on the same column one row down.
                t.click(t.fareCell(2, 1));
                QTest::keySequence(t.view, QKeySequence::Paste);
            },
            "車庫前,1,0\n一丁目,2,0,150\n駅前,3,220,190,150\n終点,4,240,210,0,150\n"},
        EditCase {"filled",
            [](FareEditorTest &t) {
                // Click and Shift+click select a block of 4 by 4 cells. Of these 16, the 1 + 2 + 3
                // + 4 = 10 on or below the diagonal take 190, the first stop's own fare among
                // them.
                t.click(t.fareCell(0, 1));
                QTest::mouseClick(t.view->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                    t.view->visualRect(t.fareCell(3, 4)).center());
                QTest::keyClicks(t.editor->findChild<QLineEdit *>(QStringLiteral("fillValue")),
                    QStringLiteral("190"));
                QTest::mouseClick(t.editor->findChild<QPushButton *>(QStringLiteral("fillButton")),
                    Qt::LeftButton);
            },
            // Only the cells a passenger can ride take the fare.
            "車庫前,1,190\n一丁目,2,190,190\n駅前,3,190,190,190\n終点,4,190,190,190,190\n"},
        EditCase {"undone",
            [](FareEditorTest &t) {
                // Two edits and one undo: 160 goes back to 0 and 170 stays, so one undo step
                // covers one cell edit.
                t.type(t.fareCell(1, 1), QStringLiteral("170"));
                t.type(t.fareCell(3, 3), QStringLiteral("160"));
                t.key(Qt::Key_Z, Qt::ControlModifier);
            },
            "車庫前,1,0\n一丁目,2,170,150\n駅前,3,200,180,150\n終点,4,0,200,0,150\n"},
        EditCase {"redone",
            [](FareEditorTest &t) {
                t.type(t.fareCell(3, 3), QStringLiteral("160"));
                t.key(Qt::Key_Z, Qt::ControlModifier);
                t.key(Qt::Key_Y, Qt::ControlModifier);
            },
            "車庫前,1,0\n一丁目,2,0,150\n駅前,3,200,180,150\n終点,4,0,200,160,150\n"},
        EditCase {"renamed",
            [](FareEditorTest &t) {
                // A non-ASCII name, so it also takes the single key event path in type().
                t.type(t.view->model()->index(2, FareGrid::NameColumn), QStringLiteral("中央駅"));
            },
            "車庫前,1,0\n一丁目,2,0,150\n中央駅,3,200,180,150\n終点,4,0,200,0,150\n"},
        EditCase {"stopInserted",
            [](FareEditorTest &t) {
                // The insertion goes before the selected stop. The last row 0,200,0,150 gains a 0
                // in the third place and becomes 0,200,0,0,150.
                t.click(t.view->model()->index(2, FareGrid::NameColumn));
                t.key(Qt::Key_I, Qt::ControlModifier);
            },
            // The new stop takes ticket 3; later stops and their fare columns move up.
            "車庫前,1,0\n一丁目,2,0,150\n新しい停留所,3,0,0,0\n駅前,4,200,180,0,150\n"
            "終点,5,0,200,0,0,150\n"},
        EditCase {"stopRemoved",
            [](FareEditorTest &t) {
                // Removing the stop with ticket 2 also drops the second fare column: 200,180,150
                // becomes 200,150, and the later tickets move down by one.
                t.click(t.view->model()->index(1, FareGrid::NameColumn));
                t.key(Qt::Key_Delete, Qt::ControlModifier);
            },
            "車庫前,1,0\n駅前,2,200,150\n終点,3,0,0,150\n"},
        EditCase {"insertUndone",
            [](FareEditorTest &t) {
                // One undo must bring back the renumbered tickets and shifted fares as well as the
                // row, since the saved file is compared with the untouched table.
                t.click(t.view->model()->index(2, FareGrid::NameColumn));
                t.key(Qt::Key_I, Qt::ControlModifier);
                t.key(Qt::Key_Z, Qt::ControlModifier);
            },
            RouteCsv}),
    [](const ::testing::TestParamInfo<EditCase> &info) { return info.param.name; });

TEST_F(FareEditorTest, CellsNoOneCanRideTakeNoEdit)
{
    const QModelIndex beyond = fareCell(0, 2); // ticket 2 is issued after the first stop
    EXPECT_FALSE(view->model()->flags(beyond) & Qt::ItemIsEditable);
    type(beyond, QStringLiteral("300"));
    EXPECT_EQ(editor->grid().records()[0].fares[1], 0);

    // A block that puts a fare there is refused whole.
    MessageBox::clearTestState();
    // 160 alone would fit the first stop's ticket 1, but 300 falls on ticket 2. The fare staying 0
    // and the grid unmodified show that no part of the block was applied.
    QGuiApplication::clipboard()->setText(QStringLiteral("160\t300\n"));
    click(fareCell(0, 1));
    QTest::keySequence(view, QKeySequence::Paste);
    ASSERT_EQ(MessageBox::shownBoxes().size(), 1);
    EXPECT_TRUE(MessageBox::shownBoxes().front().text.contains(QStringLiteral("乗れません")));
    EXPECT_EQ(editor->grid().records()[0].fares[0], 0);
    EXPECT_FALSE(editor->grid().modified());
}

TEST_F(FareEditorTest, MissingFaresAreCountedAndVisited)
{
    // 一丁目 from 1 and 終点 from 1 and 3; the 0 of a stop's own ticket is no ride.
    EXPECT_TRUE(status().contains(QStringLiteral("運賃のない区間 3 件"))) << status().toStdString();
    // The search goes on from the current cell, so the start is fixed on the first row before F3
    // is pressed.
    click(view->model()->index(0, FareGrid::NameColumn));
    key(Qt::Key_F3);
    EXPECT_EQ(view->currentIndex(), fareCell(1, 1));
    key(Qt::Key_F3);
    EXPECT_EQ(view->currentIndex(), fareCell(3, 1));
    key(Qt::Key_F3);
    EXPECT_EQ(view->currentIndex(), fareCell(3, 3));
    key(Qt::Key_F3); // round again
    EXPECT_EQ(view->currentIndex(), fareCell(1, 1));

    type(fareCell(1, 1), QStringLiteral("170"));
    EXPECT_TRUE(status().contains(QStringLiteral("運賃のない区間 2 件"))) << status().toStdString();
    // The last stop's fare from ticket 1 is still missing while the other cell has just been
    // filled, so their backgrounds must differ.
    EXPECT_NE(view->model()->data(fareCell(3, 1), Qt::BackgroundRole),
        view->model()->data(fareCell(1, 1), Qt::BackgroundRole));
}

TEST_F(FareEditorTest, AFareTheBoardCannotShowIsRefused)
{
    MessageBox::clearTestState();
    // With three digits the limit is 999; the old 200 must survive the refusal.
    type(fareCell(2, 1), QStringLiteral("1000"));
    ASSERT_EQ(MessageBox::shownBoxes().size(), 1);
    EXPECT_TRUE(MessageBox::shownBoxes().front().text.contains(QStringLiteral("999")));
    EXPECT_EQ(editor->grid().records()[2].fares[0], 200);

    // Where the boxes show four digits, the same fare is taken.
    digits = 4;
    // Nothing was saved, so the new editor starts from the same file and differs only in the digit
    // count.
    editor.reset();
    openEditor(routePath);
    MessageBox::clearTestState();
    type(fareCell(2, 1), QStringLiteral("1000"));
    EXPECT_TRUE(MessageBox::shownBoxes().isEmpty());
    EXPECT_EQ(editor->grid().records()[2].fares[0], 1000);
}

TEST_F(FareEditorTest, ClosingWithChangesAsksFirst)
{
    type(fareCell(1, 1), QStringLiteral("170"));
    MessageBox::clearTestState();
    // The answer is queued before close(), because the question is asked and answered inside that
    // call.
    MessageBox::queueAnswer(MessageBox::Cancel);
    editor->close();
    EXPECT_TRUE(editor->isVisible());
    // Yes saves and then closes, which the file comparison below confirms.
    MessageBox::queueAnswer(MessageBox::Yes);
    editor->close();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(readAll(routePath),
        fareFileOf(folder.path(),
            "車庫前,1,0\n一丁目,2,170,150\n駅前,3,200,180,150\n終点,4,0,200,0,150\n"));
}

TEST_F(FareEditorTest, SavingOnAFullDiskKeepsTheOldFile)
{
    SmallTmpfs disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason.toStdString();
    const QString path = disk.filePath(QStringLiteral("7.hy3"));
    {
        // The inner scope closes the file, so its bytes are written out before the editor opens
        // it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(original);
    }
    editor.reset();
    openEditor(path);
    type(fareCell(1, 1), QStringLiteral("170"));
    // The disk is filled after the editor has loaded the route and taken the edit, so the save is
    // the step that runs out of space.
    ASSERT_TRUE(disk.fill());
    MessageBox::clearTestState();
    QTest::keySequence(editor.get(), QKeySequence::Save);
    EXPECT_EQ(readAll(path), original);
    ASSERT_EQ(MessageBox::shownBoxes().size(), 1);
    EXPECT_TRUE(
        MessageBox::shownBoxes().front().text.contains(QStringLiteral("元のファイルはそのまま")));
    EXPECT_TRUE(editor->isWindowModified());
    // The saved callback must not run for a failed save, and the window stays modified so the edit
    // can be saved again.
    EXPECT_TRUE(savedRoute.isEmpty());
}

} // namespace
