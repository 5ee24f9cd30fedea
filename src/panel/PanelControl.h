#pragma once

#include "panel/PanelActions.h"

#include <functional>

class PanelHost;
class QTimer;
class frmCtl;

// The panel's own way in for every action: each runs through the panel's
// input gate the handler that a click on its control runs, and refuses
// where the control is locked, as the control does.
class PanelControl : public PanelActions
{
    Q_OBJECT
public:
    PanelControl(PanelHost &host, frmCtl &panel);

    void setRoute(const QString &route, int section, Reply reply = {}) override;
    void forward(Reply reply = {}) override;
    void back(Reply reply = {}) override;
    void announcementNext(Reply reply = {}) override;
    void announcementBack(Reply reply = {}) override;
    void announcementStop(Reply reply = {}) override;
    void setLateNight(bool on, Reply reply = {}) override;
    void setCleared(bool on, Reply reply = {}) override;
    void setBacklight(int state, Reply reply = {}) override;
    void setBoardModel(const QString &model, Reply reply = {}) override;
    void setPagesOn(bool on, Reply reply = {}) override;
    void openBoardModelDialog(Reply reply = {}) override;
    void setRecording(bool on, Reply reply = {}) override;
    void saveStill(Reply reply = {}) override;
    void saveStillTo(const QString &path, Reply reply = {}) override;

    void setFareDisplay(const QString &choiceKey, Reply reply = {}) override;
    void setFareRows(const QString &rowsKey, Reply reply = {}) override;
    void setFourDigits(bool on, Reply reply = {}) override;

    PanelState state() const override;

    // The panel's handlers have run and none waits: tells of a change since
    // the last report, once.
    void report();

private:
    // Runs `handler` through the gate when `allowed` says its control takes
    // a click then; `toggles` when it sets a control whose own handler then
    // runs next through the gate, so that the reply waits for that too.
    void run(std::function<bool()> allowed, std::function<void()> handler, Reply reply,
        bool toggles = false);
    // Runs an announcement step; the entry it moved onto is being said.
    void step(std::function<bool()> allowed, std::function<void()> handler, Reply reply);
    // The engine tells no one when it falls silent: while someone listens
    // for changes, it is asked now and then, and its silence is a change.
    void watchSpeech();

    PanelHost &m_host;
    frmCtl &m_panel;
    // Before the state that is read from it at construction.
    bool m_speaking = false;
    PanelState m_last;
    QTimer *m_speechWatch = nullptr;
};
