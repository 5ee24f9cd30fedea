#pragma once

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <memory>

namespace IniRecords {
struct FormInfo;
}

class BoardView;
class QAction;
class ChimeiCtl_B;
class M_Degit;
class QMouseEvent;
class QPaintEvent;

// The fare board: a borderless window whose face is a panel picture, with
// the 32 fare boxes, their ticket-number labels, the stop-name column and
// two clock boxes placed on it.
class Form1 : public QWidget
{
    Q_OBJECT
public:
    explicit Form1(QWidget *parent = nullptr);
    ~Form1() override;

    // Fare boxes 1..32; box 0 is hidden and never addressed.
    M_Degit *Degit(int i) const { return m_degit.at(std::size_t(i)); }
    // Ticket-number labels 1..32; label 0 is hidden and never addressed.
    QLabel *lblSeiriNum(int i) const { return m_label.at(std::size_t(i)); }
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
    BoardView *boardView() const { return m_view.get(); }

    // The recording entries of the board's menus: "録画開始" or "録画停止"
    // as the recording stands, and "画像として保存…".
    void setRecordingShown(bool recording);
    QAction *recordAction() const { return m_recordAction; }
    QAction *stillAction() const { return m_stillAction; }

    // True when a directory search for path finds a file (not a folder).
    static bool FileExists(const QString &path);
    // The board's outline for a client rectangle and a corner ellipse.
    static QRegion roundedRegion(const QRect &rect, int ellipseWidth, int ellipseHeight);

signals:
    void recordToggleRequested();
    void stillImageRequested();

protected:
    // The board has no close box; the program ends only through the panel.
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    // Hands the drag of the borderless board to the window manager.
    virtual bool beginSystemMove();

private:
    void redrawFace();
    void addBoardViewEntry();
    void addRecordingEntries();

    std::array<M_Degit *, 33> m_degit {};
    std::array<QLabel *, 33> m_label {};
    std::array<M_Degit *, 2> m_time {};
    ChimeiCtl_B *m_chimei = nullptr;
    QTimer m_timer;
    QImage m_picture;
    QImage m_face;
    std::array<QImage, 3> m_res;
    QPointer<QWidget> m_panel;
    QAction *m_recordAction = nullptr;
    QAction *m_stillAction = nullptr;
    // Last, so that it goes before the board's controls that it watches.
    std::unique_ptr<BoardView> m_view;
};
