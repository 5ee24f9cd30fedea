#include "BoardMenu.h"
#include "Hy3Bytes.h"
#include "PanelKeypad.h"
#include "TestSeams.h"

#include "app/KirevoApp.h"
#include "app/mdlIniIo.h"
#include "board/BoardModelDialog.h"
#include "board/BoardModelSettings.h"
#include "board/BoardView.h"
#include "board/ChimeiCtl_B.h"
#include "board/DigitSettingsDialog.h"
#include "board/Form1.h"
#include "board/M_Degit.h"
#include "board/SeirikenLabels.h"
#include "dialogs/MessageBox.h"
#include "faredata/DataIo.h"
#include "faredata/RouteListModel.h"
#include "faredata/RouteListScanner.h"
#include "faredata/RouteListWindow.h"
#include "options/OptionCheck.h"
#include "options/frmOption.h"
#include "panel/BoardModelControl.h"
#include "panel/LongRouteNotice.h"
#include "panel/frmCtl.h"
#include "platform/Cp932.h"
#include "settings/SettingsLocation.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using Id = BoardModel::Id;

namespace {

// Every fare fits the three-digit boxes, so that only a route's length is
// ever told here, unless a test says otherwise; within a stop, and for a
// ticket from stop to stop, no two fares are the same (151 and 999 share
// no factor).
int fareOf(int stop, int ticket)
{
    return 1 + (151 * stop + ticket) % 999;
}

// A route of `stops` stops, ticket number n at stop n, whose fare for
// ticket k at stop n is fare(n, k); tickets past the route have no fare.
QByteArray longRoute(int stops, const std::function<int(int, int)> &fare = fareOf)
{
    QByteArray out = Hy3Bytes::le16(stops);
    for (int n = 1; n <= stops; ++n) {
        QByteArray rec = Hy3Bytes::record(Cp932::encode(u"停留所%1"_s.arg(n)), n, {});
        const qsizetype fares = rec.size() - 300;
        for (int k = 1; k <= stops; ++k)
            rec.replace(fares + 2 * (k - 1), 2, Hy3Bytes::le16(fare(n, k)));
        out += rec;
    }
    return out;
}

// The same route with fares above 999 yen from ticket 2: 1640 yen at stop 6
// the highest, 1200 yen at every later stop.
QByteArray routeWithHighFares(int stops)
{
    return longRoute(stops, [](int n, int k) {
        if (k == 2 && n == 6)
            return 1640;
        if (k == 2 && n > 6)
            return 1200;
        return k < n ? fareOf(n, k) : 0;
    });
}

} // namespace

class BoardModelsTest : public SeamedTest
{
protected:
    static int fare(int stop, int ticket) { return fareOf(stop, ticket); }

    void SetUp() override
    {
        SeamedTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        for (int stops : {20, 60, 150})
            write(u"%1.hy3"_s.arg(stops), longRoute(stops));
        // Routes 7, 8, 70 and 80 have as many stops and with fares above 999 yen.
        for (int stops : {7, 8, 70, 80})
            write(u"%1.hy3"_s.arg(stops), routeWithHighFares(stops));
        startApp();
    }

    void write(const QString &name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    void startApp()
    {
        app = std::make_unique<KirevoApp>();
        app->setExitHandler([] {});
        app->start();
        app->options().Text2[0]->setText(dir.path());
        board().pages().setClock([this] { return now; });
    }

    Form1 &board() { return app->board(); }

    // A key on the panel, the window the driver works in. The test platform
    // hands the focus to each window shown, which a desktop does not do
    // for the notice; the panel takes it back first.
    void pressOnPanel(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QCoreApplication::processEvents();
        panel().activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == &panel(); }));
        QTest::keyClick(&panel(), key, modifiers);
    }
    frmCtl &panel() { return app->panel(); }
    BoardModelControl &models() { return panel().boardModels(); }

    static void click(QAbstractButton *button) { PanelKeypad::click(button); }

    void setRoute(int route, int section)
    {
        PanelKeypad::setRoute(panel(), route, section);
        ASSERT_TRUE(MessageBox::shownBoxes().isEmpty());
    }

    // The entry of the board's right-button menu by its name, as a user picks it.
    QAction *entry(const QString &name) { return boardMenuEntry(board(), name); }
    void chooseModel(Id id) { entry(u"actModel_"_s + BoardModel::of(id).key())->trigger(); }

    // What the turner's timer does when the clock reaches `ms` from now.
    void wait(qint64 ms)
    {
        now += ms;
        board().pages().advance();
    }

    // Data forward until `stop` is in force, as the driver presses it.
    void stepTo(int stop)
    {
        while (app->dataIo().CurStopIndex + 1 < stop)
            click(panel().Command2[1]);
    }

    int value(int box) { return board().Degit(box)->Value().toInt(); }
    QString label(int box) { return board().lblSeiriNum(box)->text(); }
    static QString fullWidth(int n) { return SeirikenLabels::numberText(n, false); }

    // Box b shows the fare of ticket first - 1 + b at `stop`, its label that number.
    void expectPage(int stop, int first, int boxes, int highest)
    {
        for (int b = 1; b <= boxes; ++b) {
            const int ticket = first - 1 + b;
            EXPECT_EQ(value(b), ticket <= highest ? fare(stop, ticket) : 0) << "box " << b;
            EXPECT_EQ(label(b), fullWidth(ticket)) << "box " << b;
        }
    }

    QTemporaryDir dir;
    qint64 now = 0;
    std::unique_ptr<KirevoApp> app;
};

TEST_F(BoardModelsTest, EveryModelShowsALongRoutesFaresInTheRightBoxes)
{
    struct
    {
        Id id;
        int route;
    } const cases[] = {
        {Id::Led40, 60},
        {Id::Led60, 60},
        {Id::Led80, 60},
        {Id::Led100, 150},
        {Id::Led150, 150},
        {Id::Led150, 60},
        {Id::Standard32, 60},
    };
    for (const auto &c : cases) {
        const BoardModel m = BoardModel::of(c.id);
        SCOPED_TRACE(m.name().toStdString() + " / " + std::to_string(c.route));
        chooseModel(c.id);
        ASSERT_EQ(board().boxCount(), m.boxCount());
        EXPECT_EQ(board().size(), m.boardSize());
        setRoute(c.route, 1);
        click(panel().Command2[1]); // data forward: stop 2
        const int shown = std::min(m.boxCount(), c.route);
        expectPage(2, 1, shown, c.route);
        for (int b = 1; b <= m.boxCount(); ++b) {
            EXPECT_EQ(board().Degit(b)->geometry(), m.fareBoxRect(b)) << b;
            EXPECT_EQ(board().lblSeiriNum(b)->geometry().topLeft().x(), m.labelRect(b).x()) << b;
            EXPECT_FALSE(board().Degit(b)->isHidden()) << b;
        }
        // Every box says which ticket it is for and what it shows.
        const M_Degit *twelve = board().Degit(12);
        EXPECT_EQ(twelve->accessibleName(), u"整理券 12 の運賃"_s);
        const auto readOut = [](M_Degit *box) {
            return QAccessible::queryAccessibleInterface(box)->text(QAccessible::Value);
        };
        EXPECT_EQ(readOut(board().Degit(12)), QString::number(fare(2, 12)));
        EXPECT_EQ(board().lblSeiriNum(12)->accessibleName(), u"整理券番号 12"_s);
        if (c.route < m.boxCount()) {
            EXPECT_EQ(readOut(board().Degit(m.boxCount())), u"消灯"_s);
        }
        EXPECT_TRUE(board().pageMark()->isHidden());
    }
}

TEST_F(BoardModelsTest, PagesTurnOnTheTestClockAndARefreshShowsOnThePageInFront)
{
    models().setPagesEnabled(true);
    setRoute(60, 1);
    expectPage(1, 1, 32, 60);
    EXPECT_FALSE(board().pageMark()->isHidden());
    EXPECT_EQ(board().pageMark()->text(), u"1/2"_s);
    // Nobody on board holds a ticket past 32 yet: page 2 stays away.
    wait(60000);
    expectPage(1, 1, 32, 60);
    stepTo(33);
    expectPage(33, 1, 32, 60);

    wait(4999);
    EXPECT_EQ(label(1), fullWidth(1));
    wait(1);
    // Page 2: ticket numbers 33 to 64, the four past the route dark as 0.
    expectPage(33, 33, 32, 60);
    EXPECT_EQ(board().pageMark()->text(), u"2/2"_s);
    EXPECT_EQ(board().Degit(1)->accessibleName(), u"整理券 33 の運賃"_s);

    // A step shows at once on the page in front.
    click(panel().Command2[1]);
    expectPage(34, 33, 32, 60);
    // Late-night fare at the next refresh, on the same page.
    click(panel().Check2);
    click(panel().Command2[1]);
    EXPECT_EQ(value(1), 2 * fare(35, 33));
    click(panel().Check2);

    // A cleared display stays dark while pages would turn; its restore
    // shows the page then in front.
    click(panel().Check1);
    wait(5000);
    EXPECT_EQ(board().Degit(1)->Value().toString(), QString());
    click(panel().Check1);
    expectPage(35, 1, 32, 60);
    EXPECT_EQ(board().pageMark()->text(), u"1/2"_s);
}

TEST_F(BoardModelsTest, ARouteThatFitsOrPagesOffNeverTurn)
{
    models().setPagesEnabled(true);
    setRoute(20, 1);
    wait(60000);
    expectPage(1, 1, 20, 20);
    EXPECT_TRUE(board().pageMark()->isHidden());

    // With pages off the standard board is the board it always was.
    models().setPagesEnabled(false);
    setRoute(60, 5);
    wait(60000);
    for (int b = 1; b <= 32; ++b) {
        EXPECT_EQ(value(b), b < 5 ? 0 : fare(5, b)) << b;
        EXPECT_EQ(label(b), fullWidth(b)) << b;
    }
    EXPECT_TRUE(board().pageMark()->isHidden());
}

TEST_F(BoardModelsTest, ARouteBoardedPastTheBoardShowsItsOwnPageAtOnce)
{
    // The new user's route of the issue: 60 stops, started at section 40.
    models().setPagesEnabled(true);
    setRoute(60, 40);
    EXPECT_EQ(board().pageMark()->text(), u"2/2"_s);
    for (int b = 1; b <= 7; ++b)
        EXPECT_EQ(value(b), 0) << b; // tickets 33 to 39: below the section
    EXPECT_EQ(value(8), fare(40, 40));
    EXPECT_EQ(label(8), fullWidth(40));
    wait(30000);
    EXPECT_EQ(value(8), fare(40, 40)); // nothing else to turn to
}

TEST_F(BoardModelsTest, AChangeOfModelAppliesAtOnceAndKeepsRouteAndStop)
{
    setRoute(60, 1);
    click(panel().Command2[1]);
    click(panel().Command2[1]);
    const QString stopName = board().ChimeiCtl()->shownName();
    chooseModel(Id::Led60);
    EXPECT_EQ(board().boxCount(), 60);
    EXPECT_EQ(app->dataIo().CurStopIndex, 2);
    expectPage(3, 1, 60, 60);
    EXPECT_EQ(board().ChimeiCtl()->shownName(), stopName);
    EXPECT_EQ(board().picture().size(), board().size());
    // Back to the standard board: its boxes and places as they were.
    chooseModel(Id::Standard32);
    EXPECT_EQ(board().boxCount(), 32);
    EXPECT_EQ(board().size(), QSize(563, 234));
    EXPECT_EQ(board().Degit(32)->geometry(), QRect(487, 182, 51, 26));
    expectPage(3, 1, 32, 60);
}

TEST_F(BoardModelsTest, TheChoiceIsKeptInTheUsersConfigurationNotInTheSettingsFile)
{
    app->ini().SaveIni(*app);
    QFile in4(SettingsLocation::current().write);
    ASSERT_TRUE(in4.open(QIODevice::ReadOnly));
    const QByteArray before = in4.readAll();
    in4.close();

    chooseModel(Id::Led100);
    entry(u"actPages"_s)->trigger();
    models().setPageSeconds(8);
    app->ini().SaveIni(*app);
    ASSERT_TRUE(in4.open(QIODevice::ReadOnly));
    EXPECT_EQ(in4.readAll(), before);
    in4.close();

    // The next run starts as this one was left, boxes beyond 32 with the
    // rules the settings file gives boxes 1 to 32.
    app.reset();
    startApp();
    EXPECT_EQ(board().model().id(), Id::Led100);
    EXPECT_EQ(board().boxCount(), 100);
    EXPECT_TRUE(models().settings().pages);
    EXPECT_TRUE(entry(u"actPages"_s)->isChecked());
    EXPECT_TRUE(entry(u"actModel_led100"_s)->isChecked());
    EXPECT_EQ(board().pages().intervalMs(), 8000);
    EXPECT_EQ(board().lblSeiriNum(100)->text(), fullWidth(100));

    // A route on the board the run started with shows its fares and its stop.
    setRoute(60, 1);
    click(panel().Command2[1]);
    expectPage(2, 1, 60, 60);
    for (int b : {1, 33, 60, 100}) {
        EXPECT_TRUE(board().Degit(b)->isVisible()) << b;
        EXPECT_EQ(board().Degit(b)->geometry(), board().model().fareBoxRect(b)) << b;
    }
    EXPECT_TRUE(board().ChimeiCtl()->isVisible());
}

TEST_F(BoardModelsTest, TheKeysAndTheDialogChooseAsTheMenuDoes)
{
    frmCtl &p = panel();
    p.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p));
    // Ctrl+P from the panel turns pages on and off.
    QTest::keyClick(&p, Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(models().settings().pages);
    QTest::keyClick(&p, Qt::Key_P, Qt::ControlModifier);
    EXPECT_FALSE(models().settings().pages);

    setRoute(60, 1);
    // Ctrl+M opens the dialog; the keyboard picks a model and confirms.
    QTest::keyClick(&p, Qt::Key_M, Qt::ControlModifier);
    BoardModelDialog *dialog = models().dialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal()); // the panel goes on working meanwhile
    EXPECT_EQ(dialog->cmbModel->currentText(), u"32コマ（標準）"_s);
    EXPECT_FALSE(dialog->spnSeconds->isEnabled());
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    dialog->cmbModel->setFocus();
    QTest::keyClicks(dialog->cmbModel, u"8"_s);
    ASSERT_EQ(dialog->cmbModel->currentText(), u"80コマ"_s);
    QTest::keyClick(dialog->chkPages, Qt::Key_Space);
    EXPECT_TRUE(dialog->spnSeconds->isEnabled());
    dialog->spnSeconds->selectAll();
    QTest::keyClicks(dialog->spnSeconds, u"3"_s);
    QTest::keyClick(dialog->spnSeconds, Qt::Key_Return);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(board().boxCount(), 80);
    EXPECT_EQ(models().settings().pageSeconds, 3);
    EXPECT_TRUE(models().settings().pages);
    expectPage(1, 1, 60, 60); // 60 tickets on 80 boxes: one page, no mark
    EXPECT_TRUE(board().pageMark()->isHidden());

    // Assistive technology presses the menu's entries as a click does.
    QAction *pages = entry(u"actPages"_s);
    pages->trigger();
    EXPECT_FALSE(models().settings().pages);
}

TEST_F(BoardModelsTest, TheFareRulesAreCheckedInTheDialogAndKeptInTheUsersConfiguration)
{
    EXPECT_EQ(models().settings().fareRules, FareKinds::Rules {});
    frmCtl &p = panel();
    p.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p));
    QTest::keyClick(&p, Qt::Key_M, Qt::ControlModifier);
    BoardModelDialog *dialog = models().dialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    EXPECT_FALSE(dialog->chkChildRule->isChecked());
    EXPECT_FALSE(dialog->chkIcRule->isChecked());
    // The child rule by the keyboard, the IC rule by the mouse.
    dialog->chkChildRule->setFocus();
    QTest::keyClick(dialog->chkChildRule, Qt::Key_Space);
    EXPECT_TRUE(dialog->chkChildRule->isChecked());
    QTest::mouseClick(dialog->chkIcRule, Qt::LeftButton, {},
        QPoint(6, dialog->chkIcRule->height() / 2));
    EXPECT_TRUE(dialog->chkIcRule->isChecked());
    QTest::mouseClick(dialog->chkIcRule, Qt::LeftButton, {},
        QPoint(6, dialog->chkIcRule->height() / 2));
    dialog->ok->click();
    EXPECT_EQ(models().settings().fareRules, (FareKinds::Rules {true, false}));
    EXPECT_EQ(BoardModelSettings::loadFareRules(), (FareKinds::Rules {true, false}));

    // The next run offers what this one kept.
    app.reset();
    startApp();
    EXPECT_EQ(models().settings().fareRules, (FareKinds::Rules {true, false}));
    models().openDialog();
    EXPECT_TRUE(models().dialog()->chkChildRule->isChecked());
    EXPECT_FALSE(models().dialog()->chkIcRule->isChecked());
}

TEST_F(BoardModelsTest, ARouteTooLongForTheBoardIsToldOnceWithoutStoppingThePanel)
{
    setRoute(20, 1);
    EXPECT_EQ(models().notice(), nullptr); // it fits

    setRoute(60, 1);
    LongRouteNotice *notice = models().notice();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_FALSE(notice->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(MessageBox::shownBoxes().isEmpty());
    EXPECT_TRUE(notice->text().contains(u"60 番"_s));
    EXPECT_TRUE(notice->text().contains(u"「32コマ（標準）」"_s));
    EXPECT_TRUE(notice->text().contains(u"「60コマ」"_s));
    EXPECT_TRUE(notice->text().contains(u"「ページ切り替え」"_s));
    EXPECT_EQ(notice->cmdModel->text(), u"表示器を「60コマ」にする(&M)"_s);

    // The panel goes on while the notice stands.
    click(panel().Command2[1]);
    EXPECT_EQ(app->dataIo().CurStopIndex, 1);
    EXPECT_EQ(value(5), fare(2, 5));

    // The same route again is not told again.
    click(notice->cmdClose);
    EXPECT_FALSE(notice->isVisible());
    setRoute(60, 1);
    EXPECT_FALSE(notice->isVisible());

    // Another route is; its button turns pages on at once.
    setRoute(150, 1);
    ASSERT_TRUE(notice->isVisible());
    EXPECT_TRUE(notice->text().contains(u"「150コマ」"_s));
    click(notice->cmdPages);
    EXPECT_FALSE(notice->isVisible());
    EXPECT_TRUE(models().settings().pages);
    EXPECT_EQ(board().pageMark()->text(), u"1/5"_s);
}

TEST_F(BoardModelsTest, TheNoticesModelButtonShowsTheRouteWhole)
{
    setRoute(60, 1);
    ASSERT_NE(models().notice(), nullptr);
    click(models().notice()->cmdModel);
    EXPECT_EQ(board().model().id(), Id::Led60);
    expectPage(1, 1, 60, 60);
    // With the route whole on the board, a new route that fits is not told.
    models().notice()->hide();
    setRoute(20, 1);
    EXPECT_FALSE(models().notice()->isVisible());
}

// What the route's high-fare routes' notice says, route by route.
QString highFaresText(int route, int count)
{
    return u"系統 %1 には 999 円を超える運賃が %2 区間あり、3 けたの運賃表示には下 3 "
           u"けたしか出ません"
           u"（いちばん高い 停留所2 → 停留所6 の 1640 円は「640」）。"
           u"運賃を 4 けたにすると全部出ます。"_s.arg(route)
               .arg(count);
}

TEST_F(BoardModelsTest, FaresTheBoxesCannotShowWholeAreToldBesideTheBoardWithoutStoppingThePanel)
{
    // Every fare fits, also doubled at night past 999 yen: the file's
    // fares are what is told, not a choice of the moment.
    click(panel().Check2);
    ASSERT_TRUE(panel().Check2->isChecked());
    setRoute(20, 1);
    EXPECT_EQ(models().notice(), nullptr);

    setRoute(7, 1);
    LongRouteNotice *notice = models().notice();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_FALSE(notice->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(MessageBox::shownBoxes().isEmpty());
    EXPECT_EQ(notice->text(), highFaresText(7, 2));
    EXPECT_EQ(notice->accessibleDescription(), notice->text());
    // Nothing to choose for fares: no model, no pages, and their keys do nothing.
    EXPECT_FALSE(notice->cmdModel->isVisible());
    EXPECT_FALSE(notice->cmdPages->isVisible());
    EXPECT_TRUE(notice->cmdClose->isVisible());
    pressOnPanel(Qt::Key_P, Qt::AltModifier);
    EXPECT_FALSE(models().settings().pages);
    EXPECT_TRUE(notice->isVisible());
    // Beside the board and the panel, not over them.
    EXPECT_FALSE(notice->frameGeometry().intersects(board().frameGeometry()));
    EXPECT_FALSE(notice->frameGeometry().intersects(panel().frameGeometry()));

    // The panel goes on, and the box shows what the notice says it shows.
    click(panel().Check2);
    stepTo(6);
    EXPECT_EQ(value(2), 1640);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(board().Degit(2))->text(QAccessible::Value),
        u"640"_s);

    // Told once for a route.
    click(notice->cmdClose);
    EXPECT_FALSE(notice->isVisible());
    setRoute(7, 1);
    EXPECT_FALSE(notice->isVisible());
    setRoute(20, 1);
    EXPECT_FALSE(notice->isVisible());
}

TEST_F(BoardModelsTest, ARouteFromTheListIsToldItsFaresAsFromTheKeypad)
{
    pressOnPanel(Qt::Key_F2);
    ASSERT_TRUE(app->hasRouteList());
    RouteListWindow &list = app->routeList();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list.scanner().isScanning(); }, 5000));
    auto *table = list.findChild<QTableView *>(u"routes"_s);
    ASSERT_NE(table, nullptr);
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Home, Qt::ControlModifier);
    while (list.model().entry(table->currentIndex().row()).route != u"8"_s) {
        const int row = table->currentIndex().row();
        QTest::keyClick(table, Qt::Key_Down);
        ASSERT_NE(table->currentIndex().row(), row) << "no route 8 in the list";
    }
    click(list.findChild<QPushButton *>(u"setRoute"_s));
    ASSERT_EQ(app->dataIo().RouteNoText, u"8"_s);
    ASSERT_NE(models().notice(), nullptr);
    EXPECT_TRUE(models().notice()->isVisible());
    EXPECT_EQ(models().notice()->text(), highFaresText(8, 3));
}

TEST_F(BoardModelsTest, ALongRouteWithHighFaresIsToldBothInOneNotice)
{
    setRoute(70, 1);
    LongRouteNotice *notice = models().notice();
    ASSERT_NE(notice, nullptr);
    ASSERT_TRUE(notice->isVisible());
    const QStringList parts = notice->text().split(u'\n');
    ASSERT_EQ(parts.size(), 2);
    EXPECT_TRUE(parts[0].contains(u"70 番"_s));
    EXPECT_TRUE(parts[0].contains(u"「ページ切り替え」"_s));
    EXPECT_EQ(parts[1], highFaresText(70, 65));
    EXPECT_TRUE(notice->cmdModel->isVisible());
    EXPECT_TRUE(notice->cmdPages->isVisible());
    // The pages' key answers as its button does.
    pressOnPanel(Qt::Key_P, Qt::AltModifier);
    EXPECT_TRUE(models().settings().pages);
    EXPECT_FALSE(notice->isVisible());

    // With pages on, a long route is not told its length, still its fares.
    setRoute(80, 1);
    ASSERT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), highFaresText(80, 75));
    EXPECT_FALSE(notice->cmdPages->isVisible());
}

TEST_F(BoardModelsTest, TheLargeViewShowsTheModelInForceAndOffersTheChoice)
{
    board().openBoardView();
    BoardView *view = board().boardView();
    ASSERT_NE(view, nullptr);
    const QMenu *menu = view->findChild<QMenu *>(u"BoardViewMenu"_s);
    ASSERT_NE(menu, nullptr);
    QStringList names;
    for (const QAction *a : menu->actions())
        names.append(a->objectName());
    EXPECT_TRUE(names.contains(u"actBoardModels"_s));
    EXPECT_TRUE(names.contains(u"actPages"_s));
    EXPECT_TRUE(names.contains(u"actBoardModelDialog"_s));

    chooseModel(Id::Led150);
    QTRY_COMPARE(view->picture().size(), board().size());
    EXPECT_EQ(view->size(), board().size() * view->factor());
    view->close();
}

TEST_F(BoardModelsTest, ADoubleClickedBoxGivesItsRulesToEveryBoxOfTheModel)
{
    chooseModel(Id::Led40);
    setCall_dlg100Handler([](QWidget *, qint16, qint16 &zero, qint16 &shift, qint16 &fill) {
        zero = 1;
        shift = 1;
        fill = 2;
        return 1;
    });
    QTest::mouseDClick(board().Degit(3), Qt::LeftButton);
    for (int b = 1; b <= 40; ++b) {
        EXPECT_EQ(board().Degit(b)->ZeroMode(), 1) << b;
        EXPECT_EQ(board().Degit(b)->FillZero(), 2) << b;
    }
    // The settings file keeps 32; a larger board repeats them.
    app->ini().SaveIni(*app);
    app.reset();
    startApp();
    EXPECT_EQ(board().Degit(40)->ZeroMode(), 1);
    EXPECT_EQ(board().Degit(40)->Shift(), 1);
}

TEST_F(BoardModelsTest, BoxesBelowTheSectionStayDarkWhenTheirPageComesRound)
{
    models().setPagesEnabled(true);
    setRoute(60, 5);
    stepTo(33);
    wait(5000);
    EXPECT_EQ(value(1), fare(33, 33));
    wait(5000);
    // Back on page 1 the first four boxes show no fare, not page 2's.
    for (int b = 1; b <= 4; ++b)
        EXPECT_EQ(value(b), 0) << b;
    EXPECT_EQ(value(5), fare(33, 5));
}
