#include "GtfsFixture.h"
#include "Hy3Bytes.h"
#include "PanelKeypad.h"
#include "TestSeams.h"

#include "app/KirevoApp.h"
#include "board/ChimeiCtl_B.h"
#include "board/Form1.h"
#include "board/M_Degit.h"
#include "dialogs/MessageBox.h"
#include "editor/FareEditor.h"
#include "faredata/DataIo.h"
#include "faredata/FareFile.h"
#include "faredata/RouteListModel.h"
#include "faredata/RouteListWindow.h"
#include "gtfs/GtfsImportDialog.h"
#include "options/frmOption.h"
#include "panel/frmCtl.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

class FareEditorHooksTest : public SeamedTest
{
protected:
    void SetUp() override
    {
        SeamedTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath(u"fares"_s));
        ASSERT_TRUE(QDir(dir.path()).mkpath(u"tapes"_s));
        // At stop n the fare from ticket k is 100 n + k.
        write(u"8.hy3"_s, Hy3Bytes::numberedRoute(4));
        write(u"9.hy3"_s, Hy3Bytes::numberedRoute(3));
        app = std::make_unique<KirevoApp>();
        app->setExitHandler([] {});
        app->start();
        app->options().Text2[0]->setText(fares());
        app->options().Text2[1]->setText(dir.filePath(u"tapes"_s));
    }

    void TearDown() override
    {
        app.reset();
        SeamedTest::TearDown();
    }

    QString fares() const { return dir.filePath(u"fares"_s); }

    void write(const QString &name, const QByteArray &bytes)
    {
        QFile f(QDir(fares()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    Form1 &board() { return app->board(); }
    frmCtl &panel() { return app->panel(); }

    // Route 8 from its first section on the keypad, then `steps` stops on.
    void setRouteAt(int steps)
    {
        PanelKeypad::setRoute(panel(), 8, 1);
        ASSERT_TRUE(MessageBox::shownBoxes().isEmpty());
        for (int i = 0; i < steps; ++i)
            PanelKeypad::click(panel().Command2[1]);
    }

    // The fare a box shows, or -1 while it is dark.
    int shown(int box)
    {
        const QVariant number = board().Degit(box)->accessibleNumber();
        return number.isValid() ? number.toInt() : -1;
    }

    // Chooses "運賃を編集…" in the menu the board's right button opens.
    void editorFromBoardMenu()
    {
        bool offered = false;
        QTimer::singleShot(0, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction *a : menu->actions()) {
                if (a->text() == u"運賃を編集…"_s) {
                    offered = true;
                    menu->setActiveAction(a);
                }
            }
            QTest::keyClick(menu, offered ? Qt::Key_Return : Qt::Key_Escape);
        });
        M_Degit *box = board().Degit(2);
        const QPoint at(5, 5);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, box->mapToGlobal(at));
        QCoreApplication::sendEvent(box, &event);
        ASSERT_TRUE(QTest::qWaitFor([&] { return offered; }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return editorShown(); }));
    }

    bool editorShown() const { return app->fareEditor() && app->fareEditor()->isVisible(); }

    FareEditor &editor()
    {
        FareEditor *e = app->fareEditor();
        // Thrown, so that the test stops with a failure and not a crash.
        if (!e)
            throw std::runtime_error("the fare editor was never opened");
        e->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(e));
        return *e;
    }

    // Types `text` into the cell of stop `row` (0-based) and ticket `ticket`.
    void typeFare(int row, int ticket, const QString &text)
    {
        QTableView *view = editor().view();
        const QModelIndex index = view->model()->index(row, FareGrid::FirstFareColumn + ticket - 1);
        view->scrollTo(index);
        QTest::mouseClick(
            view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
        QTest::keyClick(view, Qt::Key_F2);
        auto *cell = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(cell, nullptr);
        cell->selectAll();
        QTest::keyClicks(cell, text);
        QTest::keyClick(cell, Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    // The stop `row` made current in the grid, then a key of the editor.
    void keyOnStop(int row, Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        QTableView *view = editor().view();
        const QModelIndex index = view->model()->index(row, FareGrid::NameColumn);
        QTest::mouseClick(
            view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
        QTest::keyClick(view, key, modifiers);
    }

    void save()
    {
        QTest::keySequence(&editor(), QKeySequence::Save);
        QCoreApplication::processEvents();
        ASSERT_FALSE(editor().isWindowModified());
    }

    QTemporaryDir dir;
    std::unique_ptr<KirevoApp> app;
};

} // namespace

TEST_F(FareEditorHooksTest, ASavedFareOfTheRouteInForceShowsOnTheBoardAtOnce)
{
    setRouteAt(1);
    ASSERT_EQ(shown(1), 201);
    const QString stopName = board().ChimeiCtl()->shownName();
    sleeps.clear();

    ASSERT_NO_FATAL_FAILURE(editorFromBoardMenu());
    EXPECT_EQ(editor().route(), u"8"_s);
    typeFare(1, 1, u"170"_s);
    // Not before it is saved.
    EXPECT_EQ(shown(1), 201);
    save();

    EXPECT_EQ(shown(1), 170);
    EXPECT_EQ(shown(2), 202);
    EXPECT_EQ(app->dataIo().CurStopIndex, 1);
    EXPECT_EQ(board().ChimeiCtl()->shownName(), stopName);
    // No new route setting: no lamp test, no box.
    EXPECT_FALSE(sleeps.contains(3000));
    EXPECT_TRUE(MessageBox::shownBoxes().isEmpty());
    // The next stop comes from the saved table too.
    typeFare(2, 1, u"190"_s);
    save();
    PanelKeypad::click(panel().Command2[1]);
    EXPECT_EQ(shown(1), 190);
}

TEST_F(FareEditorHooksTest, ASavedTableOfAnotherRouteOrWhileClearedLeavesTheBoardAlone)
{
    struct Case
    {
        const char *name;
        QString route;
        bool cleared;
    };
    const Case cases[] = {
        {"another route", u"9"_s, false},
        {"display cleared", u"8"_s, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setRouteAt(1);
        if (c.cleared) {
            PanelKeypad::click(panel().Check1);
            ASSERT_TRUE(panel().Check1->isChecked());
        }
        sleeps.clear();
        app->openFareEditor(c.route);
        ASSERT_TRUE(editorShown());
        ASSERT_EQ(editor().route(), c.route);
        typeFare(1, 1, u"170"_s);
        save();

        EXPECT_FALSE(sleeps.contains(3000));
        EXPECT_EQ(app->dataIo().CurStopIndex, 1);
        if (c.cleared) {
            // Still dark, with no name; the restore shows the saved fare.
            EXPECT_EQ(shown(1), -1);
            EXPECT_TRUE(board().ChimeiCtl()->shownName().isEmpty());
            PanelKeypad::click(panel().Check1);
            EXPECT_EQ(shown(1), 170);
        } else {
            EXPECT_EQ(shown(1), 201);
        }
        app->fareEditor()->close();
        EXPECT_TRUE(MessageBox::shownBoxes().isEmpty());
    }
}

TEST_F(FareEditorHooksTest, StopsInsertedOrRemovedUnderTheBusLeaveItAtItsStop)
{
    struct Case
    {
        const char *name;
        int steps; // the stop in force, from the first
        int row; // the stop the editor works on
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int stops; // in the saved table
        int stopInForce; // CurStopIndex after the save
        QString stopName;
        int box; // a box and the fare it then shows
        int fare;
    };
    const Case cases[] = {
        // The last stop goes while the bus is there: it stands at the new last.
        {"last removed", 3, 3, Qt::Key_Delete, Qt::ControlModifier, 3, 2, u"停留所3"_s, 1, 301},
        // A stop before the bus goes: the bus stays at its stop, one row up,
        // where ticket 1 is now the one issued at stop 2.
        {"earlier removed", 1, 0, Qt::Key_Delete, Qt::ControlModifier, 3, 0, u"停留所2"_s, 1, 202},
        // A stop before the bus is added: the bus stays at its stop, one row
        // down, where the old ticket 1 is now ticket 2.
        {"earlier inserted", 1, 0, Qt::Key_I, Qt::ControlModifier, 5, 2, u"停留所2"_s, 2, 201},
        // A stop after the bus is added: the bus and its fares stay.
        {"later inserted", 1, 2, Qt::Key_I, Qt::ControlModifier, 5, 1, u"停留所2"_s, 1, 201},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        write(u"8.hy3"_s, Hy3Bytes::numberedRoute(4));
        setRouteAt(c.steps);
        sleeps.clear();
        app->openFareEditor();
        ASSERT_TRUE(editorShown());
        keyOnStop(c.row, c.key, c.modifiers);
        save();

        const DataIo &data = app->dataIo();
        EXPECT_EQ(data.StopCount, c.stops);
        EXPECT_EQ(data.CurStopIndex, c.stopInForce);
        EXPECT_EQ(board().ChimeiCtl()->shownName(), c.stopName);
        EXPECT_EQ(shown(c.box), c.fare);
        EXPECT_FALSE(sleeps.contains(3000));
        // Both ends of the new table are reached by stepping, and no further.
        for (int i = 0; i < 6; ++i)
            PanelKeypad::click(panel().Command2[1]);
        EXPECT_EQ(data.CurStopIndex, c.stops - 1);
        for (int i = 0; i < 8; ++i)
            PanelKeypad::click(panel().Command2[0]);
        EXPECT_EQ(data.CurStopIndex, 0);
        app->fareEditor()->close();
        EXPECT_TRUE(MessageBox::shownBoxes().isEmpty());
    }
}

TEST_F(FareEditorHooksTest, CtrlEOnThePanelOpensTheRouteInForceOrSaysThereIsNone)
{
    panel().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel()));
    QTest::keyClick(&panel(), Qt::Key_E, Qt::ControlModifier);
    QCoreApplication::processEvents();
    ASSERT_EQ(MessageBox::shownBoxes().size(), 1);
    EXPECT_EQ(MessageBox::shownBoxes().front().text,
        u"系統が設定されていません。路線一覧で系統を選んでから開いてください。"_s);
    EXPECT_FALSE(editorShown());
    MessageBox::clearTestState();

    // Route 9 stands in the file list before 8; the one set is the one opened.
    PanelKeypad::setRoute(panel(), 8, 2);
    ASSERT_TRUE(MessageBox::shownBoxes().isEmpty());
    panel().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel()));
    QTest::keyClick(&panel(), Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editorShown(); }));
    EXPECT_EQ(editor().route(), u"8"_s);
    EXPECT_EQ(QDir::cleanPath(editor().path()), QDir(fares()).filePath(u"8.hy3"_s));
    EXPECT_EQ(editor().grid().stopCount(), 4);
    EXPECT_TRUE(MessageBox::shownBoxes().isEmpty());
}

TEST_F(FareEditorHooksTest, TheRouteListsButtonOpensTheChosenRoute)
{
    setRouteAt(0); // 8 in force; 9 is chosen in the list
    app->openRouteList();
    RouteListWindow &list = app->routeList();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.model().rowCount() == 2; }, 5000));
    auto *table = list.findChild<QTableView *>(u"routes"_s);
    auto *button = list.findChild<QPushButton *>(u"editFares"_s);
    ASSERT_NE(table, nullptr);
    ASSERT_NE(button, nullptr);
    int row = -1;
    for (int r = 0; r < list.model().rowCount(); ++r) {
        if (list.model().entry(r).route == u"9"_s)
            row = r;
    }
    ASSERT_GE(row, 0);
    const QModelIndex index = table->model()->index(row, 0);
    QTest::mouseClick(
        table->viewport(), Qt::LeftButton, Qt::NoModifier, table->visualRect(index).center());
    ASSERT_TRUE(button->isEnabled());
    EXPECT_EQ(button->text(), u"運賃を編集…"_s);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editorShown(); }));
    EXPECT_EQ(editor().route(), u"9"_s);
    EXPECT_EQ(editor().grid().stopCount(), 3);
}

namespace {

// Route 1 over three stops; the feed has fares from the first stop only, so
// the ride from the second stop to the third has none.
GtfsFixture::Tables feedWithAFareMissing()
{
    GtfsFixture::Tables feed = GtfsFixture::lineFeed(3);
    feed[u"fare_attributes.txt"_s]
        = GtfsFixture::table({"fare_id,price,currency_type", "f180,180,JPY", "f250,250,JPY"});
    feed[u"fare_rules.txt"_s]
        = GtfsFixture::table({"fare_id,origin_id,destination_id", "f180,Z1,Z2", "f250,Z1,Z3"});
    return feed;
}

bool writeFolder(const QString &path, const GtfsFixture::Tables &tables)
{
    if (!QDir().mkpath(path))
        return false;
    for (const auto &[name, bytes] : tables) {
        QFile f(QDir(path).filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

} // namespace

TEST_F(FareEditorHooksTest, TheImportsOfferOpensTheEditorOnTheFirstMissingFare)
{
    const QString feed = dir.filePath(u"feed"_s);
    ASSERT_TRUE(writeFolder(feed, feedWithAFareMissing()));
    app->openGtfsImport();
    GtfsImportDialog *dialog = app->gtfsImport();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QTest::keyClicks(dialog->feedPath, feed);
    QTest::mouseClick(dialog->readFeed, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isReading(); }, 30000));

    const struct
    {
        const char *name;
        MessageBox::Button answer;
        int number;
    } cases[] = {{"no", MessageBox::No, 21}, {"yes", MessageBox::Yes, 22}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MessageBox::clearTestState();
        dialog->routeNumber->setFocus();
        QTest::keyClick(dialog->routeNumber, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dialog->routeNumber, QString::number(c.number));
        ASSERT_EQ(dialog->routeNumber->value(), c.number);
        MessageBox::queueAnswer(c.answer);
        QTest::mouseClick(dialog->importButton, Qt::LeftButton);
        ASSERT_TRUE(QFile::exists(QDir(fares()).filePath(u"%1.hy3"_s.arg(c.number))));
        ASSERT_EQ(MessageBox::shownBoxes().size(), 1);
        const MessageBox::Shown asked = MessageBox::shownBoxes().front();
        EXPECT_EQ(asked.text, u"運賃のない区間 1 件は 0 円にしました。運賃を編集しますか？"_s);
        EXPECT_EQ(asked.buttons, MessageBox::Yes | MessageBox::No);
        QCoreApplication::processEvents();
        if (c.answer == MessageBox::No) {
            EXPECT_FALSE(editorShown());
            continue;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return editorShown(); }));
        FareEditor &e = editor();
        EXPECT_EQ(e.route(), QString::number(c.number));
        // The third stop's fare from the second stop's ticket.
        const QModelIndex current = e.view()->currentIndex();
        EXPECT_EQ(current.row(), 2);
        EXPECT_EQ(current.column(), FareGrid::FirstFareColumn + 1);
        EXPECT_EQ(e.grid().missingCount(), 1);
    }
}

TEST_F(FareEditorHooksTest, ASavedIcFareShowsOnTheBoardInForceBesideCash)
{
    struct Case
    {
        const char *name;
        bool icFile; // else the IC kind is added in the editor
    };
    for (const Case c : {Case {"IC file", true}, Case {"IC added", false}}) {
        SCOPED_TRACE(c.name);
        QFile::remove(QDir(fares()).filePath(u"8.ic.hy3"_s));
        if (c.icFile)
            write(u"8.ic.hy3"_s, Hy3Bytes::numberedRoute(4));
        setRouteAt(1);
        // "現金・IC" from the board's own menu.
        QAction *cashIc = nullptr;
        for (QAction *a : board().actions()) {
            for (QAction *inner : a->menu() ? a->menu()->actions() : QList<QAction *> {a}) {
                if (inner->objectName() == u"actFares_cash-ic"_s)
                    cashIc = inner;
            }
        }
        ASSERT_NE(cashIc, nullptr);
        EXPECT_EQ(cashIc->text(), u"現金・IC"_s);
        if (!cashIc->isChecked())
            cashIc->trigger();
        // A route without IC fares shows cash alone.
        ASSERT_EQ(board().showsSecondFare(), c.icFile);
        if (c.icFile) {
            ASSERT_EQ(board().Degit(1)->secondValue().toInt(), 201);
        }

        ASSERT_NO_FATAL_FAILURE(editorFromBoardMenu());
        if (!c.icFile)
            editor().findChild<QAction *>(u"actAddKind_ic"_s)->trigger();
        QTabBar *tabs = editor().kindTabs()->tabBar();
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i).startsWith(u"IC"_s))
                QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(i).center());
        }
        ASSERT_EQ(editor().grid().records().size(), 4u);
        ASSERT_NE(editor().grid(FareKinds::Kind::Ic), nullptr);
        ASSERT_EQ(&editor().grid(), editor().grid(FareKinds::Kind::Ic));
        typeFare(1, 1, u"195"_s);
        save();

        EXPECT_EQ(shown(1), 201);
        EXPECT_TRUE(board().showsSecondFare());
        EXPECT_EQ(board().Degit(1)->secondValue().toInt(), 195);
        EXPECT_EQ(board().Degit(2)->secondValue().toInt(), 202);
        EXPECT_TRUE(MessageBox::shownBoxes().isEmpty());
        app->fareEditor()->close();
    }
}
