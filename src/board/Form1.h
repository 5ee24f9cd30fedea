#pragma once

#include "board/BoardModel.h"
#include "board/FareDisplay.h"
#include "board/PageTurner.h"

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <map>
#include <memory>
#include <vector>

namespace IniRecords {
struct FormInfo;
}

class BoardView;
class QAction;
class QActionGroup;
class QMenu;
class ChimeiCtl_B;
class M_Degit;
class QMouseEvent;
class QPaintEvent;

// The fare board: a borderless window whose face is a panel picture, with
// the fare boxes (32 on the standard model), their ticket-number labels, the
// stop-name column and two clock boxes placed on it.
class Form1 : public QWidget
{
    Q_OBJECT
public:
    explicit Form1(QWidget *parent = nullptr);
    ~Form1() override;

    // Fare boxes 1 ... boxCount(); box 0 is hidden and never addressed.
    M_Degit *Degit(int i) const { return m_degit.at(std::size_t(i)); }
    // Ticket-number labels 1 ... boxCount(); label 0 is hidden and never addressed.
    QLabel *lblSeiriNum(int i) const { return m_label.at(std::size_t(i)); }
    int boxCount() const { return int(m_degit.size()) - 1; }

    // The board model in force, and a change of it: the window takes the
    // model's size and picture, boxes 1 ... 32 stay as they are, and the
    // boxes and labels of a larger model take the colours, rules and
    // numbering of the first 32 (box k the rules of box (k - 1) mod 32 + 1).
    BoardModel model() const { return BoardModel::of(m_modelId); }
    void setModel(BoardModel::Id id);

    // The pages of ticket numbers, and showing page `page` of `pageCount`:
    // the labels take the page's ticket numbers, and the page mark shows
    // when there is more than one page.
    PageTurner &pages() { return m_pages; }
    const PageTurner &pages() const { return m_pages; }
    void showPage(int page, int pageCount);
    int labelPage() const { return m_labelPage; }
    QLabel *pageMark() const { return m_pageMark; }
    // What the right-button menu shows as chosen.
    void showModelChoice(BoardModel::Id id, bool pages);
    // The fares the boxes show: the user's choice, and whether the route in
    // force has the second kind. Cash alone leaves the board as it always
    // was; two kinds put the second in a lower row of every box, or in turns
    // with the first, with the kinds' captions in the top band. Four digits
    // go over the boxes' Keta while on.
    void setFareDisplay(FareDisplay::Choice choice, FareDisplay::Rows rows, bool fourDigits,
        bool secondAvailable);
    FareDisplay::Choice fareChoice() const { return m_fareChoice; }
    FareDisplay::Rows fareRows() const { return m_fareRows; }
    bool fourDigits() const { return m_fourDigits; }
    // Whether the boxes hold a second fare for the route in force.
    bool showsSecondFare() const;
    // The caption of the fares in the top band; hidden for cash alone.
    QLabel *fareCaption() const { return m_fareCaption; }
    // Whether the boxes' fares are lit: a cleared display darkens the caption too.
    void setFaresLit(bool lit);
    // Catches the turns up with the board's clock (SystemClock::elapsedMs).
    void advanceFareTurn();
    bool secondFareInFront() const { return m_secondInFront; }
    // What the right-button menu shows as chosen.
    void showFareChoice(FareDisplay::Choice choice, FareDisplay::Rows rows, bool fourDigits);

    // The clock boxes: 0 hours, 1 minutes; hidden on this board.
    M_Degit *TimeDegit(int i) const { return m_time.at(std::size_t(i)); }
    ChimeiCtl_B *ChimeiCtl() const { return m_chimei; }
    QTimer *Timer1() { return &m_timer; }

    // The background picture, drawn from the top-left at its own size.
    QImage picture() const { return m_picture; }
    void setPicture(const QImage &image);
    // The built-in panels for backlight OFF, ON1 and ON2.
    QImage imgRes(int i) const { return m_res.at(std::size_t(i)); }
    void setImgRes(int i, const QImage &image) { m_res.at(std::size_t(i)) = image; }

    // What the board's surface shows under its controls, in logical pixels.
    const QImage &face() const { return m_face; }

    // The control panel is disabled while the digit settings dialog is open.
    void setControlPanel(QWidget *panel) { m_panel = panel; }

    // Rounds the board's outline: a rounded rectangle over the client area
    // with a corner ellipse of 2 x 2 pixels.
    void applyRoundedOutline();
    // The outline's region belongs to the window and goes with it.
    void DeleteRgn();

    // Writes the ticket-number texts for a numbering style (see SeirikenLabels).
    void SeirikenNumSet(qint16 style, qint16 pad);

    // Switches the panel picture for backlight state index (0 OFF, 1 ON1,
    // 2 ON2): the user's panel at userPanelPath when useUserPanel, else the
    // state's built-in panel. A missing or unnamed user panel leaves the
    // picture as it is. Returns 0, or the error code for
    // PanelPicture::errorMessage; the caller colours the labels afterwards,
    // whatever happened.
    int switchPanel(int index, bool useUserPanel, const QString &userPanelPath);
    void setLabelColour(const QColor &colour);

    // The clock tick: hours and minutes of the system clock into the clock boxes.
    void Timer1_Timer();
    // A double-click on fare box index: the digit settings dialog, whose
    // three rules, when confirmed, go to all 32 boxes.
    void Degit_DblClick(int index);

    // The board's position for the settings file, and its restoring.
    void GetFormInfo(IniRecords::FormInfo &info) const;
    void SetFormInfo(const IniRecords::FormInfo &info);

    // The board large on a screen of its own, made on first use.
    void openBoardView();

    // The board's menu, opened by the right button, the menu key or
    // Shift+F10 on the board, and by the panel's key for it. It holds the
    // board's actions as they are when it opens.
    QMenu *boardMenu() const { return m_menu; }
    void openMenu(const QPoint &globalPos, bool fromKeyboard);
    void openMenuFromKeyboard();
signals:
    // The user's choices in the right-button menu, for the owner to apply.
    void modelRequested(BoardModel::Id id);
    void pagesRequested(bool on);
    void modelDialogRequested();
    void fareChoiceRequested(FareDisplay::Choice choice);
    void fareRowsRequested(FareDisplay::Rows rows);
    void fourDigitsRequested(bool on);

public:
    BoardView *boardView() const { return m_view.get(); }

signals:
    // The large view exists now, so that the panel's keys can be shared with it.
    void boardViewCreated(QWidget *view);

public:
    // The recording entries of the board's menus: "録画開始" or "録画停止"
    // as the recording stands, and "画像として保存…".
    void setRecordingShown(bool recording);
    QAction *recordAction() const { return m_recordAction; }
    QAction *stillAction() const { return m_stillAction; }
    QAction *videoExportAction() const { return m_videoExportAction; }
    // Shows the live recording's scale (0: automatic) and frame rate.
    void showRecordingChoice(int scale, int fps);

    // True when a directory search for path finds a file (not a folder).
    static bool FileExists(const QString &path);
    // The board's outline for a client rectangle and a corner ellipse.
    static QRegion roundedRegion(const QRect &rect, int ellipseWidth, int ellipseHeight);

signals:
    // "路線一覧…" of the right-button menu, on the board or its large view.
    void routeListRequested();
    // "運賃表を印刷…": the loaded route's fare table on paper or in a PDF.
    void fareTablePrintRequested();
    // "放送を編集…": the announcements of the route now set.
    void announcementEditRequested();
    // The help menu's entries: the help at the board's part, the key table
    // and "バージョン情報".
    void helpRequested();
    void keyTableRequested();
    void aboutRequested();
    void fareEditorRequested();
    void recordToggleRequested();
    void stillImageRequested();
    void videoExportRequested();
    void recordScaleRequested(int scale);
    void recordFpsRequested(int fps);
    // "Web パネル…": the window that turns the web panel on and pairs a browser.
    void webPanelRequested();

protected:
    // The board has no close box; the program ends only through the panel.
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Hands the drag of the borderless board to the window manager.
    virtual bool beginSystemMove();

private:
    void redrawFace();
    void addBoardViewEntry();
    void addBoardModelEntries();
    M_Degit *makeBox(int i);
    QLabel *makeLabel(int i);
    void placePieces();
    void writeLabels();
    void nameBox(int i);
    QImage modelPicture(BoardModel::Id id);
    void addRecordingEntries();
    void addRecordingChoices();
    void addHelpEntries();
    void addFareDisplayEntries();
    void applyFareLayout(M_Degit *box) const;
    void writeFareCaption();

    BoardModel::Id m_modelId = BoardModel::Id::Standard32;
    std::vector<M_Degit *> m_degit;
    std::vector<QLabel *> m_label;
    QLabel *m_pageMark = nullptr;
    PageTurner m_pages;
    // The numbering the options gave last, and the page the labels show.
    qint16 m_labelStyle = 0;
    qint16 m_labelPad = 0;
    int m_labelPage = 0;
    bool m_rounded = false;
    std::map<BoardModel::Id, QImage> m_modelPictures;
    QActionGroup *m_modelGroup = nullptr;
    QAction *m_pagesAction = nullptr;
    QMenu *m_menu = nullptr;
    FareDisplay::Choice m_fareChoice = FareDisplay::Choice::CashOnly;
    FareDisplay::Rows m_fareRows = FareDisplay::Rows::Two;
    bool m_fourDigits = false;
    bool m_secondAvailable = false;
    bool m_secondInFront = false;
    bool m_faresLit = true;
    QLabel *m_fareCaption = nullptr;
    QTimer m_turnTimer;
    QActionGroup *m_fareGroup = nullptr;
    QActionGroup *m_fareRowsGroup = nullptr;
    QAction *m_fourDigitsAction = nullptr;
    std::array<M_Degit *, 2> m_time {};
    ChimeiCtl_B *m_chimei = nullptr;
    QTimer m_timer;
    QImage m_picture;
    QImage m_face;
    std::array<QImage, 3> m_res;
    QPointer<QWidget> m_panel;
    QAction *m_recordAction = nullptr;
    QAction *m_stillAction = nullptr;
    QAction *m_videoExportAction = nullptr;
    QAction *m_recordSettingsAction = nullptr;
    QActionGroup *m_recordScaleGroup = nullptr;
    QActionGroup *m_recordFpsGroup = nullptr;
    // Last, so that it goes before the board's controls that it watches.
    std::unique_ptr<BoardView> m_view;
};
