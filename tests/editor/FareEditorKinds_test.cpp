/*
 * Drives the fare editor through real clicks and key presses on a route that has several fare
 * files, one per kind, and compares what it saves with what the command-line tool writes. Each
 * test starts from a fixture that puts a cash and an IC file for route 12 into a temporary folder,
 * opens the editor on the cash path and works in one tab at a time. The editor calls back into the
 * fixture to report a save and to ask whether a file step should fail. Kind files must therefore
 * be in place before the editor is opened.
 */
#include "TestSeams.h"

#include "dialogs/MessageBox.h"
#include "editor/FareEditor.h"
#include "faredata/FareKinds.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

using namespace Qt::StringLiterals;
using FareKinds::Kind;

namespace {

// Four stops; the IC fares are a few yen under cash, with one more missing
// (駅前 from ticket 2), so that each tab counts its own gaps.
const QByteArray CashCsv = "車庫前,1,0\n"
                           "一丁目,2,0,150\n"
                           "駅前,3,200,180,150\n"
                           "終点,4,0,200,0,150\n";
// The editor's count of gaps follows from these zeros, without the first stop's own 0. Cash has
// three: 一丁目 from ticket 1 and 終点 from tickets 1 and 3. IC has those and 駅前 from ticket 2, which
// makes four.
const QByteArray IcCsv = "車庫前,1,0\n"
                         "一丁目,2,0,147\n"
                         "駅前,3,198,0,147\n"
                         "終点,4,0,198,0,147\n";

// What `kirevo-hy3 import --kind K` writes from the table; in a folder of
// its own, so that no cash file beside it is checked.
QByteArray toolBytes(const QByteArray &csv, Kind kind = Kind::Cash)
{
    // The folder goes away when the function returns, so the result is read into memory first.
    // Each failure returns a text starting with '<' in place of the file's bytes, which put()
    // refuses and a comparison prints.
    QTemporaryDir scratch;
    const QString csvPath = scratch.filePath(u"table.csv"_s);
    const QString out = scratch.filePath(u"table.hy3"_s);
    QFile file(csvPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(csv) != csv.size())
        return "<cannot write csv>";
    // Closing flushes the buffered bytes to disk; the tool, a separate process, could otherwise
    // read a short or empty table.
    file.close();
    QProcess tool;
    tool.start(QStringLiteral(KIREVO_BINARY_DIR "/kirevo-hy3"),
        {u"import"_s, u"--kind"_s, FareKinds::key(kind), csvPath, out});
    // A tool that cannot be started also ends here, because waitForFinished() then returns false.
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        return "<tool failed: " + tool.readAllStandardError() + ">";
    // The tool is given the plain .hy3 name and puts the kind into it itself, so the result is
    // looked for under the kind's own path.
    QFile written(FareKinds::pathFor(out, kind));
    return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray("<missing>");
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class FareEditorKinds : public SeamedTest
{
protected:
    // A fatal failure in here, also one inside put(), keeps the test body from running.
    void SetUp() override
    {
        SeamedTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        cashPath = folder.filePath(u"12.hy3"_s);
        put(Kind::Cash, toolBytes(CashCsv));
        put(Kind::Ic, toolBytes(IcCsv, Kind::Ic));
    }

    // Writes the file of one kind, replacing what was there. The '<' check stops an error text
    // from toolBytes() or readAll() from being stored as if it were a fare table.
    void put(Kind kind, const QByteArray &bytes)
    {
        ASSERT_FALSE(bytes.startsWith('<')) << bytes.toStdString();
        QFile file(pathOf(kind));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QString pathOf(Kind kind) const { return FareKinds::pathFor(cashPath, kind); }

    // Builds a new editor on the files as they are now and waits until its window is active, since
    // shortcuts and focusWidget() depend on that. The fatal checks only leave this helper, so the
    // tests wrap the call in ASSERT_NO_FATAL_FAILURE.
    void openEditor()
    {
        FareEditor::Context context;
        // With three digits 999 is the highest fare that fits, so 1000 is the smallest one to be
        // refused.
        context.fareDigits = [] { return 3; };
        context.saved
            = [this](const QString &route, const std::vector<FareRecord> &) { savedRoute = route; };
        // Returns an errno value for a step on a file, with 0 meaning no failure. The fault is
        // read at each call, so a test can set or clear it while the editor is open.
        context.saveFault = [this](WholeFileSet::Step step, qsizetype file) {
            return fault && fault->first == step && fault->second == file ? EIO : 0;
        };
        editor = std::make_unique<FareEditor>(std::move(context));
        ASSERT_TRUE(editor->open(u"12"_s, cashPath));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        editor->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    }

    QStringList tabTexts() const
    {
        QStringList texts;
        for (int i = 0; i < editor->kindTabs()->count(); ++i)
            texts << editor->kindTabs()->tabText(i);
        return texts;
    }

    // Clicks the tab of the kind, as the user does.
    void showTab(Kind kind)
    {
        QTabBar *bar = editor->kindTabs()->tabBar();
        for (int i = 0; i < bar->count(); ++i) {
            // A tab with unsaved changes has a '*' in its text, which is dropped before comparing.
            // tabText() returns a copy, so the tab itself keeps its mark.
            if (bar->tabText(i).remove(u'*') == FareKinds::caption(kind)) {
                QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(i).center());
                ASSERT_EQ(editor->kindTabs()->currentIndex(), i);
                return;
            }
        }
        FAIL() << "no tab " << FareKinds::caption(kind).toStdString();
    }

    // Asked for again at each use, because the tests switch tabs and the keys and clicks must
    // reach the grid now in front.
    QTableView *view() const { return editor->view(); }

    void click(const QModelIndex &index)
    {
        // visualRect() gives viewport coordinates, so a cell scrolled out of sight would put the
        // click outside the viewport.
        view()->scrollTo(index);
        QTest::mouseClick(
            view()->viewport(), Qt::LeftButton, Qt::NoModifier, view()->visualRect(index).center());
    }

    // Edits a cell as a user does: click, F2, replace the text, Return. Row and column count from
    // 0. If F2 opens no cell editor, the focus is not on a line edit and the check below fails.
    void type(int row, int column, const QString &text)
    {
        click(view()->model()->index(row, column));
        QTest::keyClick(view(), Qt::Key_F2);
        auto *cell = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(cell, nullptr);
        cell->selectAll();
        // The two encodings agree only for pure ASCII, which keyClicks() can type. Other text,
        // such as 中町, is sent whole in one key event.
        if (text.toLatin1() == text.toUtf8())
            QTest::keyClicks(cell, text);
        else
            QTest::sendKeyEvent(QTest::Click, cell, Qt::Key_unknown, text, Qt::NoModifier);
        QTest::keyClick(cell, Qt::Key_Return);
        // Runs the work that Return leaves queued, such as a delegate's delayed commit, so that
        // callers can check the grid straight away.
        QCoreApplication::processEvents();
    }

    // The row counts from 0 but the ticket from 1: typeFare(2, 2, …) changes
    // records()[2].fares[1], the third stop's fare from ticket 2.
    void typeFare(int row, int ticket, const QString &text)
    {
        type(row, FareGrid::FirstFareColumn + ticket - 1, text);
    }

    void save() { QTest::keySequence(editor.get(), QKeySequence::Save); }

    QString status() const { return editor->findChild<QLabel *>(u"fareStatus"_s)->text(); }

    QTemporaryDir folder;
    QString cashPath;
    std::unique_ptr<FareEditor> editor;
    // Stays empty until the editor reports a completed save, so an empty value shows that a failed
    // save was not announced.
    QString savedRoute;
    // The step to fail and the file's index in the set, counted from 0. Empty lets all writes
    // through.
    std::optional<std::pair<WholeFileSet::Step, qsizetype>> fault;
};

TEST_F(FareEditorKinds, EachKindFileOfTheRouteIsATabAndOneThatDoesNotFitIsLeftOut)
{
    put(Kind::ChildCash,
        toolBytes(
            "車庫前,1,0\n一丁目,2,0,80\n駅前,3,100,90,80\n終点,4,0,100,0,80\n", Kind::ChildCash));
    // Three stops where cash has four: the program would leave it out.
    put(Kind::ChildIc, toolBytes("車庫前,1,0\n一丁目,2,0,73\n駅前,3,99,89,73\n", Kind::ChildIc));
    // Kept to show at the end that leaving a file out of the tabs does not change it on disk.
    const QByteArray badChildIc = readAll(pathOf(Kind::ChildIc));
    MessageBox::clearTestState();
    ASSERT_NO_FATAL_FAILURE(openEditor());

    EXPECT_EQ(tabTexts(), (QStringList {u"現金"_s, u"IC"_s, u"小児"_s}));
    ASSERT_EQ(MessageBox::shownBoxes().size(), 1);
    EXPECT_TRUE(MessageBox::shownBoxes().front().detail.contains(u"12.childic.hy3"_s));
    ASSERT_NE(editor->grid(Kind::ChildCash), nullptr);
    EXPECT_EQ(editor->grid(Kind::ChildCash)->records()[2].fares[0], 100);
    EXPECT_EQ(editor->grid(Kind::ChildIc), nullptr);

    // The tabs show their own fares and count their own gaps.
    EXPECT_TRUE(status().contains(u"運賃のない区間 3 件"_s)) << status().toStdString();
    ASSERT_NO_FATAL_FAILURE(showTab(Kind::Ic));
    EXPECT_EQ(view()->model()->index(2, FareGrid::FirstFareColumn).data().toString(), u"198"_s);
    EXPECT_TRUE(status().contains(u"運賃のない区間 4 件"_s)) << status().toStdString();
    // A fare the board's three digits cannot show is refused in every tab.
    MessageBox::clearTestState();
    typeFare(2, 1, u"1000"_s);
    EXPECT_EQ(MessageBox::shownBoxes().size(), 1);
    // The refused 1000 leaves the old 198 in the grid.
    EXPECT_EQ(editor->grid(Kind::Ic)->records()[2].fares[0], 198);
    // Ticket 2 does not exist yet at the first stop, so that cell cannot be edited.
    EXPECT_FALSE(view()->model()->flags(view()->model()->index(0, FareGrid::FirstFareColumn + 1))
        & Qt::ItemIsEditable);
    // Nothing was saved, so the unfit file stays as it was.
    EXPECT_EQ(readAll(pathOf(Kind::ChildIc)), badChildIc);
}

TEST_F(FareEditorKinds, AnIcFareSavesTheIcFileAsTheToolWritesItAndLeavesCashAlone)
{
    const QByteArray cash = readAll(cashPath);
    ASSERT_NO_FATAL_FAILURE(openEditor());
    ASSERT_NO_FATAL_FAILURE(showTab(Kind::Ic));
    typeFare(2, 2, u"176"_s);
    EXPECT_TRUE(editor->isWindowModified());
    save();

    EXPECT_EQ(readAll(pathOf(Kind::Ic)),
        toolBytes(
            "車庫前,1,0\n一丁目,2,0,147\n駅前,3,198,176,147\n終点,4,0,198,0,147\n", Kind::Ic));
    // Saving from the IC tab must not alter the cash file by a single byte.
    EXPECT_EQ(readAll(cashPath), cash);
    EXPECT_FALSE(editor->isWindowModified());
    EXPECT_EQ(savedRoute, u"12"_s);
}

TEST_F(FareEditorKinds, UndoTakesBackTheLastStepInWhicheverTabItWas)
{
    ASSERT_NO_FATAL_FAILURE(openEditor());
    ASSERT_NO_FATAL_FAILURE(showTab(Kind::Ic));
    typeFare(2, 2, u"176"_s);
    ASSERT_NO_FATAL_FAILURE(showTab(Kind::Cash));
    typeFare(1, 1, u"170"_s);
    // The cash fare was typed last, so the first undo takes back 170 and leaves the IC tab's 176
    // alone.
    QTest::keyClick(view(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor->grid(Kind::Cash)->records()[1].fares[0], 0);
    EXPECT_EQ(editor->grid(Kind::Ic)->records()[2].fares[1], 176);
    // The next step back belongs to the other tab. Undoing it also brings the IC tab to the front,
    // and with both steps gone the window counts as unmodified.
    QTest::keyClick(view(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor->grid(Kind::Ic)->records()[2].fares[1], 0);
    EXPECT_EQ(editor->kindTabs()->tabText(editor->kindTabs()->currentIndex()), u"IC"_s);
    EXPECT_FALSE(editor->isWindowModified());
    QTest::keyClick(view(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(editor->grid(Kind::Ic)->records()[2].fares[1], 176);
}

TEST_F(FareEditorKinds, StopsChangedInOneTabChangeInEveryFileSaved)
{
    ASSERT_NO_FATAL_FAILURE(openEditor());
    ASSERT_NO_FATAL_FAILURE(showTab(Kind::Ic));
    click(view()->model()->index(2, FareGrid::NameColumn));
    QTest::keyClick(view(), Qt::Key_I, Qt::ControlModifier);
    ASSERT_EQ(editor->grid(Kind::Cash)->stopCount(), 5);
    // The name typed in the cash tab is the IC tab's too.
    ASSERT_NO_FATAL_FAILURE(showTab(Kind::Cash));
    type(2, FareGrid::NameColumn, u"中町"_s);
    EXPECT_EQ(editor->grid(Kind::Ic)->records()[2].name, u"中町"_s);
    save();

    // The new stop also brings a new ticket 3, so later stops gain a 0 in third place: 駅前 goes
    // from 200,180,150 to 200,180,0,150. Stop numbers move up by one as well.
    EXPECT_EQ(readAll(cashPath),
        toolBytes("車庫前,1,0\n一丁目,2,0,150\n中町,3,0,0,0\n駅前,4,200,180,0,150\n"
                  "終点,5,0,200,0,0,150\n"));
    EXPECT_EQ(readAll(pathOf(Kind::Ic)),
        toolBytes("車庫前,1,0\n一丁目,2,0,147\n中町,3,0,0,0\n駅前,4,198,0,0,147\n"
                  "終点,5,0,198,0,0,147\n",
            Kind::Ic));
    // The program takes the saved IC file with the saved cash file.
    const FareFile::FileResult cash = FareFile::readFile(cashPath);
    ASSERT_TRUE(cash.ok());
    // Loading the kinds checks them against the cash records, so both files must have the same
    // stops for the IC table to be taken without a warning.
    const FareKinds::LoadResult loaded = FareKinds::load(cashPath, cash.data.records);
    EXPECT_TRUE(loaded.warnings.isEmpty()) << loaded.warnings.join(u'\n').toStdString();
    EXPECT_TRUE(loaded.tables.has(Kind::Ic));
}

// Cash 150 halves to 75 and becomes 80, while IC 147 halves to 73.5 and becomes 73. A missing fare
// stays 0.
TEST_F(FareEditorKinds, AnAddedKindStartsFromCashOrTheChildRuleAndSavesItsFile)
{
    struct Case
    {
        Kind kind;
        QByteArray expected;
    };
    const Case cases[] = {
        // Half the adult cash fare, up to 10 yen.
        {Kind::ChildCash, "車庫前,1,0\n一丁目,2,0,80\n駅前,3,100,90,80\n終点,4,0,100,0,80\n"},
        // Half the adult IC fare, down to 1 yen.
        {Kind::ChildIc, "車庫前,1,0\n一丁目,2,0,73\n駅前,3,99,0,73\n終点,4,0,99,0,73\n"},
    };
    const QByteArray cash = readAll(cashPath);
    const QByteArray ic = readAll(pathOf(Kind::Ic));
    for (const Case &c : cases) {
        SCOPED_TRACE(FareKinds::key(c.kind).toStdString());
        // The case before has saved its child file. Without the removal that kind would already
        // have a tab and could not start from the adult fares.
        QFile::remove(pathOf(Kind::ChildCash));
        QFile::remove(pathOf(Kind::ChildIc));
        ASSERT_NO_FATAL_FAILURE(openEditor());
        QAction *add = editor->findChild<QAction *>(u"actAddKind_"_s + FareKinds::key(c.kind));
        ASSERT_NE(add, nullptr);
        // The route already has an IC file, so there is no IC kind to add.
        EXPECT_FALSE(editor->findChild<QAction *>(u"actAddKind_ic"_s)->isEnabled());
        ASSERT_TRUE(add->isEnabled());
        add->trigger();
        EXPECT_FALSE(add->isEnabled());
        EXPECT_EQ(editor->kindTabs()->tabText(editor->kindTabs()->currentIndex()),
            FareKinds::caption(c.kind) + u'*');
        EXPECT_TRUE(editor->isWindowModified());
        save();
        EXPECT_EQ(readAll(pathOf(c.kind)), toolBytes(c.expected, c.kind));
        EXPECT_EQ(readAll(cashPath), cash);
        EXPECT_EQ(readAll(pathOf(Kind::Ic)), ic);
        EXPECT_FALSE(editor->isWindowModified());
        editor.reset();
    }
}

TEST_F(FareEditorKinds, AWriteThatFailsAtTheSecondFileKeepsEveryOldFile)
{
    const QByteArray cash = readAll(cashPath);
    const QByteArray ic = readAll(pathOf(Kind::Ic));
    for (const WholeFileSet::Step step : {WholeFileSet::Step::Write, WholeFileSet::Step::Replace}) {
        SCOPED_TRACE(int(step));
        ASSERT_NO_FATAL_FAILURE(openEditor());
        click(view()->model()->index(1, FareGrid::NameColumn));
        QTest::keyClick(view(), Qt::Key_Delete, Qt::ControlModifier);
        // Index 1 is the IC file, as the name in the box's detail confirms. The stop removal
        // changes both files, so the cash file must keep its old bytes although the fault is not
        // on it.
        fault = {step, 1};
        MessageBox::clearTestState();
        save();
        EXPECT_EQ(readAll(cashPath), cash);
        EXPECT_EQ(readAll(pathOf(Kind::Ic)), ic);
        ASSERT_EQ(MessageBox::shownBoxes().size(), 1);
        EXPECT_TRUE(MessageBox::shownBoxes().front().text.contains(u"元のファイルはそのまま"_s));
        EXPECT_TRUE(MessageBox::shownBoxes().front().detail.contains(u"12.ic.hy3"_s));
        EXPECT_TRUE(editor->isWindowModified());
        EXPECT_TRUE(savedRoute.isEmpty());
        // Once the disk takes it, both go together.
        fault.reset();
        // The removal is still in the editor after the failed save, so saving again without a new
        // edit is enough. Ticket 2 left with its stop, which turns 駅前 from 200,180,150 into
        // 200,150.
        save();
        EXPECT_EQ(editor->grid(Kind::Cash)->stopCount(), 3);
        EXPECT_EQ(readAll(pathOf(Kind::Ic)),
            toolBytes("車庫前,1,0\n駅前,2,198,147\n終点,3,0,0,147\n", Kind::Ic));
        EXPECT_EQ(readAll(cashPath), toolBytes("車庫前,1,0\n駅前,2,200,150\n終点,3,0,0,150\n"));
        // Puts the four-stop tables back, so that the second step starts from the same files as
        // the first.
        put(Kind::Cash, cash);
        put(Kind::Ic, ic);
        savedRoute.clear();
        editor.reset();
    }
}

} // namespace
