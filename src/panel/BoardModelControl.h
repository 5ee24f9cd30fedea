#pragma once

#include "board/BoardModelSettings.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

class BoardModelDialog;
class PanelHost;
class LongRouteNotice;
class frmCtl;

// Applies the board's model and its pages as the user chooses them, from
// the board's menu, the keys, the dialog or the notice: at once, keeping
// the route and the stop in force, and kept in the user's configuration.
// It turns the pages of the route in force and tells the user, once for a
// route, when the route has ticket numbers that the board cannot show or
// fares that its three-digit boxes cannot show whole.
class BoardModelControl : public QObject
{
    Q_OBJECT
public:
    BoardModelControl(PanelHost &host, frmCtl &panel);
    ~BoardModelControl() override;

    const BoardModelSettings &settings() const { return m_settings; }
    void setModel(BoardModel::Id id);
    void setPagesEnabled(bool on);
    void setPageSeconds(int seconds);
    // The fares the boxes show, how two kinds show, and four digits.
    void setFareChoice(FareDisplay::Choice choice);
    void setFareRows(FareDisplay::Rows rows);
    void setFourDigits(bool on);
    // The rules that give a kind the route's data lacks.
    FareKinds::Rules fareRules() const;
    // All of them at once, as the dialog gives them.
    void apply(const BoardModelSettings &values);
    void openDialog();

    // Route setting: a new route is in the table (before the lamp test),
    // and the route numbered `routeNumber` is in force (before its refresh).
    void routeLoading();
    void routeSet(const QString &routeNumber);
    // A refresh of stop `stopNumber`: the pages follow the tickets that
    // passengers on board can hold there.
    void stopInForce(int stopNumber);

    // The board's fares as the settings and the route in force have them;
    // again when the route's kinds were saved anew.
    void showFareDisplay();

    // Made on first use; null until then.
    LongRouteNotice *notice() const { return m_notice.get(); }
    BoardModelDialog *dialog() const { return m_dialog.get(); }

private:
    bool routeInForce() const;
    int highestTicketNumber() const;
    BoardPages::Plan planAt(int stopNumber) const;
    void replan();
    void showPageInFront();
    LongRouteNotice &ensureNotice();
    void save();

    PanelHost &m_app;
    frmCtl &m_panel;
    BoardModelSettings m_settings;
    // The routes the user has been told about in this run: too long for
    // the board, and with fares above the boxes' three digits.
    QSet<QString> m_told;
    QSet<QString> m_toldFares;
    std::unique_ptr<LongRouteNotice> m_notice;
    std::unique_ptr<BoardModelDialog> m_dialog;
};
