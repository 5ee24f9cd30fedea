// The program on a real X server with a real window manager: where windows
// go, what full screen gives back, where the keyboard goes. Offscreen, a
// window has no frame and no window manager moves the focus, so these
// faults cannot show there.

#include "DesktopProgram.h"
#include "DesktopSession.h"

#include "settings/IniRecords.h"

#include <gtest/gtest.h>

#include <QThread>

#include <memory>

namespace {

// The board's size in pixels, which the view's factors multiply.
constexpr QSize BoardSize(563, 234);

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
        if (!s_desktop)
            GTEST_SKIP() << "no desktop for window tests: " << s_whyNot.toStdString();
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
    // And the panel's keys work: N turns late-night fare on.
    desktop().keys({QStringLiteral("n")});
    QThread::msleep(300);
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

    // N is the panel's late-night fare, pressed from the view.
    desktop().keys({QStringLiteral("n")});
    QThread::msleep(300);
    // The view's own key still chooses its factor, and leaves full screen.
    desktop().keys({QStringLiteral("3")});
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

} // namespace
