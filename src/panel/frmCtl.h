#pragma once

#include "faredata/FareFile.h"

#include <QKeySequence>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace IniRecords {
struct CtrlDataInfo;
}

class BoardModelControl;
class PanelActions;
class PanelControl;
class PanelHost;
class PicturePane;
class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QScrollBar;
class YieldGate;

// The driver's control panel: route entry by keypad or digit lists, reset,
// stepping, display clear, late-night fare, backlight, the scroll sliders,
// the announcement buttons and the ticket preview.
class frmCtl : public QWidget
{
    Q_OBJECT
public:
    explicit frmCtl(PanelHost &host);
    ~frmCtl() override;

    // Entry panels: Frame1[1] keypad, Frame1[0] digit lists.
    std::array<QFrame *, 2> Frame1 {};
    QFrame *Label9 = nullptr;
    std::array<QLabel *, 3> Label2 {};
    std::array<QPushButton *, 12> CommandButton1 {};
    std::array<QPushButton *, 2> Command1 {};
    QLabel *Label5 = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *Label7 = nullptr;
    // Built when the list panel first comes to the front; until then no
    // digit can have been picked on them.
    std::array<QListWidget *, 5> List2 {};
    std::array<QListWidget *, 3> List3 {};

    QPushButton *Check1 = nullptr; // display clear, a check box in button style
    std::array<QPushButton *, 2> Command2 {};
    QGroupBox *grpM_Tape = nullptr;
    QPushButton *cmdTapeBack = nullptr;
    QPushButton *cmdTapeNext = nullptr;
    QPushButton *cmdTapeStop = nullptr;
    QPushButton *cmdTapeSet = nullptr;

    QGroupBox *Frame2 = nullptr;
    std::array<QRadioButton *, 3> Option4 {};
    QFrame *Frame6 = nullptr;
    std::array<QScrollBar *, 2> HScroll1 {};
    std::array<QLabel *, 2> Label3 {};
    std::array<QLabel *, 2> Label1 {};
    QCheckBox *Check2 = nullptr;
    QPushButton *Command4 = nullptr;
    QPushButton *Command8 = nullptr;
    QPushButton *Check4 = nullptr; // preview toggle, a check box in button style
    QLabel *Label4 = nullptr;
    PicturePane *picSeirikenPrev = nullptr;
    QComboBox *Combo1 = nullptr;
    QMenu *MnuHide = nullptr;
    QAction *MnuHideCopy = nullptr;

    // -1: the digit keys enter the route; 0: they enter the section.
    qint16 KeyEntryMode = 0;
    // The entry panel last sent to the back: 0 lists, 1 keypad.
    qint16 EntryPanel = 0;
    // The ticket date fixed at the last route setting.
    QString TicketDate;

    // Window sizes in pixels (5295 x 2595 twips; 9000 and 5385 with the
    // preview open and closed).
    static constexpr int InitialWidth = 353;
    static constexpr int PanelHeight = 173;
    static constexpr int PreviewOpenWidth = 600;
    static constexpr int PreviewClosedWidth = 359;

    // Handlers, named after their controls.
    void CommandButton1_Click(int index);
    void List2_Click(int index);
    void List3_Click(int index);
    void Frame1_DblClick(int index);
    void Command1_Click(int index);
    void Command2_Click(int index);
    void Check1_Click();
    void Check4_Click();
    void HScroll1_Change(int index);
    void Command4_Click();
    void Command8_Click();
    void MnuHideCopy_Click();
    void cmdTapeBack_Click();
    void cmdTapeNext_Click();
    void cmdTapeStop_Click();
    void cmdTapeSet_Click();
    void Option4_Click(int index);
    // The company chosen for the ticket shows on the preview at once.
    void Combo1_Click();
    // The picture of the backlight state that is set, ON2 when none is.
    void showBacklightPicture();
    // The ticket plug-in chosen in the options: the preview takes its size
    // and the company list its names; `fresh` empties the list first (a newly
    // chosen file), whether the plug-in loads or not. Nothing else changes
    // for a path that loads nothing. Returns whether it loaded.
    bool takeTicketPlugin(const QString &pluginPath, bool fresh);

    // Sets a route chosen in the route list: the keypad's displays take the
    // route and the section, and the keypad's reset sets it, with its
    // refusals, lamp test and sounds. A handler: run it through the gate.
    void setRouteFromList(const QString &route, qint16 section);
    // A fare table saved for route: when that route is set, the table in
    // force becomes it and the stop in force is shown again, without a new
    // route setting. Runs when the panel is free.
    void takeSavedFareTable(const QString &route, const std::vector<FareRecord> &records);

    // Every action of the board, as a click on its control runs it.
    PanelActions &actions();
    // Something the state shows changed outside the panel's handlers (the
    // recording): reported now, or when the handler running returns.
    void noteStateChange();

    // The last box the panel's handlers showed, so that a caller other than
    // the user can hear why an action was refused.
    struct Message
    {
        QString text;
        QString detail;
    };
    Message lastMessage() const { return m_message; }
    void forgetMessage() { m_message = {}; }

    // Shows stop n (FareTable row) on the whole board.
    void DispData(qint16 n);
    // The fares of stop n and the information numbers, on the page in
    // front; with blankUnreached the boxes that no fare reaches show 0.
    void writeFareBoxes(qint16 n, bool blankUnreached);
    // The board's model and pages, as the panel applies them.
    BoardModelControl &boardModels() { return *m_models; }

    // Input handlers run through here, one at a time: what arrives while
    // one yields runs after it returns, in order.
    void whenFree(std::function<void()> handler);
    // How many refreshes are running now, one inside another's yield.
    int refreshDepth() const { return m_refreshDepth; }
    // Whether the route setting is in its lamp-test pause, read-only.
    bool inLampTest() const { return m_inLampTest; }

    // The panel's state and position for the settings file.
    void GetCtrlDataInfo(IniRecords::CtrlDataInfo &info) const;
    // Restores them, running the handlers a user's change would run, and
    // swaps the entry panels as the saved double-click did. Returns 0, or
    // the run-time error that stopped it.
    int SetCtrlDataInfo(const IniRecords::CtrlDataInfo &info);

    // Gives another window (the large board view) the panel's keys, through
    // the same controls, except the keys that window has for itself.
    void shareKeysWith(QWidget *window);

    // The five lines of the version box.
    static QString versionText(int currentYear);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void buildDigitLists();
    void installShortcuts();
    void addWindowKey(QWidget *window, const QKeySequence &key, const std::function<void()> &press);
    void load();
    void refreshCurrentStop();
    // The ticket preview of stop n: cleared, and drawn when the preview is on.
    void drawTicket(qint16 n);
    bool receivesPanelInput(const QObject *receiver) const;
    bool routeSetting(int index);
    // A box of the panel's own, remembered for lastMessage().
    // `error` shows it as an error, with its title and mark.
    void showMessage(const QString &text, const QString &detail = {}, bool error = false);
    // Moves the panel left as far as a width of `width` needs to stay
    // whole inside its screen's available area.
    void keepWholeOnScreen(int width);

    PanelHost &m_app;
    // Every key of the panel and what it presses, to share with other windows.
    std::vector<std::pair<QKeySequence, std::function<void()>>> m_keys;
    // Counts the refreshes and display clears, so that a refresh can tell
    // whether another one ran inside its yield.
    quint64 m_boardChanges = 0;
    int m_refreshDepth = 0;
    std::unique_ptr<YieldGate> m_gate;
    // The route setting's lamp test is running, with the event loop.
    bool m_inLampTest = false;
    bool m_closeAfterLampTest = false;
    std::unique_ptr<BoardModelControl> m_models;
    PanelControl *m_actions = nullptr;
    Message m_message;
};
