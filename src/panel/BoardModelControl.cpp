/*
 * Holds the user's board settings in m_settings and carries each change to the board: its model,
 * its page plan, the page interval and the fares in its boxes. Requests from the board's menu and
 * the notice go through the panel's actions, and those from the dialog wait in whenFree. The
 * setters store and save a value first and only then update the board, because the display methods
 * read m_settings. Page plans come from the route table, so a new route needs routeLoading first,
 * to drop the old plan, and routeSet once the table holds the new stops. After that stopInForce
 * keeps the plan in step with the stop.
 */
#include "panel/BoardModelControl.h"

#include "board/BoardModelDialog.h"
#include "board/Form1.h"
#include "faredata/DataIo.h"
#include "faredata/FareDigits.h"
#include "panel/LongRouteNotice.h"
#include "panel/PanelActions.h"
#include "panel/PanelHost.h"
#include "panel/frmCtl.h"

#include <QPushButton>

#include <span>

BoardModelControl::BoardModelControl(PanelHost &host, frmCtl &panel)
    : m_app(host)
    , m_panel(panel)
    , m_settings(BoardModelSettings::load())
{
    // The board receives the loaded settings before the connections below are made, so nothing it
    // emits while taking them over comes back as a user's request.
    Form1 &board = m_app.board();
    board.setModel(m_settings.model);
    board.pages().setIntervalMs(m_settings.pageSeconds * 1000);
    board.showModelChoice(m_settings.model, m_settings.pages);
    showFareDisplay();

    // The board's menu goes the panel's one way in, which waits for a
    // handler that is running, as the panel's own controls do.
    connect(&board, &Form1::modelRequested, this,
        [this](BoardModel::Id id) { m_panel.actions().setBoardModel(BoardModel::of(id).key()); });
    connect(&board, &Form1::pagesRequested, this,
        [this](bool on) { m_panel.actions().setPagesOn(on); });
    connect(&board, &Form1::modelDialogRequested, this,
        [this] { m_panel.actions().openBoardModelDialog(); });
    connect(&board, &Form1::fareChoiceRequested, this, [this](FareDisplay::Choice choice) {
        m_panel.actions().setFareDisplay(FareDisplay::key(choice));
    });
    connect(&board, &Form1::fareRowsRequested, this,
        [this](FareDisplay::Rows rows) { m_panel.actions().setFareRows(FareDisplay::key(rows)); });
    connect(&board, &Form1::fourDigitsRequested, this,
        [this](bool on) { m_panel.actions().setFourDigits(on); });
    // Showing a turned page writes fare boxes, so a turn that comes while a panel handler is
    // running waits until the panel is free.
    connect(&board.pages(), &PageTurner::turned, this,
        [this] { m_panel.whenFree([this] { showPageInFront(); }); });
}

// Defined here because the header only declares the dialog and notice classes, and unique_ptr
// needs their full types to delete them.
BoardModelControl::~BoardModelControl() = default;

bool BoardModelControl::routeInForce() const
{
    return m_app.dataIo().StopCount > 0;
}

namespace {

// The route's stops in the table, whose rows lie one after another.
std::span<const FareRow> routeStops(const DataIo &data)
{
    // Keeps the span inside the table whatever StopCount says. Rows are numbered from 1, and a
    // count of zero returns an empty span before any row is touched.
    const int count = std::clamp<int>(data.StopCount, 0, DataIo::RowCount);
    if (count == 0)
        return {};
    return {&data.row(1), std::size_t(count)};
}

} // namespace

int BoardModelControl::highestTicketNumber() const
{
    return BoardPages::highestTicketNumber(routeStops(m_app.dataIo()));
}

// The stop number counts from 1. The plan depends on the board's box count, so it has to be made
// again after a change of model as well as after a change of stop or route.
BoardPages::Plan BoardModelControl::planAt(int stopNumber) const
{
    const DataIo &data = m_app.dataIo();
    const std::span<const FareRow> stops = routeStops(data);
    return BoardPages::plan(m_app.board().boxCount(), BoardPages::highestTicketNumber(stops),
        data.StartSection, BoardPages::highestHeld(stops, stopNumber), m_settings.pages);
}

// Sets the plan anew after a change of route, model or page setting, whereas stopInForce lets the
// existing pages follow. CurStopIndex counts from 0, hence the 1 added; without a route the plan
// is empty.
void BoardModelControl::replan()
{
    Form1 &board = m_app.board();
    if (!routeInForce()) {
        board.pages().setPlan({});
        return;
    }
    board.pages().setPlan(planAt(m_app.dataIo().CurStopIndex + 1));
}

void BoardModelControl::stopInForce(int stopNumber)
{
    if (routeInForce())
        m_app.board().pages().followPlan(planAt(stopNumber));
}

// Shows whichever page the page turner now has in front, so callers that change the plan must call
// replan first.
void BoardModelControl::showPageInFront()
{
    Form1 &board = m_app.board();
    // A cleared display stays dark; its restore shows the page then in front.
    if (routeInForce() && !m_panel.Check1->isChecked())
        m_panel.writeFareBoxes(qint16(m_app.dataIo().CurStopIndex + 1), true);
    else
        board.showPage(board.pages().page(), board.pages().pageCount());
}

// Also hands the current choices back to the board, so that a change made by key, dialog or notice
// reaches the board's menu too.
void BoardModelControl::save()
{
    // The board works the same without its file; a failed write only means
    // the next run starts from the defaults.
    m_settings.save();
    m_app.board().showModelChoice(m_settings.model, m_settings.pages);
    m_app.board().showFareChoice(m_settings.fares, m_settings.fareRows, m_settings.fourDigits);
}

FareKinds::Rules BoardModelControl::fareRules() const
{
    return m_settings.fareRules;
}

void BoardModelControl::showFareDisplay()
{
    const std::optional<FareKinds::Kind> second = FareDisplay::secondKind(m_settings.fares);
    // The second fare kind counts as available only with a route in force whose data or rules
    // supply it. The test of the optional comes first because the last condition dereferences it.
    const bool available = second && routeInForce()
        && FareKinds::available(*second, m_app.dataIo().kinds, fareRules());
    m_app.board().setFareDisplay(
        m_settings.fares, m_settings.fareRows, m_settings.fourDigits, available);
}

// The board gets its new fare display before the boxes are written again, so the writes meet the
// layout they are meant for. The two setters below keep the same order.
void BoardModelControl::setFareChoice(FareDisplay::Choice choice)
{
    m_settings.fares = choice;
    save();
    showFareDisplay();
    showPageInFront();
}

void BoardModelControl::setFareRows(FareDisplay::Rows rows)
{
    m_settings.fareRows = rows;
    save();
    showFareDisplay();
    showPageInFront();
}

void BoardModelControl::setFourDigits(bool on)
{
    m_settings.fourDigits = on;
    save();
    showFareDisplay();
    showPageInFront();
}

void BoardModelControl::setModel(BoardModel::Id id)
{
    m_settings.model = id;
    save();
    Form1 &board = m_app.board();
    // The choice has been saved by now even if the board already shows this model; only the
    // redrawing is skipped.
    if (board.model().id() == id)
        return;
    board.setModel(id);
    // The model's own panel picture, or the user's for the backlight state.
    m_panel.showBacklightPicture();
    replan();
    showPageInFront();
}

void BoardModelControl::setPagesEnabled(bool on)
{
    m_settings.pages = on;
    save();
    replan();
    showPageInFront();
}

void BoardModelControl::setPageSeconds(int seconds)
{
    m_settings.pageSeconds
        = std::clamp(seconds, int(PageTurner::MinSeconds), int(PageTurner::MaxSeconds));
    save();
    m_app.board().pages().setIntervalMs(m_settings.pageSeconds * 1000);
}

void BoardModelControl::apply(const BoardModelSettings &values)
{
    // Compared before the next line copies the new rules, after which the two would always be
    // equal.
    const bool rulesChanged = !(values.fareRules == m_settings.fareRules);
    m_settings.fareRules = values.fareRules; // saved with the interval, next
    if (rulesChanged)
        showFareDisplay();
    // The three fare settings are taken together, with one save and one redraw, where the single
    // setters would do each of them three times.
    if (values.fares != m_settings.fares || values.fareRows != m_settings.fareRows
        || values.fourDigits != m_settings.fourDigits) {
        m_settings.fares = values.fares;
        m_settings.fareRows = values.fareRows;
        m_settings.fourDigits = values.fourDigits;
        save();
        showFareDisplay();
        showPageInFront();
    }
    // Runs even when the interval is unchanged, because its save is the one that stores the fare
    // rules set above.
    setPageSeconds(values.pageSeconds);
    if (values.pages != m_settings.pages)
        setPagesEnabled(values.pages);
    setModel(values.model);
}

void BoardModelControl::openDialog()
{
    if (!m_dialog) {
        m_dialog = std::make_unique<BoardModelDialog>(&m_app.board());
        // The dialog's window is its own: its choice waits for the panel.
        connect(m_dialog.get(), &QDialog::accepted, this, [this] {
            // Copied when the dialog is accepted, since the panel may be free only later and the
            // dialog could have been opened and edited again by then.
            const BoardModelSettings values = m_dialog->values();
            m_panel.whenFree([this, values] { apply(values); });
        });
    }
    // A dialog that is already open keeps what the user has entered; only a hidden one is filled
    // from the settings.
    if (!m_dialog->isVisible())
        m_dialog->setValues(m_settings);
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}

void BoardModelControl::routeLoading()
{
    m_app.board().pages().setPlan({});
    m_app.board().showPage(0, 1);
}

LongRouteNotice &BoardModelControl::ensureNotice()
{
    if (!m_notice) {
        m_notice = std::make_unique<LongRouteNotice>(&m_panel);
        m_notice->keepClearOf(&m_app.board());
        connect(m_notice.get(), &LongRouteNotice::modelChosen, this, [this] {
            // Worked out at the click and not when the notice is made, because one notice serves
            // all the routes of the run.
            const BoardModel::Id id = BoardModel::smallestHolding(highestTicketNumber());
            m_panel.actions().setBoardModel(BoardModel::of(id).key());
        });
        connect(m_notice.get(), &LongRouteNotice::pagesChosen, this,
            [this] { m_panel.actions().setPagesOn(true); });
        connect(m_notice.get(), &LongRouteNotice::fourDigitsChosen, this,
            [this] { m_panel.actions().setFourDigits(true); });
    }
    return *m_notice;
}

void BoardModelControl::routeSet(const QString &routeNumber)
{
    replan();
    showFareDisplay();
    const Form1 &board = m_app.board();
    const int highest = highestTicketNumber();
    // With 40 as the highest ticket number, 32 boxes and pages off, the route is too long and is
    // reported once. With pages on it is not marked as told, so the advice can still come if they
    // are switched off and the route is set again.
    const bool tooLong
        = !m_settings.pages && highest > board.boxCount() && !m_told.contains(routeNumber);
    // The file's fares: the late-night doubling is the driver's choice of
    // the moment, not a fault of the data.
    // Four-digit boxes show every fare the data holds up to 9999 yen whole.
    const std::span<const FareRow> stops = routeStops(m_app.dataIo());
    const FareDigits::OverShown over = FareDigits::overShown(stops);
    // False when no fare is over the limit, and also when the highest is above 9999 yen, where a
    // fourth digit would not be enough.
    const bool fourDigitsFit = over.highest && over.highest->yen <= 9999;
    QString fares = m_toldFares.contains(routeNumber) || (m_settings.fourDigits && fourDigitsFit)
        ? QString()
        : FareDigits::routeAdvice(routeNumber, stops);
    // A highest fare of 1200 yen on three-digit boxes brings the advice with the offer of four
    // digits. One of 12000 yen brings the advice without the offer, even if four digits are
    // already on.
    const bool offerFourDigits = !fares.isEmpty() && !m_settings.fourDigits && fourDigitsFit;
    if (offerFourDigits)
        fares += QStringLiteral("運賃を 4 けたにすると全部出ます。");
    if (!fares.isEmpty())
        m_toldFares.insert(routeNumber);
    if (!tooLong) {
        if (!fares.isEmpty())
            ensureNotice().showNote(fares, offerFourDigits);
        return;
    }
    m_told.insert(routeNumber);
    const BoardModel holding = BoardModel::of(BoardModel::smallestHolding(highest));
    // One notice says both, so that nothing of the route stands in two windows.
    QString text = BoardPages::adviceText(
        routeNumber, highest, board.boxCount(), board.model().name(), holding.name());
    if (!fares.isEmpty())
        text += u'\n' + fares;
    ensureNotice().showAdvice(text, holding.name(), offerFourDigits);
}
