/*
 * Turns requests made without a click into calls of the panel's own handlers, and tells through a
 * reply how each one ended. Most pass through run(), which waits for the panel's gate, tests there
 * whether the request is allowed, runs the handler and judges the outcome by the message the panel
 * kept. Recording bypasses the gate, and saving to a given path waits for it but composes its own
 * reply. state() gathers a snapshot from the board, the data and the controls, and report()
 * compares it with the previous one before it emits. The end of speech is found by polling with a
 * timer.
 */
#include "panel/PanelControl.h"

#include "board/BoardModel.h"
#include "board/ChimeiCtl_B.h"
#include "board/FareDisplay.h"
#include "board/Form1.h"
#include "board/M_Degit.h"
#include "faredata/DataIo.h"
#include "panel/BoardModelControl.h"
#include "panel/PanelHost.h"
#include "panel/frmCtl.h"
#include "speech/RubyText.h"
#include "speech/SpeechEngine.h"
#include "speech/mdlM_Tape.h"
#include "record/BoardFrame.h"
#include "record/BoardStill.h"

#include <QDir>

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QMetaMethod>
#include <QRadioButton>
#include <QTimer>

// The initialiser list already calls state(), which reads the board, the data and the panel's
// controls, so all of these must be built before this object is.
PanelControl::PanelControl(PanelHost &host, frmCtl &panel)
    : PanelActions(&panel)
    , m_host(host)
    , m_panel(panel)
    , m_last(state())
    , m_speechWatch(new QTimer(this))
{
    m_speechWatch->setInterval(250);
    connect(m_speechWatch, &QTimer::timeout, this, [this] {
        SpeechEngine *engine = m_host.tape().engine();
        if (m_speaking && engine && engine->status() == 1)
            return;
        // Reached when the engine is silent or absent, and also when announcementStop() has
        // cleared the flag since the last tick. The timer ends itself here; watchSpeech() starts
        // it again.
        m_speechWatch->stop();
        m_speaking = false;
        m_panel.noteStateChange();
    });
}

// `allowed` is tested inside the gate, not at the call, because a handler still waiting ahead of
// this one may lock or unlock the control.
void PanelControl::run(
    std::function<bool()> allowed, std::function<void()> handler, Reply reply, bool toggles)
{
    m_panel.whenFree([this, allowed = std::move(allowed), handler = std::move(handler),
                         reply = std::move(reply), toggles]() mutable {
        // A locked control takes no click: nothing runs and nothing is shown.
        if (!allowed()) {
            if (reply)
                reply({false, {}, {}});
            return;
        }
        // The outcome is read from the last message, so one left by an earlier action must go
        // first, or this action would be reported as refused.
        m_panel.forgetMessage();
        handler();
        const auto finish = [this, reply = std::move(reply)] {
            const frmCtl::Message told = m_panel.lastMessage();
            if (reply)
                reply({told.text.isEmpty(), told.text, told.detail});
        };
        // With `toggles`, setting the control has only queued its handler. Passing through the
        // gate a second time puts the reply behind that handler, so that a box it shows is still
        // counted.
        if (toggles)
            m_panel.whenFree(finish);
        else
            finish();
    });
}

void PanelControl::setRoute(const QString &route, int section, Reply reply)
{
    // Locked, the keypad's refusal is the panel's own box, shown as the
    // route list's choice shows it.
    run([] { return true; },
        [this, route, section] { m_panel.setRouteFromList(route, qint16(section)); },
        std::move(reply));
}

void PanelControl::forward(Reply reply)
{
    // Index 1 steps forward and index 0 back; the button tested and the handler's argument must
    // stay the same number.
    run([this] { return m_panel.Command2[1]->isEnabled(); }, [this] { m_panel.Command2_Click(1); },
        std::move(reply));
}

void PanelControl::back(Reply reply)
{
    run([this] { return m_panel.Command2[0]->isEnabled(); }, [this] { m_panel.Command2_Click(0); },
        std::move(reply));
}

void PanelControl::step(std::function<bool()> allowed, std::function<void()> handler, Reply reply)
{
    run(std::move(allowed),
        [this, handler = std::move(handler)] {
            // At either end of the list the position holds and nothing new is said.
            const qint32 before = m_host.tape().GetTapePos();
            // The position is compared around the handler itself, once the gate has let it run.
            // Moving from entry 4 to 5 sets the flag; a step that stays on 5 leaves it as it was,
            // since speech begun earlier may still be going on.
            handler();
            if (m_host.tape().GetTapePos() != before)
                m_speaking = true;
        },
        std::move(reply));
}

void PanelControl::announcementNext(Reply reply)
{
    step([this] { return m_panel.cmdTapeNext->isEnabled(); },
        [this] { m_panel.cmdTapeNext_Click(); }, std::move(reply));
}

void PanelControl::announcementBack(Reply reply)
{
    step([this] { return m_panel.cmdTapeBack->isEnabled(); },
        [this] { m_panel.cmdTapeBack_Click(); }, std::move(reply));
}

void PanelControl::announcementStop(Reply reply)
{
    run([this] { return m_panel.cmdTapeStop->isEnabled(); },
        [this] {
            m_panel.cmdTapeStop_Click();
            // The watch timer is left running; its next tick sees the cleared flag and stops it.
            m_speaking = false;
        },
        std::move(reply));
}

void PanelControl::setLateNight(bool on, Reply reply)
{
    // The late-night fare has no handler: the next refresh reads the box.
    run([this] { return m_panel.Check2->isEnabled(); },
        [this, on] { m_panel.Check2->setChecked(on); }, std::move(reply), true);
}

void PanelControl::setCleared(bool on, Reply reply)
{
    // The latch's change runs its handler next, as a click's does.
    run([this] { return m_panel.Check1->isEnabled(); },
        [this, on] { m_panel.Check1->setChecked(on); }, std::move(reply), true);
}

void PanelControl::setBacklight(int state, Reply reply)
{
    // The range is tested before the array is touched: for state 3 `known` is false, && skips the
    // index, and the request is refused without running the handler.
    const bool known = state >= 0 && state <= 2;
    run([this, state, known] { return known && m_panel.Option4[std::size_t(state)]->isEnabled(); },
        [this, state] { m_panel.Option4[std::size_t(state)]->setChecked(true); }, std::move(reply),
        true);
}

void PanelControl::setBoardModel(const QString &model, Reply reply)
{
    // The key is looked up at once but refused only in the gate, so replies keep their order. The
    // handler may dereference `id` because it runs only after has_value() held.
    const std::optional<BoardModel::Id> id = BoardModel::fromKey(model);
    run([id] { return id.has_value(); }, [this, id] { m_panel.boardModels().setModel(*id); },
        std::move(reply));
}

void PanelControl::setPagesOn(bool on, Reply reply)
{
    run([] { return true; }, [this, on] { m_panel.boardModels().setPagesEnabled(on); },
        std::move(reply));
}

void PanelControl::openBoardModelDialog(Reply reply)
{
    run([] { return true; }, [this] { m_panel.boardModels().openDialog(); }, std::move(reply));
}

void PanelControl::setRecording(bool on, Reply reply)
{
    // Not through the gate: the recording runs no handler of the panel, and
    // the route setting's lamp test belongs in the video.
    QString reason;
    // The host can only toggle, so nothing is called when the recording is already as asked, and
    // that counts as done.
    if (m_host.isRecording() != on)
        reason = m_host.toggleRecording();
    // Unlike the gated actions, this one replies before the call returns.
    if (reply) {
        if (reason.isEmpty())
            reply({});
        else
            reply({false, QStringLiteral("録画できません"), reason});
    }
}

void PanelControl::saveStill(Reply reply)
{
    run([] { return true; }, [this] { m_host.saveStillImage(); }, std::move(reply));
}

void PanelControl::setFareDisplay(const QString &choiceKey, Reply reply)
{
    const std::optional<FareDisplay::Choice> choice = FareDisplay::choiceFromKey(choiceKey);
    run([choice] { return choice.has_value(); },
        [this, choice] { m_panel.boardModels().setFareChoice(*choice); }, std::move(reply));
}

void PanelControl::setFareRows(const QString &rowsKey, Reply reply)
{
    // The menu's entries and the dialog's list take no choice of rows while
    // the boxes show one fare.
    const std::optional<FareDisplay::Rows> rows = FareDisplay::rowsFromKey(rowsKey);
    run(
        [this, rows] {
            // The settings are read when the gate opens, so a setFareDisplay("cash") queued just
            // before makes this request refused.
            return rows.has_value()
                && m_panel.boardModels().settings().fares != FareDisplay::Choice::CashOnly;
        },
        [this, rows] { m_panel.boardModels().setFareRows(*rows); }, std::move(reply));
}

void PanelControl::setFourDigits(bool on, Reply reply)
{
    run([] { return true; }, [this, on] { m_panel.boardModels().setFourDigits(on); },
        std::move(reply));
}

void PanelControl::saveStillTo(const QString &path, Reply reply)
{
    // run() is not used because it would take the outcome from the panel's message, while here the
    // reason comes from the path test or the write. Waiting for the gate keeps a half-finished
    // handler out of the picture.
    m_panel.whenFree([this, path, reply = std::move(reply)] {
        const QString told = QStringLiteral("画像を保存できません：%1").arg(QDir::toNativeSeparators(path));
        QString reason;
        // A relative path would land wherever the program happened to start.
        if (!QDir::isAbsolutePath(path)) {
            reason = QStringLiteral("ファイルの場所は / から書いてください");
        } else {
            const WholeFile::Result written
                = BoardStill::write(path, BoardFrame::render(m_host.board(), 1));
            if (!written.ok)
                reason = written.reason;
        }
        if (reply)
            reply(reason.isEmpty() ? Result {} : Result {false, told, reason});
    });
}

PanelState PanelControl::state() const
{
    Form1 &board = m_host.board();
    const DataIo &data = m_host.dataIo();
    PanelState s;
    s.route = data.RouteNoText;
    s.section = data.StartSection;
    s.stopCount = data.StopCount;
    // A route is in force once the display clear can be used; it stays so
    // while the display is cleared.
    s.routeSet = m_panel.Check1->isEnabledTo(&m_panel);
    // The data counts stops from 0 and the snapshot from 1, so index 0 gives stop 1, leaving 0
    // free to mean that no route is set.
    s.stop = s.routeSet ? data.CurStopIndex + 1 : 0;
    s.stopName = board.ChimeiCtl()->shownName();
    for (int i = 1; i <= board.boxCount(); ++i)
        s.fares.append(board.Degit(i)->displayText());
    s.page = board.pages().page();
    s.pageCount = board.pages().pageCount();
    s.model = board.model().key();
    s.pagesOn = m_panel.boardModels().settings().pages;
    s.lateNight = m_panel.Check2->isChecked();
    s.cleared = m_panel.Check1->isChecked();
    // If no button is checked, the backlight keeps the snapshot's default of 0.
    for (int i = 0; i < 3; ++i) {
        if (m_panel.Option4[std::size_t(i)]->isChecked())
            s.backlight = i;
    }
    // isEnabledTo() leaves the panel's own enabled state out, so disabling the whole window does
    // not look like a change here.
    s.announcements = m_panel.grpM_Tape->isEnabledTo(&m_panel);
    s.recording = m_host.isRecording();
    const mdlM_Tape &tape = m_host.tape();
    s.announcementCount = tape.GetTapeCount();
    s.announcementNumber = tape.GetTapePos();
    // Positions count from 1 and the list from 0: position 3 reads element 2. Position 0, or one
    // past the list's end, leaves the text empty.
    if (s.announcementNumber >= 1 && s.announcementNumber <= tape.TapeList().size())
        s.announcement = RubyText::plain(tape.TapeList()[s.announcementNumber - 1].Text);
    s.speaking = m_speaking;
    const BoardModelSettings &fares = m_panel.boardModels().settings();
    s.fareDisplay = FareDisplay::key(fares.fares);
    s.fareRows = FareDisplay::key(fares.fareRows);
    s.fourDigits = fares.fourDigits;
    return s;
}

void PanelControl::report()
{
    // Comes before the comparison, because speech may need watching even when the snapshot is
    // unchanged, as when a listener connected after it began.
    watchSpeech();
    const PanelState now = state();
    if (now == m_last)
        return;
    // Stored before the signal goes out, so that a listener whose slot leads back here is compared
    // with the new state and does not set off the same report again.
    m_last = now;
    emit stateChanged();
}

void PanelControl::watchSpeech()
{
    // Unheard, the engine is left alone: asking it costs a lock on its thread.
    if (m_speaking && !m_speechWatch->isActive()
        && isSignalConnected(QMetaMethod::fromSignal(&PanelActions::stateChanged)))
        m_speechWatch->start();
}
