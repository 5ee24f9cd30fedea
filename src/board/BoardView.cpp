/*
 * Draws an enlarged live copy of another widget, the board. An event filter on the board and its
 * children collects repainted regions, a single-shot timer paces the frames, showFrame renders the
 * changes into m_picture, and paintEvent scales that image into the window. m_state holds the
 * chosen size, mode and screen; the menu, keys and mouse change it through the setters, which
 * adjust a visible window, save, and refresh the menu. Showing the view starts the watching and
 * hiding it stops it and drops the image.
 */
#include "board/BoardView.h"

#include "platform/MenuOwnerAccessible.h"
#include "platform/WindowFrame.h"

#include <QAction>
#include <QActionGroup>
#include <QChildEvent>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QSignalBlocker>

#include <algorithm>

namespace {

QString titleFor(int factor)
{
    return QStringLiteral("拡大表示 ×%1").arg(factor);
}

} // namespace

BoardView::BoardView(QWidget *board)
    : QWidget(nullptr)
    , m_board(board)
{
    setObjectName(QStringLiteral("BoardView"));
    MenuOwnerAccessible::exposeMenusOf(this);
    setWindowTitle(titleFor(m_state.factor));
    setAccessibleName(QStringLiteral("拡大表示"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The view is a display: opening it leaves the keyboard with the panel.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // At this minimum, factor 1 still shows the whole board.
    setMinimumSize(boardSize());

    // Each frame is armed by scheduleFrame, so a board that does not change runs no timer.
    m_frame.setSingleShot(true);
    m_frame.setTimerType(Qt::PreciseTimer);
    connect(&m_frame, &QTimer::timeout, this, &BoardView::showFrame);
    buildMenu();
}

BoardView::~BoardView()
{
    stopWatching();
}

QSize BoardView::boardSize() const
{
    // m_board turns null when the board is destroyed; the size of the last picture then keeps the
    // geometry usable.
    return m_board ? m_board->size() : m_picture.size();
}

int BoardView::factor() const
{
    // Both the wish and the real window state are asked, since they can differ until changeEvent
    // has brought them together. A 600×400 board on a 1920×1080 screen gets min(3, 2) = 2.
    if (m_state.fullScreen || m_state.fitWindow || isFullScreen())
        return BoardScale::fitFactor(size(), boardSize());
    return m_state.factor;
}

QRect BoardView::pictureRect() const
{
    return BoardScale::placement(size(), boardSize(), factor());
}

int BoardView::frameIntervalMs() const
{
    if (m_frameInterval > 0)
        return m_frameInterval;
    const QScreen *s = screen();
    const qreal rate = s ? s->refreshRate() : 60.0;
    // 60 Hz gives 16 ms and 144 Hz gives 6 ms. A rate of 1 or less is taken as unknown and gives
    // 16 ms, and a very slow screen is held to 100 ms.
    return rate > 1.0 ? std::clamp(int(1000.0 / rate), 1, 100) : 16;
}

void BoardView::buildMenu()
{
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("BoardViewMenu"));
    // The factors and the fit entry share one exclusive group, so checking one unchecks the
    // others.
    m_sizeGroup = new QActionGroup(this);
    m_sizeGroup->setExclusive(true);
    for (int k = BoardScale::MinFactor; k <= BoardScale::MaxFactor; ++k) {
        auto *action = new QAction(QStringLiteral("×%1").arg(k), this);
        action->setObjectName(QStringLiteral("factor%1").arg(k));
        action->setCheckable(true);
        // The digit keys follow each other in Qt's key codes, so k gives the keys 1 to 8. This
        // holds only while MaxFactor stays below 10.
        action->setShortcut(QKeySequence(Qt::Key_0 + k));
        action->setActionGroup(m_sizeGroup);
        connect(action, &QAction::triggered, this, [this, k] { setFactor(k); });
        // Indexed by the factor itself; slot 0 stays null, which is why the array has MaxFactor +
        // 1 places.
        m_factorAction[std::size_t(k)] = action;
        // The action is added to the widget as well as to the menu, so that its shortcut works
        // while the menu is closed.
        addAction(action);
        m_menu->addAction(action);
    }
    m_fitAction = new QAction(QStringLiteral("ウィンドウに合わせる"), this);
    m_fitAction->setObjectName(QStringLiteral("fitWindow"));
    m_fitAction->setCheckable(true);
    m_fitAction->setShortcut(QKeySequence(Qt::Key_0));
    m_fitAction->setActionGroup(m_sizeGroup);
    connect(m_fitAction, &QAction::triggered, this, &BoardView::setFitWindow);
    addAction(m_fitAction);
    m_menu->addAction(m_fitAction);
    m_menu->addSeparator();

    m_fullScreenAction = new QAction(QStringLiteral("全画面表示"), this);
    m_fullScreenAction->setObjectName(QStringLiteral("fullScreen"));
    m_fullScreenAction->setCheckable(true);
    m_fullScreenAction->setShortcut(QKeySequence(Qt::Key_F11));
    connect(m_fullScreenAction, &QAction::triggered, this, &BoardView::setFullScreenView);
    addAction(m_fullScreenAction);
    m_menu->addAction(m_fullScreenAction);
    m_screenMenu = m_menu->addMenu(QStringLiteral("表示する画面"));
    m_screenMenu->setObjectName(QStringLiteral("screens"));
    // Filled anew at each opening, because screens may come and go while the view exists.
    connect(m_screenMenu, &QMenu::aboutToShow, this, &BoardView::fillScreenMenu);
    m_menu->addSeparator();

    // The board's model and pages, the same entries as on the board itself.
    const QStringList boardEntries {QStringLiteral("actBoardModels"), QStringLiteral("actPages"),
        QStringLiteral("actBoardModelDialog")};
    if (m_board) {
        // These are the board's own QAction objects, not copies, so text, check mark and enabled
        // state stay the same in both menus. The board must have them before the view is
        // constructed; later ones are not picked up here.
        for (QAction *entry : m_board->actions()) {
            if (boardEntries.contains(entry->objectName()))
                m_menu->addAction(entry);
        }
        m_menu->addSeparator();
    }

    auto *routes = new QAction(QStringLiteral("路線一覧…"), this);
    routes->setObjectName(QStringLiteral("routeList"));
    connect(routes, &QAction::triggered, this, &BoardView::routeListRequested);
    m_menu->addAction(routes);
    m_menu->addSeparator();

    auto *close = new QAction(QStringLiteral("閉じる"), this);
    close->setObjectName(QStringLiteral("closeView"));
    close->setShortcut(QKeySequence::Close);
    connect(close, &QAction::triggered, this, &QWidget::close);
    addAction(close);
    // The closing entry must stay the last one added: addMenuEntries finds it by that place.
    m_menu->addAction(close);
    updateMenu();
}

void BoardView::addMenuEntries(const QList<QAction *> &actions)
{
    // Inserting before the last entry keeps it last, so repeated calls add further groups in
    // order, each followed by its own separator.
    QAction *closeEntry = m_menu->actions().constLast();
    m_menu->insertActions(closeEntry, actions);
    m_menu->insertSeparator(closeEntry);
}

// Brings check marks and title in line with m_state and the window size. It changes no state, so
// the event handlers may call it freely.
void BoardView::updateMenu()
{
    // Showing the state is no choice of the user's; nothing may fire.
    const QSignalBlocker blocker(m_sizeGroup);
    if (m_state.fitWindow)
        m_fitAction->setChecked(true);
    else
        m_factorAction[std::size_t(m_state.factor)]->setChecked(true);
    m_fullScreenAction->setChecked(m_state.fullScreen);
    // The title shows the factor in use, not the stored one: with 2 stored and a fitted window
    // that has room for 4, it reads ×4.
    const QString title = titleFor(factor());
    if (windowTitle() != title)
        setWindowTitle(title);
}

void BoardView::fillScreenMenu()
{
    m_screenMenu->clear();
    const QScreen *current = targetScreen();
    auto *group = new QActionGroup(m_screenMenu);
    for (QScreen *s : QGuiApplication::screens()) {
        const QString name = s->name();
        const QSize size = s->geometry().size();
        QAction *action = m_screenMenu->addAction(
            QStringLiteral("%1 (%2×%3)").arg(name).arg(size.width()).arg(size.height()));
        action->setCheckable(true);
        action->setChecked(s == current);
        action->setActionGroup(group);
        // The name is captured rather than the QScreen pointer, since the screen may be unplugged
        // while the menu is open.
        connect(action, &QAction::triggered, this, [this, name] { setScreenName(name); });
    }
}

// A chosen screen that is not connected falls through to the next choices, but its name stays in
// m_state and counts again once the screen is back. With a single screen, the loops find nothing
// but that screen or end at the primary one.
QScreen *BoardView::targetScreen() const
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (QScreen *s : screens) {
        if (!m_state.screen.isEmpty() && s->name() == m_state.screen)
            return s;
    }
    // A big screen beside the board is what the view is for.
    const QScreen *boardScreen = m_board ? m_board->screen() : nullptr;
    for (QScreen *s : screens) {
        if (s != boardScreen)
            return s;
    }
    return QGuiApplication::primaryScreen();
}

void BoardView::open()
{
    // A visible view already holds the current state, so the file is read only when the view comes
    // up from hidden.
    if (!isVisible())
        m_state = BoardViewSettings::load();
    if (m_state.fullScreen) {
        goFullScreen();
    } else {
        // The size and place are set before show, so the window does not appear at a wrong size
        // first.
        applyWindowMode();
        show();
    }
    raise();
    updateMenu();
}

void BoardView::applyWindowMode(bool backAsItWas)
{
    // Must be read before showNormal, which ends the full screen state that it asks for.
    const bool leaving = isFullScreen();
    if (leaving)
        showNormal();
    // m_windowPlace is valid only after goFullScreen has left a visible window; a view opened
    // straight into full screen has no place to return to.
    const bool restore = leaving && m_windowPlace.isValid();
    // The old size returns for a plain way back or a fitted window. A newly chosen factor sets its
    // own size instead: a 600×400 board at 3 gives 1800×1200. A fitted window with nothing to
    // restore keeps the size it has.
    if (restore && (backAsItWas || m_state.fitWindow))
        resize(m_windowPlace.size());
    else if (!m_state.fitWindow)
        resize(boardSize() * m_state.factor);
    // The window comes back where it stood before full screen; the frame
    // is not drawn yet, so its corner is what is placed.
    if (restore)
        WindowFrame::moveOuter(this, m_windowPlace.topLeft());
    else if (!m_placed)
        placeOn(targetScreen());
    update();
}

void BoardView::goFullScreen()
{
    // Recorded only from a visible window that is not yet full screen; otherwise moving from one
    // screen to another would overwrite the window's place with that of the full screen.
    if (isVisible() && !isFullScreen())
        m_windowPlace = QRect(frameGeometry().topLeft(), size());
    QScreen *s = targetScreen();
    // A window goes full screen on the screen it stands on: moved only when
    // it stands on another, so that the window's own place is kept.
    if (s && s != screen()) {
        // Full screen is left first, so that the new geometry goes to an ordinary window.
        if (isFullScreen())
            showNormal();
        setScreen(s);
        setGeometry(s->geometry());
    }
    showFullScreen();
}

void BoardView::placeOn(QScreen *screen)
{
    if (!screen)
        return;
    setScreen(screen);
    const QRect area = screen->availableGeometry();
    QRect frame(QPoint(0, 0), size());
    frame.moveCenter(area.center());
    move(frame.topLeft());
    // From now on applyWindowMode leaves the position alone, so a window the user has moved is not
    // centred again.
    m_placed = true;
}

void BoardView::setFactor(int factor)
{
    // The clamp also protects updateMenu, which uses the factor as an index into m_factorAction.
    m_state.factor = std::clamp(factor, BoardScale::MinFactor, BoardScale::MaxFactor);
    m_state.fitWindow = false;
    if (m_state.fullScreen)
        m_state.fullScreen = false;
    // A hidden view changes only its state. The saving below matters then, because open() reads
    // the file again before showing.
    if (isVisible())
        applyWindowMode();
    saveState();
    updateMenu();
}

void BoardView::setFitWindow()
{
    // The stored factor is left as it is.
    m_state.fitWindow = true;
    m_state.fullScreen = false;
    if (isVisible())
        applyWindowMode();
    saveState();
    updateMenu();
}

void BoardView::setFullScreenView(bool on)
{
    // Set before the window changes, so that changeEvent finds state and window in agreement.
    m_state.fullScreen = on;
    if (isVisible()) {
        if (on)
            goFullScreen();
        else
            applyWindowMode(true);
    }
    saveState();
    updateMenu();
}

void BoardView::setScreenName(const QString &name)
{
    m_state.screen = name;
    if (isVisible()) {
        // Running full screen again makes goFullScreen compare the target with the present screen
        // and move if they differ.
        if (m_state.fullScreen)
            setFullScreenView(true);
        else
            placeOn(targetScreen());
    }
    saveState();
}

void BoardView::saveState()
{
    // The view works the same without its file; a failed write only means
    // the next run starts from the defaults.
    m_state.save();
}

void BoardView::startWatching()
{
    // A second call does nothing, and without a board there is nothing to watch.
    if (m_watching || !m_board)
        return;
    m_watching = true;
    watch(m_board);
}

// findChildren goes down the whole tree, so one call covers a widget and all its present
// descendants; later ones come in through ChildAdded. Installing the same filter twice does not
// make it run twice.
void BoardView::watch(QWidget *widget)
{
    widget->installEventFilter(this);
    for (QWidget *child : widget->findChildren<QWidget *>())
        child->installEventFilter(this);
}

void BoardView::stopWatching()
{
    // Pending work is dropped even when nothing is watched, so no late frame can run on old
    // regions.
    m_frame.stop();
    m_dirty = QRegion();
    m_unknownChange = false;
    if (!m_watching)
        return;
    m_watching = false;
    if (!m_board)
        return;
    m_board->removeEventFilter(this);
    for (QWidget *child : m_board->findChildren<QWidget *>())
        child->removeEventFilter(this);
}

// Returns false in every case, so the board handles its events as if nobody watched. While
// m_taking is set, the paint events come from our own render call; counting them as changes would
// ask for another frame after each frame, without end.
bool BoardView::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_watching || m_taking)
        return false;
    switch (event->type()) {
    case QEvent::Paint:
        boardChanged(static_cast<QWidget *>(watched), static_cast<QPaintEvent *>(event)->region());
        break;
    case QEvent::UpdateRequest:
        // Before the board paints: if it does not (it is off screen), what
        // changed is unknown and the whole board is taken again.
        if (watched == m_board) {
            m_unknownChange = true;
            scheduleFrame();
        }
        break;
    case QEvent::ChildAdded:
        if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
            watch(child);
        break;
    case QEvent::Resize:
        if (watched == m_board) {
            // The minimum is changed before the resize, since the old one could hold back a
            // smaller new size.
            setMinimumSize(boardSize());
            // Another board model: the window keeps its factor, not its size.
            if (isVisible() && !isFullScreen() && !m_state.fitWindow && !m_state.fullScreen)
                resize(boardSize() * m_state.factor);
            m_unknownChange = true;
            scheduleFrame();
        }
        break;
    default: break;
    }
    return false;
}

void BoardView::boardChanged(QWidget *widget, const QRegion &region)
{
    if (!m_board)
        return;
    // A child's region is in its own coordinates. A child at (100, 50) that repaints (0, 0, 10,
    // 10) marks (100, 50, 10, 10) of the board.
    const QPoint offset = widget == m_board ? QPoint() : widget->mapTo(m_board, QPoint());
    m_dirty += region.translated(offset);
    // A real paint tells exactly what changed, so it takes back the mark that the UpdateRequest
    // before it has set.
    m_unknownChange = false;
    scheduleFrame();
}

void BoardView::scheduleFrame()
{
    // A running timer will take everything gathered until it fires, so many changes end in one
    // frame.
    if (!m_watching || m_frame.isActive())
        return;
    // The first change after a quiet spell shows at once, once the board
    // has finished painting; later ones wait for the next frame.
    const int interval = frameIntervalMs();
    // With an interval of 16 ms, a change 5 ms after the last frame waits 11 ms; one after 40 ms
    // waits 0 and runs when control returns to the event loop. Before the first frame, the full
    // interval counts as elapsed.
    const qint64 since = m_sinceFrame.isValid() ? m_sinceFrame.elapsed() : interval;
    m_frame.start(int(std::clamp<qint64>(interval - since, 0, interval)));
}

void BoardView::showFrame()
{
    if (!m_watching || !m_board)
        return;
    QRegion changed = m_dirty & QRect(QPoint(), boardSize());
    // The size also differs when there is no picture yet or the board has changed its model.
    const bool whole = m_unknownChange || m_picture.size() != boardSize();
    m_dirty = QRegion();
    m_unknownChange = false;
    if (whole) {
        takeWhole();
        changed = QRect(QPoint(), boardSize());
    } else if (changed.isEmpty()) {
        return;
    } else {
        m_taking = true;
        // render puts the top left of the region's bounding rectangle at the given target point.
        // Passing that same corner puts the pixels back at their own place in the picture.
        m_board->render(&m_picture, changed.boundingRect().topLeft(), changed,
            QWidget::DrawWindowBackground | QWidget::DrawChildren);
        m_taking = false;
    }
    m_sinceFrame.start();

    const QRect placed = pictureRect();
    const int k = factor();
    QRegion shown;
    // With the picture placed at (20, 10) and factor 3, board pixels (5, 5, 2, 2) become the view
    // rectangle (35, 25, 6, 6).
    for (const QRect &r : changed)
        shown += BoardScale::viewRect(r, placed, k);
    update(shown);
}

void BoardView::takeWhole()
{
    if (!m_board)
        return;
    m_picture = QImage(boardSize(), QImage::Format_RGB32);
    // What the board leaves unpainted (outside its rounded outline) is surround.
    m_picture.fill(Qt::black);
    m_taking = true;
    m_board->render(
        &m_picture, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    m_taking = false;
}

void BoardView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // Whole factors and no smoothing: every dot becomes a sharp square.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QRect area = event->rect();
    const QRect placed = pictureRect();
    const int k = factor();
    // WA_OpaquePaintEvent means Qt clears nothing beforehand, so each pixel of the area must be
    // painted here, the surround included.
    for (const QRect &r : QRegion(area) - QRegion(placed))
        painter.fillRect(r, Qt::black);
    const QRect inside = area & placed;
    if (inside.isEmpty())
        return;
    if (m_picture.isNull()) {
        painter.fillRect(inside, Qt::black);
        return;
    }
    // The source is rounded outwards to whole board pixels and then mapped back. At factor 3 from
    // origin 0, view columns 4 to 7 need pixels 1 and 2, drawn over columns 3 to 8; the painter
    // clips the excess.
    const QRect source = BoardScale::sourceRect(inside, placed, k);
    if (!source.isEmpty())
        painter.drawImage(BoardScale::viewRect(source, placed, k), m_picture, source);
}

void BoardView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The picture is taken at once, so that the first paint has something to draw. The check keeps
    // a repeated show event from taking it again.
    if (!m_watching) {
        startWatching();
        takeWhole();
        update();
    }
    updateMenu();
}

void BoardView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Closed or minimised, the view costs nothing.
    stopWatching();
    // showEvent takes a new picture, so nothing stale can appear.
    m_picture = QImage();
}

void BoardView::closeEvent(QCloseEvent *event)
{
    saveState();
    event->accept();
}

void BoardView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Other changes, and those of a hidden window, must not alter the stored mode.
    if (event->type() != QEvent::WindowStateChange || !isVisible())
        return;
    // The window manager may end full screen by a key of its own.
    if (isFullScreen() != m_state.fullScreen) {
        m_state.fullScreen = isFullScreen();
        saveState();
    }
    updateMenu();
    update();
}

void BoardView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // In fit or full screen mode a new size can mean a new factor, which the title shows.
    updateMenu();
}

void BoardView::contextMenuEvent(QContextMenuEvent *event)
{
    openMenu(event->reason() != QContextMenuEvent::Mouse, event->globalPos());
    event->accept();
}

void BoardView::openMenu(bool fromKeyboard, const QPoint &globalPos)
{
    updateMenu();
    // From the keyboard the pointer may be anywhere, so the menu opens at the middle of the view.
    MenuOwnerAccessible::popup(
        m_menu, fromKeyboard ? mapToGlobal(rect().center()) : globalPos, fromKeyboard);
}

void BoardView::keyPressEvent(QKeyEvent *event)
{
    // Shift+F10, the other usual key for a menu, arrives as a plain key.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        openMenu(true, {});
        event->accept();
        return;
    }
    // Outside full screen, Escape goes on to the base class and does not close the view.
    if (event->key() == Qt::Key_Escape && (m_state.fullScreen || isFullScreen())) {
        setFullScreenView(false);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void BoardView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        setFullScreenView(!m_state.fullScreen);
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}
