#include "board/BoardView.h"

#include "board/ChimeiCtl_B.h"
#include "board/Form1.h"
#include "board/M_Degit.h"
#include "platform/Fonts.h"
#include "support/TestSeams.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMenu>
#include <QPaintEvent>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Counts the paints a widget receives from the window system, and what
// they covered; the test's own grabs are no paints of the screen.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget)
        : QObject(widget)
    {
        widget->installEventFilter(this);
    }
    int count = 0;
    QRegion painted;

    QImage grab(QWidget &widget)
    {
        m_grabbing = true;
        QImage image = widget.grab().toImage();
        m_grabbing = false;
        return image;
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_grabbing) {
            ++count;
            painted += static_cast<QPaintEvent *>(event)->region();
        }
        return false;
    }

private:
    bool m_grabbing = false;
};

// The bounding rectangle of the pixels in which two pictures differ.
QRect changedRect(const QImage &a, const QImage &b)
{
    QRect changed;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
        }
    }
    return changed;
}

// The board's picture with every pixel made a k x k square: what a view
// at factor k must show.
QImage scaledUp(const QImage &picture, int k)
{
    const QImage source = picture.convertToFormat(QImage::Format_RGB32);
    QImage out(source.size() * k, QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        const auto *from = reinterpret_cast<const QRgb *>(source.constScanLine(y / k));
        auto *to = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            to[x] = from[x / k];
    }
    return out;
}

// Empty when the view shows the board exactly, else what differs.
std::string differences(QWidget &board, BoardView &view, PaintCounter *counter = nullptr)
{
    const QImage grabbed = counter ? counter->grab(view) : view.grab().toImage();
    const QImage shown = grabbed.convertToFormat(QImage::Format_RGB32);
    const QRect placed = view.pictureRect();
    const QImage expected = scaledUp(board.grab().toImage(), view.factor());
    const QRect inside = placed & shown.rect();
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb got = shown.pixel(x, y) | 0xff000000;
            const QPoint p(x, y);
            const QRgb want
                = inside.contains(p) ? expected.pixel(p - placed.topLeft()) : qRgb(0, 0, 0);
            if (got != want) {
                return QStringLiteral("pixel (%1, %2) is %3, not %4")
                    .arg(x)
                    .arg(y)
                    .arg(got, 8, 16)
                    .arg(want, 8, 16)
                    .toStdString();
            }
        }
    }
    return {};
}

class BoardViewTest : public SeamedTest
{
protected:
    void SetUp() override
    {
        SeamedTest::SetUp();
        Fonts::installSubstitutions();
        board = std::make_unique<Form1>();
        for (int i = 1; i <= 32; ++i)
            board->Degit(i)->ResetDegit(false);
        board->setPicture(board->imgRes(0));
        board->ChimeiCtl()->setClock([this] { return clock; });
        board->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(board.get()));
    }

    BoardView &openView()
    {
        board->openBoardView();
        BoardView *view = board->boardView();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view));
        return *view;
    }

    static QAction *action(BoardView &view, const char *name)
    {
        auto *a = view.findChild<QAction *>(QString::fromLatin1(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    }

    // Waits for the view's next paint after a change of the board, and then
    // for a few frames more, for the last part of the change to show too.
    static bool repainted(BoardView &view, PaintCounter &paints, int before)
    {
        if (!QTest::qWaitFor([&] { return paints.count > before; }, 2000))
            return false;
        QTest::qWait(3 * view.frameIntervalMs());
        return true;
    }

    // A name long enough to scroll, with its first pause over at once.
    void startScroll()
    {
        ChimeiCtl_B *chimei = board->ChimeiCtl();
        chimei->setScrollStartWait(0);
        chimei->setSpeed(2000);
        chimei->SetChimei(QStringLiteral("県立中央病院前"));
        clock += 1;
        chimei->advanceScroll();
    }

    qint64 clock = 0;
    std::unique_ptr<Form1> board;
};

} // namespace

TEST_F(BoardViewTest, ShowsTheBoardScaledAfterEveryKindOfChange)
{
    BoardView &view = openView();
    action(view, "factor3")->trigger();
    EXPECT_EQ(view.factor(), 3);
    EXPECT_EQ(view.size(), board->size() * 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(differences(*board, view), "");

    struct
    {
        const char *name;
        std::function<void()> change;
    } const changes[] = {
        {"a fare", [&] { board->Degit(12)->setValue(QVariant::fromValue<qint16>(230)); }},
        {"a scroll step",
            [&] {
                startScroll();
                const int top = board->ChimeiCtl()->canvasGeometry().top();
                clock += 40;
                board->ChimeiCtl()->advanceScroll();
                EXPECT_NE(board->ChimeiCtl()->canvasGeometry().top(), top);
            }},
        {"the backlight",
            [&] {
                QImage panel(board->size(), QImage::Format_RGB32);
                panel.fill(QColor(10, 120, 30));
                board->setPicture(panel);
            }},
        {"the label colour", [&] { board->setLabelColour(QColor(200, 40, 40)); }},
        {"the label texts", [&] { board->SeirikenNumSet(1, 0); }},
    };
    PaintCounter paints(&view);
    for (const auto &c : changes) {
        SCOPED_TRACE(c.name);
        const QImage before = board->grab().toImage();
        const int painted = paints.count;
        paints.painted = QRegion();
        c.change();
        const QRect changed = changedRect(before, board->grab().toImage());
        ASSERT_FALSE(changed.isEmpty()) << "the change shows nothing on the board";
        ASSERT_TRUE(repainted(view, paints, painted));
        // The screen was painted where the board changed, and shows it.
        const QRect shownChanged = BoardScale::viewRect(changed, view.pictureRect(), 3);
        EXPECT_EQ(QRegion(shownChanged) - paints.painted, QRegion());
        EXPECT_EQ(differences(*board, view, &paints), "");
    }
}

TEST_F(BoardViewTest, FitAndFullScreenTakeTheLargestWholeFactorThatFits)
{
    BoardView &view = openView();
    action(view, "fitWindow")->trigger();
    struct
    {
        QSize window;
        int factor;
    } const cases[] = {
        {{1700, 800}, 3},
        {{1688, 800}, 2}, // three times across would need 1689
        {{1800, 700}, 2}, // three times down would need 702
        {{600, 300}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.window.width());
        view.resize(c.window);
        EXPECT_EQ(view.factor(), c.factor);
        EXPECT_EQ(view.pictureRect().size(), board->size() * c.factor);
        EXPECT_EQ(view.pictureRect().center(), view.rect().center());
        EXPECT_EQ(differences(*board, view), "");
    }

    action(view, "fullScreen")->trigger();
    EXPECT_TRUE(view.isFullScreen());
    QScreen *screen = view.targetScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.size() == screen->geometry().size(); }, 2000));
    EXPECT_EQ(view.factor(), BoardScale::fitFactor(screen->geometry().size(), board->size()));
    EXPECT_EQ(differences(*board, view), "");

    // Escape leaves full screen for the window as it was.
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_FALSE(view.isFullScreen());
    EXPECT_FALSE(view.state().fullScreen);
    EXPECT_TRUE(view.state().fitWindow);
}

TEST_F(BoardViewTest, UpdatesAtMostOnceAFrameDuringAScroll)
{
    BoardView &view = openView();
    action(view, "factor4")->trigger();
    constexpr int Interval = 250;
    view.setFrameInterval(Interval);
    // Quiet for more than a frame, so that the first step may show at once.
    QTest::qWait(Interval + 50);
    PaintCounter viewPaints(&view);
    PaintCounter boardPaints(board->ChimeiCtl());

    QElapsedTimer elapsed;
    elapsed.start();
    startScroll();
    for (int step = 0; step < 30; ++step) {
        clock += 2;
        board->ChimeiCtl()->advanceScroll();
        QCoreApplication::processEvents();
    }
    const qint64 took = elapsed.elapsed();
    EXPECT_GE(boardPaints.count, 30);
    EXPECT_LE(viewPaints.count, took / Interval + 1) << "in " << took << " ms";

    // The last step shows once its frame comes, and nothing more after it.
    QTest::qWait(Interval + 100);
    const int settled = viewPaints.count;
    EXPECT_GE(settled, 1);
    QTest::qWait(2 * Interval);
    EXPECT_EQ(viewPaints.count, settled);
    EXPECT_EQ(differences(*board, view, &viewPaints), "");
}

TEST_F(BoardViewTest, ClosedItWatchesNothingAndOpensOnTheBoardAsItIsThen)
{
    BoardView &view = openView();
    PaintCounter paints(&view);
    view.close();
    EXPECT_TRUE(view.picture().isNull());
    const int painted = paints.count;
    board->Degit(3)->setValue(QVariant::fromValue<qint16>(480));
    startScroll();
    clock += 40;
    board->ChimeiCtl()->advanceScroll();
    QTest::qWait(100);
    EXPECT_EQ(paints.count, painted);
    EXPECT_TRUE(view.picture().isNull());

    board->openBoardView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(differences(*board, view), "");
}

TEST_F(BoardViewTest, TheStateComesBackOnTheNextRunFromTheUsersConfiguration)
{
    {
        BoardView &view = openView();
        // The keys of the view's menu work while it has the keyboard.
        view.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
        QTest::keyClick(&view, Qt::Key_4);
        EXPECT_EQ(view.factor(), 4);
        view.close();
    }
    const QString file = BoardViewSettings::filePath();
    EXPECT_TRUE(file.startsWith(configDir->path())) << file.toStdString();
    EXPECT_TRUE(QFileInfo::exists(file));

    // The next run: a new board and a new view.
    board = std::make_unique<Form1>();
    board->show();
    BoardView &view = openView();
    EXPECT_EQ(view.factor(), 4);
    EXPECT_EQ(view.size(), board->size() * 4);

    action(view, "fullScreen")->trigger();
    view.close();
    board = std::make_unique<Form1>();
    board->show();
    BoardView &again = openView();
    EXPECT_TRUE(again.isFullScreen());
    EXPECT_EQ(again.state().factor, 4);
}

TEST_F(BoardViewTest, TheBoardsRightButtonMenuOpensTheView)
{
    bool offered = false;
    // Choose the entry once the menu is up.
    QTimer::singleShot(0, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction *a : menu->actions()) {
            if (a->text() == QStringLiteral("拡大表示…")) {
                offered = true;
                menu->setActiveAction(a);
            }
        }
        QTest::keyClick(menu, offered ? Qt::Key_Return : Qt::Key_Escape);
    });
    // A right button on a fare box reaches the board's menu.
    M_Degit *box = board->Degit(9);
    const QPoint at(5, 5);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, box->mapToGlobal(at));
    QCoreApplication::sendEvent(box, &event);

    // The menu pops up and returns at once; the choice comes from the loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return offered; }));
    ASSERT_NE(board->boardView(), nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(board->boardView()));
}
