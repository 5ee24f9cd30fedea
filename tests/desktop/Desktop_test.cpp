// The program on a real X server with a real window manager: where windows
// go, what full screen gives back, where the keyboard goes. Offscreen, a
// window has no frame and no window manager moves the focus, so these
// faults cannot show there.

#include "DesktopProgram.h"
#include "DesktopSession.h"

#include "Hy3Bytes.h"

#include "platform/Cp932.h"
#include "settings/IniRecords.h"

#include <gtest/gtest.h>

#include <QScopeGuard>
#include <QThread>

#include <memory>

namespace {

// The board's size in pixels, which the view's factors multiply.
constexpr QSize BoardSize(563, 234);

// A route of `stops` stops, ticket n at stop n, whose fares all fit a box
// of three digits and change from one stop to the next.
QByteArray routeOf(int stops)
{
    QByteArray out = Hy3Bytes::le16(stops);
    for (int n = 1; n <= stops; ++n) {
        QByteArray rec = Hy3Bytes::record(Cp932::encode(QStringLiteral("停留所%1").arg(n)), n, {});
        const qsizetype fares = rec.size() - 300;
        for (int k = 1; k <= n; ++k)
            rec.replace(fares + 2 * (k - 1), 2, Hy3Bytes::le16(150 + 10 * (n - k)));
        out += rec;
    }
    return out;
}

class DesktopTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_desktop = std::make_unique<DesktopSession>();
        if (!s_desktop->start(&s_whyNot))
            s_desktop.reset();
    }

    static void TearDownTestSuite() { s_desktop.reset(); }

    void SetUp() override
    {
        // A machine without the tools skips these tests; one whose displays
        // are all taken, or told a range that is none, fails them.
        if (!s_desktop && !DesktopSession::missingTool().isEmpty())
            GTEST_SKIP() << "no desktop for window tests: " << s_whyNot.toStdString();
        if (!s_desktop)
            FAIL() << "no desktop for window tests: " << s_whyNot.toStdString();
    }

    DesktopSession &desktop() { return *s_desktop; }

    // The window's geometry once the window manager has framed it and it
    // has stopped moving.
    DesktopSession::Window settled(const QString &id, bool framed = true)
    {
        DesktopSession::Window last = desktop().geometry(id);
        DesktopSession::waitUntil([&] {
            QThread::msleep(250);
            const DesktopSession::Window now = desktop().geometry(id);
            const bool same = now.inner == last.inner && now.outer == last.outer;
            last = now;
            return same && (!framed || now.outer != now.inner);
        });
        return last;
    }

    // Opens the large view with F11 on the panel and waits until the window
    // manager has framed it.
    std::optional<QString> openView(const DesktopProgram &program, const QString &panel)
    {
        settled(panel);
        desktop().activate(panel);
        desktop().keys({QStringLiteral("F11")});
        const std::optional<QString> view
            = desktop().findWindow(program.pid(), QStringLiteral("^拡大表示"));
        if (view)
            settled(*view);
        return view;
    }

    // Opens the options dialog with "設定..." at (231, 134), 58 x 30 on the
    // panel, and waits until the window manager has framed it.
    std::optional<QString> openOptions(const DesktopProgram &program, const QString &panel)
    {
        settled(panel);
        desktop().tool(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QStringLiteral("--window"), panel, QStringLiteral("260"),
                QStringLiteral("149"), QStringLiteral("click"), QStringLiteral("1")});
        const std::optional<QString> options
            = desktop().findWindow(program.pid(), QStringLiteral("^オプション$"));
        if (options)
            settled(*options);
        return options;
    }

    // What the screen shows in the area once it has stopped changing.
    QImage still(const QRect &area)
    {
        QImage last = desktop().grab(area);
        DesktopSession::waitUntil([&] {
            QThread::msleep(200);
            const QImage now = desktop().grab(area);
            const bool same = now == last;
            last = now;
            return same;
        });
        return last;
    }

    // Whether the area comes to show something else than `before`.
    bool changes(const QRect &area, const QImage &before)
    {
        return DesktopSession::waitUntil([&] { return desktop().grab(area) != before; });
    }

    // Whether the window stays the active one for the time.
    bool staysActive(const QString &id, int ms)
    {
        return !DesktopSession::waitUntil([&] { return desktop().activeWindow() != id; }, ms);
    }

    static IniRecords::CtrlDataInfo panelRecord(const DesktopProgram &program)
    {
        const IniRecords::DecodeResult read = IniRecords::decode(program.settings());
        return read.settings.ctrl;
    }

    static inline std::unique_ptr<DesktopSession> s_desktop;
    static inline QString s_whyNot;
};

TEST_F(DesktopTest, ThePanelKeepsItsPlaceOverThreeRestarts)
{
    DesktopProgram program(desktop());
    ASSERT_TRUE(program.prepared());
    QRect first;
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE(testing::Message() << "start " << run + 1);
        const QString panel = program.start();
        ASSERT_FALSE(panel.isEmpty()) << program.output().toStdString();
        const DesktopSession::Window w = settled(panel);
        if (run == 0) {
            // The first start puts the whole frame in the screen's bottom-right corner.
            first = w.outer;
            EXPECT_EQ(first.right(), DesktopSession::ScreenWidth - 1);
            EXPECT_EQ(first.bottom(), DesktopSession::ScreenHeight - 1);
        } else {
            EXPECT_EQ(w.outer, first);
        }
        ASSERT_TRUE(program.stop()) << program.output().toStdString();
        // The file keeps the frame's corner, in twips.
        const IniRecords::CtrlDataInfo saved = panelRecord(program);
        EXPECT_EQ(saved.Left, first.left() * 15);
        EXPECT_EQ(saved.Top, first.top() * 15);
    }
}

TEST_F(DesktopTest, TheViewComesBackAsItWasAfterFullScreen)
{
    DesktopProgram program(desktop());
    ASSERT_TRUE(program.prepared());
    const QString panel = program.start();
    ASSERT_FALSE(panel.isEmpty()) << program.output().toStdString();
    const std::optional<QString> view = openView(program, panel);
    ASSERT_TRUE(view);
    desktop().tool(QStringLiteral("xdotool"),
        {QStringLiteral("windowsize"), QStringLiteral("--sync"), *view, QStringLiteral("700"),
            QStringLiteral("350")});
    desktop().tool(QStringLiteral("xdotool"),
        {QStringLiteral("windowmove"), QStringLiteral("--sync"), *view, QStringLiteral("500"),
            QStringLiteral("450")});
    const DesktopSession::Window before = settled(*view);
    ASSERT_EQ(before.inner.size(), QSize(700, 350));
    desktop().activate(*view);

    desktop().keys({QStringLiteral("F11")});
    const DesktopSession::Window full = settled(*view, false);
    EXPECT_EQ(full.inner, QRect(0, 0, DesktopSession::ScreenWidth, DesktopSession::ScreenHeight));
    desktop().keys({QStringLiteral("Escape")});
    const DesktopSession::Window back = settled(*view);
    EXPECT_EQ(back.outer, before.outer);
    EXPECT_EQ(back.inner, before.inner);

    // A factor chosen in full screen leaves it at that size, in the same place.
    desktop().keys({QStringLiteral("F11")});
    settled(*view, false);
    desktop().keys({QStringLiteral("2")});
    const DesktopSession::Window doubled = settled(*view);
    EXPECT_EQ(doubled.outer.topLeft(), before.outer.topLeft());
    EXPECT_EQ(doubled.inner.size(), BoardSize * 2);
    EXPECT_TRUE(program.stop());
}

TEST_F(DesktopTest, ThePanelHasTheKeyboardAgainAfterAMessage)
{
    DesktopProgram program(desktop());
    ASSERT_TRUE(program.prepared());
    const QString panel = program.start();
    ASSERT_FALSE(panel.isEmpty()) << program.output().toStdString();
    settled(panel);
    desktop().activate(panel);
    // A route without data: its message box.
    desktop().keys(
        {QStringLiteral("r"), QStringLiteral("9"), QStringLiteral("9"), QStringLiteral("Return")});
    const std::optional<QString> box
        = desktop().findWindow(program.pid(), QStringLiteral("^KirevoVoz4$"));
    ASSERT_TRUE(box);
    ASSERT_TRUE(DesktopSession::waitUntil([&] { return desktop().activeWindow() == *box; }));
    desktop().keys({QStringLiteral("Return")});
    EXPECT_TRUE(DesktopSession::waitUntil([&] { return desktop().activeWindow() == panel; }, 3000))
        << "active: " << desktop().activeWindow().toStdString();
    // And the panel's keys work: N turns late-night fare on, which its
    // check box shows before the program is stopped.
    const QRect panelArea = desktop().geometry(panel).inner;
    const QImage before = still(panelArea);
    desktop().keys({QStringLiteral("n")});
    EXPECT_TRUE(changes(panelArea, before));
    ASSERT_TRUE(program.stop()) << program.output().toStdString();
    EXPECT_EQ(panelRecord(program).Check2, 1);
}

TEST_F(DesktopTest, ThePanelKeysWorkInTheFullScreenViewAndTheViewKeepsItsOwn)
{
    DesktopProgram program(desktop());
    ASSERT_TRUE(program.prepared());
    const QString panel = program.start();
    ASSERT_FALSE(panel.isEmpty()) << program.output().toStdString();
    const std::optional<QString> view = openView(program, panel);
    ASSERT_TRUE(view);
    desktop().activate(*view);
    desktop().keys({QStringLiteral("F11")});
    const DesktopSession::Window full = settled(*view, false);
    ASSERT_EQ(full.inner.size(), QSize(DesktopSession::ScreenWidth, DesktopSession::ScreenHeight));
    ASSERT_EQ(desktop().activeWindow(), *view);

    // N is the panel's late-night fare, pressed from the view. The view
    // covers the panel; the view's own key that follows still chooses its
    // factor and leaves full screen, and the program takes the keys in the
    // order they came, so once the factor shows, N has been handled.
    desktop().keys({QStringLiteral("n"), QStringLiteral("3")});
    const DesktopSession::Window tripled = settled(*view);
    EXPECT_EQ(tripled.inner.size(), BoardSize * 3);
    ASSERT_TRUE(program.stop()) << program.output().toStdString();
    EXPECT_EQ(panelRecord(program).Check2, 1);
}

TEST_F(DesktopTest, TheOptionsDialogAsksForNoCloseMinimiseOrMaximise)
{
    DesktopProgram program(desktop());
    ASSERT_TRUE(program.prepared());
    const QString panel = program.start();
    ASSERT_FALSE(panel.isEmpty()) << program.output().toStdString();
    const std::optional<QString> options = openOptions(program, panel);
    ASSERT_TRUE(options);
    // flags, functions, ...: the functions are given, and none of them is
    // "all", minimise (0x8), maximise (0x10) or close (0x20).
    const QString hints = QString::fromLatin1(desktop().tool(QStringLiteral("xprop"),
        {QStringLiteral("-id"), *options, QStringLiteral("_MOTIF_WM_HINTS")}));
    const QStringList fields = hints.section(u'=', 1).split(u',', Qt::SkipEmptyParts);
    ASSERT_GE(fields.size(), 2) << hints.toStdString();
    const uint flags = fields[0].trimmed().toUInt(nullptr, 16);
    const uint functions = fields[1].trimmed().toUInt(nullptr, 16);
    EXPECT_TRUE(flags & 0x1) << hints.toStdString();
    EXPECT_EQ(functions & (0x1 | 0x8 | 0x10 | 0x20), 0u) << hints.toStdString();
    desktop().activate(*options);
    desktop().keys({QStringLiteral("Return")}); // OK
    EXPECT_TRUE(DesktopSession::waitUntil(
        [&] { return !desktop().anyWindowTitled(QStringLiteral("^オプション$")); }));
    EXPECT_TRUE(program.stop());
}

TEST_F(DesktopTest, TheWindowManagersCloseBoxOfTheOptionsDialogDoesWhatOkDoes)
{
    DesktopProgram program(desktop());
    ASSERT_TRUE(program.prepared());
    const QString panel = program.start();
    ASSERT_FALSE(panel.isEmpty()) << program.output().toStdString();
    const std::optional<QString> options = openOptions(program, panel);
    ASSERT_TRUE(options);
    // openbox keeps a close box on every window; Alt+F4 is its close.
    desktop().activate(*options);
    desktop().keys({QStringLiteral("alt+F4")});
    EXPECT_TRUE(DesktopSession::waitUntil(
        [&] { return !desktop().anyWindowTitled(QStringLiteral("^オプション$")); }));
    // The panel works again, as after OK.
    desktop().activate(panel);
    EXPECT_TRUE(DesktopSession::waitUntil([&] { return desktop().activeWindow() == panel; }));
    EXPECT_TRUE(program.stop());
}

TEST_F(DesktopTest, TheLongRouteNoticeLeavesTheKeyboardWithThePanelAndTheFaresInView)
{
    DesktopProgram program(desktop());
    ASSERT_TRUE(program.prepared());
    // Longer than the standard board's 32 tickets.
    ASSERT_TRUE(program.addFile(QStringLiteral("40.hy3"), routeOf(40)));
    ASSERT_TRUE(program.addFile(QStringLiteral("41.hy3"), routeOf(41)));
    const QString panel = program.start();
    ASSERT_FALSE(panel.isEmpty()) << program.output().toStdString();
    const std::optional<QString> board
        = desktop().findWindow(program.pid(), QStringLiteral("^Kirevo - "));
    ASSERT_TRUE(board);
    // The board has no frame of the window manager's.
    settled(*board, false);
    settled(panel);
    const QRect screen(0, 0, DesktopSession::ScreenWidth, DesktopSession::ScreenHeight);

    struct Answer
    {
        const char *how;
        QString route;
    };
    const Answer answers[]
        = {{"by mouse", QStringLiteral("40")}, {"by Alt+M", QStringLiteral("41")}};
    for (const Answer &a : answers) {
        SCOPED_TRACE(a.how);
        desktop().activate(panel);
        ASSERT_EQ(desktop().activeWindow(), panel);
        QStringList keys {QStringLiteral("r")};
        for (QChar digit : a.route)
            keys.append(QString(digit));
        keys.append(QStringLiteral("Return"));
        desktop().keys(keys);
        const std::optional<QString> notice
            = desktop().findWindow(program.pid(), QStringLiteral("^お知らせ$"));
        ASSERT_TRUE(notice);
        const DesktopSession::Window shown = settled(*notice);
        // It opens beside the board and the panel, on the screen, and the
        // keyboard stays where the driver was.
        const DesktopSession::Window boardNow = desktop().geometry(*board);
        const DesktopSession::Window panelNow = desktop().geometry(panel);
        const auto where = [&] {
            const auto text = [](const QRect &r) {
                return QStringLiteral("%1,%2 %3x%4")
                    .arg(r.x())
                    .arg(r.y())
                    .arg(r.width())
                    .arg(r.height());
            };
            return (QStringLiteral("notice ") + text(shown.outer) + QStringLiteral(", board ")
                + text(boardNow.outer) + QStringLiteral(", panel ") + text(panelNow.outer))
                .toStdString();
        };
        SCOPED_TRACE(where());
        EXPECT_TRUE(screen.contains(shown.outer));
        EXPECT_FALSE(shown.outer.intersects(boardNow.outer));
        EXPECT_FALSE(shown.outer.intersects(panelNow.outer));
        EXPECT_TRUE(staysActive(panel, 1000))
            << "active: " << desktop().activeWindow().toStdString();

        if (QStringLiteral("40") == a.route) {
            // "閉じる", the last button, at the notice's bottom-right corner.
            desktop().click(*notice, {shown.inner.width() - 30, shown.inner.height() - 22});
        } else {
            desktop().keys({QStringLiteral("alt+m")});
        }
        ASSERT_TRUE(DesktopSession::waitUntil(
            [&] { return !desktop().anyWindowTitled(QStringLiteral("^お知らせ$")); }));
        EXPECT_TRUE(
            DesktopSession::waitUntil([&] { return desktop().activeWindow() == panel; }, 3000))
            << "active: " << desktop().activeWindow().toStdString();

        // The panel's → steps the board to the next stop.
        const QRect boardArea = settled(*board, false).inner;
        const QImage before = still(boardArea);
        desktop().keys({QStringLiteral("Right")});
        EXPECT_TRUE(changes(boardArea, before));
    }
    ASSERT_TRUE(program.stop()) << program.output().toStdString();
}

TEST_F(DesktopTest, ADesktopKeepsToTheDisplaysItIsGivenAndSaysWhenNoneIsFree)
{
    const QByteArray was = qgetenv("KIREVO_TEST_DISPLAYS");
    const auto restore = qScopeGuard([&] {
        if (was.isNull())
            qunsetenv("KIREVO_TEST_DISPLAYS");
        else
            qputenv("KIREVO_TEST_DISPLAYS", was);
    });
    // The only number given is the one this desktop holds.
    const QString taken = desktop().display().mid(1);
    qputenv("KIREVO_TEST_DISPLAYS", taken.toLatin1());
    DesktopSession other;
    QString whyNot;
    EXPECT_FALSE(other.start(&whyNot));
    EXPECT_TRUE(whyNot.contains(QStringLiteral("no free display in %1-%1").arg(taken)))
        << whyNot.toStdString();
    EXPECT_TRUE(other.display().isEmpty());

    qputenv("KIREVO_TEST_DISPLAYS", "120-");
    whyNot.clear();
    EXPECT_FALSE(other.start(&whyNot));
    EXPECT_TRUE(whyNot.contains(QStringLiteral("KIREVO_TEST_DISPLAYS=120-")))
        << whyNot.toStdString();
}

} // namespace
