#pragma once

#include "board/BoardScale.h"
#include "board/BoardViewSettings.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <array>

class QAction;
class QActionGroup;
class QMenu;
class QScreen;

// The fare board large, for a big screen: the board's whole picture, live,
// scaled by a whole factor with nearest-pixel scaling on a black surround,
// in a window of its own or full screen on a chosen screen.
//
// The view keeps the board's picture in an image and takes again only the
// parts the board has repainted, at most once a display frame. While it is
// closed or minimised it watches nothing and keeps no image.
class BoardView : public QWidget
{
    Q_OBJECT
public:
    explicit BoardView(QWidget *board);
    ~BoardView() override;

    // Shows the view as it was left last time, or brings it to the front.
    void open();
    // Entries of the board's own menu that the view's menu offers as well,
    // above its closing entry.
    void addMenuEntries(const QList<QAction *> &actions);

    // The whole factor the picture is drawn at now.
    int factor() const;
    const BoardViewSettings &state() const { return m_state; }
    // Window mode at a whole factor: the window takes the scaled picture's size.
    void setFactor(int factor);
    // Window mode with the largest whole factor that fits the window.
    void setFitWindow();
    // Full screen on the chosen screen, or back to the window.
    void setFullScreenView(bool on);
    // The screen for full screen, by name.
    void setScreenName(const QString &name);
    // The screen the view goes to: the chosen one, else one the board is not
    // on, else the primary screen.
    QScreen *targetScreen() const;

    // The board's picture as last taken, and where the view draws it.
    const QImage &picture() const { return m_picture; }
    QRect pictureRect() const;

    // The shortest time between two pictures, in milliseconds; 0 follows
    // the screen's refresh rate.
    void setFrameInterval(int ms) { m_frameInterval = ms; }
    int frameIntervalMs() const;

    // The view's menu, opened by the right button, the menu key or Shift+F10.
    QMenu *menu() const { return m_menu; }
    void openMenu(bool fromKeyboard, const QPoint &globalPos);

signals:
    // "路線一覧…" of the view's menu; the board passes it on.
    void routeListRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void buildMenu();
    void updateMenu();
    void fillScreenMenu();
    void startWatching();
    void stopWatching();
    void watch(QWidget *widget);
    void boardChanged(QWidget *widget, const QRegion &region);
    void scheduleFrame();
    void showFrame();
    void takeWhole();
    // Window mode at the chosen size; leaving full screen, the window comes
    // back where it was, and with its size when `backAsItWas`.
    void applyWindowMode(bool backAsItWas = false);
    void goFullScreen();
    void placeOn(QScreen *screen);
    void saveState();
    QSize boardSize() const;

    QPointer<QWidget> m_board;
    BoardViewSettings m_state;
    QImage m_picture;
    // Board pixels repainted since the last picture.
    QRegion m_dirty;
    // The board asked to be repainted but has not painted (it is not on
    // screen), so what changed is not known.
    bool m_unknownChange = false;
    bool m_taking = false;
    bool m_watching = false;
    bool m_placed = false;
    // Outer top-left and inner size of the window before full screen.
    QRect m_windowPlace;
    QTimer m_frame;
    QElapsedTimer m_sinceFrame;
    int m_frameInterval = 0;

    QMenu *m_menu = nullptr;
    QActionGroup *m_sizeGroup = nullptr;
    std::array<QAction *, BoardScale::MaxFactor + 1> m_factorAction {};
    QAction *m_fitAction = nullptr;
    QAction *m_fullScreenAction = nullptr;
    QMenu *m_screenMenu = nullptr;
};
