// The IC and child fares on the running board: which fare stands in which
// row or turn of which box, with the late-night fare, the pages and the
// larger models, chosen through the board's own menu.
#include "BoardMenu.h"
#include "Hy3Bytes.h"
#include "PanelKeypad.h"
#include "TestSeams.h"

#include "app/KirevoApp.h"
#include "board/BoardModel.h"
#include "board/BoardModelDialog.h"
#include "board/BoardModelSettings.h"
#include "board/Form1.h"
#include "board/M_Degit.h"
#include "dialogs/MessageBox.h"
#include "faredata/DataIo.h"
#include "options/frmOption.h"
#include "panel/BoardModelControl.h"
#include "panel/LongRouteNotice.h"
#include "panel/frmCtl.h"
#include "platform/ColorRef.h"
#include "platform/Cp932.h"
#include "platform/SystemClock.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using Id = BoardModel::Id;
using Choice = FareDisplay::Choice;
using Rows = FareDisplay::Rows;
using Kind = FareKinds::Kind;

namespace {

// Within one stop each ticket has its own fare, and each further stop adds 10, so a box left at
// the previous stop or filled from its neighbour reads a wrong number. Stop 20, ticket 12 gives
// 200 + 200 + 12 = 412. The largest fare used, 629 at stop 39 and ticket 39, still fits three
// digits, as does the doubled 840 at stop 20, ticket 20.
int cashOf(int stop, int ticket)
{
    return 200 + 10 * stop + ticket;
}
// Stays 5 yen below cash at the same stop and ticket: 407 beside 412. That equals the cash fare
// five tickets lower, so a check has to compare box by box, not just look for a plausible number.
int icOf(int stop, int ticket)
{
    return cashOf(stop, ticket) - 5;
}
// Rises by 5 a stop where cash rises by 10, so the gap to cash, 100 + 5 × stop, changes with every
// step. Stop 20, ticket 12 gives 212 beside 412 in cash.
int childOf(int stop, int ticket)
{
    return 100 + 5 * stop + ticket;
}

// A route of `stops` stops, ticket number n at stop n; `big` adds 1000 yen
// to every fare, for boxes of four digits.
QByteArray route(int stops, int big = 0)
{
    QByteArray out = Hy3Bytes::le16(stops);
    for (int n = 1; n <= stops; ++n) {
        QByteArray rec = Hy3Bytes::record(Cp932::encode(u"停留所%1"_s.arg(n)), n, {});
        // The last 300 bytes of a record are its fare slots, two bytes each, ticket 1 first.
        // Counting from the end keeps this right whatever precedes the slots; ticket 20 lands at
        // `fares` + 38.
        const qsizetype fares = rec.size() - 300;
        for (int k = 1; k <= stops; ++k)
            rec.replace(fares + 2 * (k - 1), 2, Hy3Bytes::le16(cashOf(n, k) + big));
        out += rec;
    }
    return out;
}

// Builds a kind's fares in memory, laid out as the boxes' lookups expect: stop n at row n − 1,
// ticket k at column k − 1. Tickets above the stop number get a fare too, so no box within the
// route is left without one.
std::vector<FareRow> table(int stops, int (*fare)(int, int))
{
    std::vector<FareRow> rows(static_cast<std::size_t>(stops));
    for (int n = 1; n <= stops; ++n) {
        rows[std::size_t(n - 1)].TicketNo = qint16(n);
        for (int k = 1; k <= stops; ++k)
            rows[std::size_t(n - 1)].Fares[std::size_t(k - 1)] = qint16(fare(n, k));
    }
    return rows;
}

// The lit pixels of a box's backing image in its upper and lower half.
std::pair<int, int> litHalves(const M_Degit &box)
{
    const QImage &image = box.image();
    // Pixels are compared for exact equality, so a blended or dimmed shade does not count as lit.
    // A result of zero means that no pixel has the full digit colour, not that the box is one flat
    // colour.
    const QRgb lit = ColorRef::toRgb(box.DegitForeColor());
    int upper = 0, lower = 0;
    // With an odd height the middle line counts as lower: 41 lines split into 0–19 and 20–40.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == lit)
                ++(y < image.height() / 2 ? upper : lower);
        }
    }
    return {upper, lower};
}

// Runs the whole application on route files written to a temporary folder, with time taken from
// `clock`. A test moves time by setting that field and then calling the board's advance methods,
// so no turn or page depends on real waiting.
class FareKindsOnTheBoard : public SeamedTest
{
protected:
    void SetUp() override
    {
        SeamedTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // Each triple is route number, stops and yen added. Routes 20 and 39 keep to three digits;
        // route 21 has the fares of route 20 plus 1000, so stop 1, ticket 4 costs 1214 there.
        for (auto [number, stops, big] : {std::tuple {20, 20, 0}, {39, 39, 0}, {21, 20, 1000}}) {
            QFile f(dir.filePath(u"%1.hy3"_s.arg(number)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(route(stops, big));
        }
        // Installed before the application is built, so that time read during construction already
        // comes from the test. The lambda holds `this`, which is why TearDown has to take it out
        // again.
        SystemClock::setElapsedSource([this] { return clock; });
        app = std::make_unique<KirevoApp>();
        app->setExitHandler([] {});
        app->start();
        app->options().Text2[0]->setText(dir.path());
        board().pages().setClock([this] { return clock; });
    }
    void TearDown() override
    {
        // The application goes first, while its clock source and folder still exist; the source is
        // cleared next, before the fixture it points to is destroyed.
        app.reset();
        SystemClock::setElapsedSource({});
        SeamedTest::TearDown();
    }

    Form1 &board() { return app->board(); }
    frmCtl &panel() { return app->panel(); }

    QAction *entry(const QString &name) { return boardMenuEntry(board(), name); }
    void choose(const QString &name)
    {
        // Triggering a checked entry would switch it off, so an entry already on is left alone and
        // choosing twice is the same as choosing once. A name without an entry does nothing here
        // and shows up only in the expectations that follow.
        QAction *a = entry(name);
        if (a && !(a->isCheckable() && a->isChecked()))
            a->trigger();
    }

    // The route as route setting leaves it, with the kinds of `kinds`
    // loaded beside its cash fares.
    void setRoute(int number, int stops, std::initializer_list<Kind> kinds)
    {
        PanelKeypad::setRoute(panel(), number, 1);
        ASSERT_TRUE(MessageBox::shownBoxes().isEmpty());
        // The route files carry cash fares only, so the other kinds are put straight into the
        // loaded data. This comes after the keypad has set the route, and the tests then pick the
        // display through the menu.
        for (Kind kind : kinds)
            *app->dataIo().kinds.of(kind) = table(stops, kind == Kind::Ic ? icOf : childOf);
    }

    // Moves to the next stop: CurStopIndex grows by one, which is what lets the tests expect `stop
    // + 1` after a call.
    void step() { PanelKeypad::click(panel().Command2[1]); }

    qint64 clock = 0;
    QTemporaryDir dir;
    std::unique_ptr<KirevoApp> app;
};

} // namespace

// One application serves all cases in turn, so each case also tests the change from the model and
// display before it. Both extra kinds are loaded each time, so a box that picks the wrong one
// shows a wrong number rather than nothing.
TEST_F(FareKindsOnTheBoard, EveryBoxShowsTheRightFareInTheRightRowOrTurn)
{
    struct
    {
        Choice choice;
        Rows rows;
        Id model;
        std::optional<Kind> second; // the kind the boxes hold beside cash
    } const cases[] = {
        {Choice::CashIc, Rows::Two, Id::Standard32, Kind::Ic},
        {Choice::CashIc, Rows::Turns, Id::Standard32, Kind::Ic},
        {Choice::AdultChild, Rows::Two, Id::Led40, Kind::ChildCash},
        {Choice::AdultChild, Rows::Turns, Id::Led150, Kind::ChildCash},
        {Choice::CashIc, Rows::Two, Id::Led60, Kind::Ic},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((FareDisplay::key(c.choice) + u' ' + FareDisplay::key(c.rows) + u' '
            + BoardModel::of(c.model).key()).toStdString());
        choose(u"actModel_"_s + BoardModel::of(c.model).key());
        setRoute(20, 20, {Kind::Ic, Kind::ChildCash});
        choose(u"actFares_"_s + FareDisplay::key(c.choice));
        choose(u"actFareRows_"_s + FareDisplay::key(c.rows));
        int (*second)(int, int) = *c.second == Kind::Ic ? icOf : childOf;
        const QString secondCaption = FareKinds::caption(*c.second);

        for (bool lateNight : {false, true}) {
            SCOPED_TRACE(lateNight ? "late night" : "day");
            if (lateNight) {
                panel().Check2->setChecked(true);
                step(); // the late-night fare shows with the next stop, in both rows
            }
            // CurStopIndex counts from 0 and the fare functions from 1. It is read after the
            // late-night step, since that step has moved the board on.
            const int stop = app->dataIo().CurStopIndex + 1;
            const int times = lateNight ? 2 : 1;
            // The previous half may have left the clock two turns on. Going back to 0 puts cash in
            // front again, which the checks on `displayText` below need.
            clock = 0;
            board().advanceFareTurn();
            for (int b = 1; b <= 20; ++b) {
                M_Degit *box = board().Degit(b);
                const bool fare = b <= 20;
                ASSERT_EQ(box->Value().toInt(), fare ? times * cashOf(stop, b) : 0) << "box " << b;
                // The second fare is held in both layouts, even while a turn has cash in front.
                // Late night doubles it like cash: at stop 2, box 12 holds 464 and, for IC, 454.
                EXPECT_EQ(box->secondValue().toInt(), times * second(stop, b)) << "box " << b;
                if (c.rows == Rows::Two) {
                    EXPECT_EQ(box->displayText().trimmed(), QString::number(times * cashOf(stop, b)));
                    EXPECT_EQ(box->secondDisplayText().trimmed(),
                        QString::number(times * second(stop, b)));
                    // The texts alone would not prove that anything was drawn, so both halves of
                    // the picture must also have lit pixels.
                    const auto [upper, lower] = litHalves(*box);
                    EXPECT_GT(upper, 0);
                    EXPECT_GT(lower, 0);
                } else {
                    EXPECT_EQ(box->displayText().trimmed(), QString::number(times * cashOf(stop, b)));
                }
            }
            // The spoken name gives both fares whichever is in front, so it does not change its
            // meaning with the turns.
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(board().Degit(12));
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->text(QAccessible::Name),
                u"整理券 12 の運賃 現金 %1 円 %2 %3 円"_s.arg(times * cashOf(stop, 12))
                    .arg(secondCaption)
                    .arg(times * second(stop, 12)));
            ASSERT_TRUE(board().fareCaption()->isVisible());
            if (c.rows == Rows::Turns) {
                EXPECT_EQ(board().fareCaption()->accessibleName(), u"表示中の運賃 現金"_s);
                // The turn is the board's clock's alone: the second fare after
                // one turn, the first again after two.
                clock = FareDisplay::TurnMs;
                board().advanceFareTurn();
                EXPECT_EQ(board().Degit(7)->displayText().trimmed(),
                    QString::number(times * second(stop, 7)));
                EXPECT_EQ(board().fareCaption()->accessibleName(), u"表示中の運賃 %1"_s.arg(secondCaption));
                // A step while the second is in front shows the new stop's second fare at once.
                step();
                EXPECT_EQ(board().Degit(7)->displayText().trimmed(),
                    QString::number(times * second(stop + 1, 7)));
                clock = 2 * FareDisplay::TurnMs;
                board().advanceFareTurn();
                EXPECT_EQ(board().Degit(7)->displayText().trimmed(),
                    QString::number(times * cashOf(stop + 1, 7)));
            } else {
                EXPECT_EQ(board().fareCaption()->accessibleName(),
                    u"運賃の表示 上段 現金 下段 %1"_s.arg(secondCaption));
            }
        }
        // Display clear darkens both rows and the caption at once.
        panel().Check1->click();
        for (int b : {1, 20}) {
            const auto [upper, lower] = litHalves(*board().Degit(b));
            EXPECT_EQ(upper + lower, 0) << "box " << b;
        }
        EXPECT_FALSE(board().fareCaption()->isVisible());
        // Display clear and late night are both undone because the next case uses the same board
        // and starts with the lit daytime fares.
        panel().Check1->click();
        panel().Check2->setChecked(false);
    }
}

TEST_F(FareKindsOnTheBoard, ARouteWithoutTheKindShowsCashAlone)
{
    for (Rows rows : {Rows::Two, Rows::Turns}) {
        SCOPED_TRACE(FareDisplay::key(rows).toStdString());
        // Only IC is loaded while adult and child is chosen, so the kind asked for is absent
        // although another is present. The board must fall back to cash and not show the IC fare
        // in its place.
        setRoute(20, 20, {Kind::Ic});
        choose(u"actFares_adult-child"_s);
        choose(u"actFareRows_"_s + FareDisplay::key(rows));
        EXPECT_FALSE(board().showsSecondFare());
        const int stop = app->dataIo().CurStopIndex + 1;
        clock = FareDisplay::TurnMs; // when a turn would show the second
        board().advanceFareTurn();
        for (int b : {1, 5, 20}) {
            M_Degit *box = board().Degit(b);
            EXPECT_EQ(box->displayText().trimmed(), QString::number(cashOf(stop, b)));
            const auto [upper, lower] = litHalves(*box);
            // Two rows keep their places, the lower one dark.
            if (rows == Rows::Two) {
                EXPECT_EQ(lower, 0);
            }
            EXPECT_GT(upper, 0);
        }
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(board().Degit(3));
        EXPECT_EQ(a->text(QAccessible::Name), u"整理券 3 の運賃"_s);
        EXPECT_EQ(board().fareCaption()->accessibleName(), u"運賃の表示 現金"_s);
    }
}

TEST_F(FareKindsOnTheBoard, TheSecondPageShowsItsOwnTicketsInBothRows)
{
    // A page has 32 boxes, so 39 tickets need two; box b of the second page stands for ticket 32 +
    // b. At stop 39 box 1 there reads 623 in cash and 618 for IC.
    choose(u"actPages"_s);
    setRoute(39, 39, {Kind::Ic});
    choose(u"actFares_cash-ic"_s);
    choose(u"actFareRows_two"_s);
    // At the last stop both pages hold tickets on board; the second comes round.
    while (app->dataIo().CurStopIndex + 1 < 39)
        step();
    // The interval is added to the current time and passed by 1 ms, so the page change is due
    // however the comparison treats the exact limit.
    clock += board().pages().intervalMs() + 1;
    board().pages().advance();
    ASSERT_EQ(board().pages().page(), 1);
    for (int b = 1; b <= 7; ++b) {
        EXPECT_EQ(board().Degit(b)->Value().toInt(), cashOf(39, 32 + b)) << "box " << b;
        EXPECT_EQ(board().Degit(b)->secondValue().toInt(), icOf(39, 32 + b)) << "box " << b;
    }
    // No fare reaches the boxes past ticket 39: both rows read 0, not the page before.
    EXPECT_EQ(board().Degit(8)->Value().toInt(), 0);
    EXPECT_EQ(board().Degit(8)->secondValue().toInt(), 0);
}

TEST_F(FareKindsOnTheBoard, CashAloneLeavesTheBoardPixelForPixel)
{
    setRoute(20, 20, {Kind::Ic, Kind::ChildCash});
    // `clock` stands still throughout this test, so a difference between two pictures comes from
    // the choice of fares and not from a page or turn.
    const QImage before = board().grab().toImage();
    std::vector<QImage> boxes;
    for (int b = 1; b <= board().boxCount(); ++b)
        boxes.push_back(board().Degit(b)->image());
    // A box made now, that never saw another choice, draws the same picture.
    M_Degit plain(QVariantMap {{u"Keta"_s, 3}, {u"DegitSize"_s, 1}, {u"DegitStyle"_s, 1}});
    // Size, colours and value are copied from box 5, leaving the box's history as the only thing
    // that could make the two pictures differ.
    plain.resize(board().Degit(5)->size());
    plain.setColours(board().Degit(5)->BackColor(), board().Degit(5)->BaseForeColor(),
        board().Degit(5)->DegitForeColor());
    plain.setValue(board().Degit(5)->Value());
    EXPECT_EQ(plain.image(), board().Degit(5)->image());

    for (const char *other : {"actFares_cash-ic", "actFares_adult-child"}) {
        choose(QString::fromLatin1(other));
        // Without this check the comparison after going back to cash would also pass if the choice
        // had no effect at all.
        EXPECT_NE(board().grab().toImage(), before) << other;
        choose(u"actFares_cash"_s);
        EXPECT_EQ(board().grab().toImage(), before) << other;
        for (int b = 1; b <= board().boxCount(); ++b)
            EXPECT_EQ(board().Degit(b)->image(), boxes[std::size_t(b - 1)]) << "box " << b;
    }
    BoardModelSettings saved = BoardModelSettings::load();
    EXPECT_EQ(saved.fares, Choice::CashOnly);
}

TEST_F(FareKindsOnTheBoard, FourDigitsShowTheWholeFareAndTheNoticeOffersThem)
{
    setRoute(21, 20, {});
    LongRouteNotice *notice = panel().boardModels().notice();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->text().contains(u"4 けた"_s)) << notice->text().toStdString();
    EXPECT_FALSE(notice->cmdFourDigits->isHidden());
    const int stop = app->dataIo().CurStopIndex + 1;
    // With three digits only the end of the fare is drawn: 1214 appears as 214.
    EXPECT_EQ(board().Degit(4)->displayText().trimmed(),
        QString::number(1000 + cashOf(stop, 4)).right(3));

    // The notice's own answer turns them on and keeps the choice.
    notice->cmdFourDigits->click();
    EXPECT_TRUE(board().fourDigits());
    EXPECT_TRUE(BoardModelSettings::load().fourDigits);
    EXPECT_EQ(board().Degit(4)->displayText().trimmed(), QString::number(1000 + cashOf(stop, 4)));
    EXPECT_EQ(board().Degit(4)->shownKeta(), 4);
    // The settings' own digit count is left as it was.
    EXPECT_EQ(board().Degit(4)->Keta(), 3);
    EXPECT_EQ(board().Degit(4)->propertySet().value(u"Keta"_s).toInt(), 3);
    // Every fare drawn stays inside its box.
    EXPECT_LE(board().Degit(4)->width(), BoardModel::of(Id::Standard32).fareBoxRect(4).width());

    // Late at night the doubled fare keeps its rule and shows whole.
    panel().Check2->setChecked(true);
    // `stop` was read before this step, hence `stop + 1` below. At stop 2, ticket 4 the doubled
    // fare is 2 × 1224 = 2448, which still fits four digits.
    step();
    EXPECT_EQ(board().Degit(4)->displayText().trimmed(),
        QString::number(2 * (1000 + cashOf(stop + 1, 4))));

    // A route set again with four digits on is told nothing about its fares.
    notice->hide();
    panel().Check2->setChecked(false);
    setRoute(21, 20, {});
    EXPECT_TRUE(notice->isHidden());

    // The menu turns them off again: three digits, the last three.
    entry(u"actFourDigits"_s)->trigger();
    EXPECT_FALSE(board().fourDigits());
    EXPECT_EQ(board().Degit(4)->displayText().trimmed(),
        QString::number(1000 + cashOf(app->dataIo().CurStopIndex + 1, 4)).right(3));
}

TEST_F(FareKindsOnTheBoard, TheDialogChoosesAndKeepsTheDisplay)
{
    setRoute(20, 20, {Kind::Ic});
    QTest::keyClick(&panel(), Qt::Key_M, Qt::ControlModifier);
    BoardModelDialog *dialog = panel().boardModels().dialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    // The row layout has no meaning with cash alone, so its list opens only once a second fare is
    // chosen.
    EXPECT_FALSE(dialog->cmbFareRows->isEnabled());
    // Looked up by the stored value, so the test does not depend on the order or wording of the
    // list.
    dialog->cmbFares->setCurrentIndex(dialog->cmbFares->findData(int(Choice::CashIc)));
    EXPECT_TRUE(dialog->cmbFareRows->isEnabled());
    dialog->cmbFareRows->setCurrentIndex(dialog->cmbFareRows->findData(int(Rows::Turns)));
    dialog->chkFourDigits->click();
    dialog->ok->click();

    // OK has to reach three places: the saved settings, the board and the ticks in its menu. Each
    // is checked by itself, since one could be updated without the others.
    const BoardModelSettings saved = BoardModelSettings::load();
    EXPECT_EQ(saved.fares, Choice::CashIc);
    EXPECT_EQ(saved.fareRows, Rows::Turns);
    EXPECT_TRUE(saved.fourDigits);
    EXPECT_TRUE(board().showsSecondFare());
    EXPECT_TRUE(entry(u"actFares_cash-ic"_s)->isChecked());
    EXPECT_TRUE(entry(u"actFareRows_turns"_s)->isChecked());
    EXPECT_TRUE(entry(u"actFourDigits"_s)->isChecked());
    const int stop = app->dataIo().CurStopIndex + 1;
    // One turn on, the IC fare must be in front, which shows that the chosen layout is at work on
    // the board and not merely stored.
    clock = FareDisplay::TurnMs;
    board().advanceFareTurn();
    EXPECT_EQ(board().Degit(2)->displayText().trimmed(), QString::number(icOf(stop, 2)));
}
