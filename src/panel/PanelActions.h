#pragma once

#include "panel/PanelState.h"

#include <QObject>
#include <QString>

#include <functional>

// Every action a user can take on the board, in one place for every way in:
// the keys, the menus, the route list, the ride's script, assistive
// technology and remote control. Each action runs the panel's own handler
// through its input gate, exactly as a click on its control does: after a
// handler that is running (the route setting's lamp test), in order, and
// not at all where the control is locked, as a click on it does nothing.
// Nothing here names a widget, so that callers without windows can use it.
class PanelActions : public QObject
{
    Q_OBJECT
public:
    // How an action ended, once it has run. `done` is false when it was
    // refused: `message` and `detail` then hold the texts of the box the
    // panel showed, as a click shows it, or are empty where the control was
    // locked (or the model unknown) and a click does nothing.
    struct Result
    {
        bool done = true;
        QString message;
        QString detail;
    };
    using Reply = std::function<void(const Result &)>;

    using QObject::QObject;

    // The route and its starting section, as the route list sets them: the
    // keypad's displays take them and its reset sets the route.
    virtual void setRoute(const QString &route, int section, Reply reply = {}) = 0;
    virtual void forward(Reply reply = {}) = 0;
    virtual void back(Reply reply = {}) = 0;
    virtual void announcementNext(Reply reply = {}) = 0;
    virtual void announcementBack(Reply reply = {}) = 0;
    virtual void announcementStop(Reply reply = {}) = 0;
    virtual void setLateNight(bool on, Reply reply = {}) = 0;
    virtual void setCleared(bool on, Reply reply = {}) = 0;
    // 0 OFF, 1 ON1, 2 ON2.
    virtual void setBacklight(int state, Reply reply = {}) = 0;
    // A model by its key; an unknown key is refused.
    virtual void setBoardModel(const QString &model, Reply reply = {}) = 0;
    virtual void setPagesOn(bool on, Reply reply = {}) = 0;
    // The dialog of the model, the pages and their seconds.
    virtual void openBoardModelDialog(Reply reply = {}) = 0;
    // Starts or stops the live recording when it is not so already.
    virtual void setRecording(bool on, Reply reply = {}) = 0;
    // "画像として保存…": asks where, and saves the board as a picture.
    virtual void saveStill(Reply reply = {}) = 0;
    // The board's picture, at its own size, saved as PNG to `path` without
    // asking: a caller away from the screen names the file. A path that is
    // not absolute, or that cannot be written, is refused with the reason
    // and no box, since no one at the panel asked.
    virtual void saveStillTo(const QString &path, Reply reply = {}) = 0;

    // The fares the boxes show, by their own keys: "cash", "cash-ic",
    // "adult-child"; how two of them show, "two" or "turns", which is
    // locked while the boxes show the cash fare alone; and four digits.
    // An unknown key is refused.
    virtual void setFareDisplay(const QString &choiceKey, Reply reply = {}) = 0;
    virtual void setFareRows(const QString &rowsKey, Reply reply = {}) = 0;
    virtual void setFourDigits(bool on, Reply reply = {}) = 0;

    virtual PanelState state() const = 0;

signals:
    // Once for each change of state(), after the handler that made it has
    // run, however many controls it wrote.
    void stateChanged();
};
