#include "panel/LongRouteNotice.h"

#include <gtest/gtest.h>

#include <QList>
#include <QRect>

namespace {

struct Case
{
    const char *name;
    QRect panel;
    QRect board;
};

} // namespace

// The notice opens beside the panel, on the screen, never over the board's
// fares it talks about nor over the panel the driver works.
TEST(LongRouteNoticePlacementTest, ItOpensBesideThePanelClearOfTheBoardOnTheScreen)
{
    const QRect screen(0, 0, 1280, 1024);
    const QSize notice(420, 110);
    const Case cases[] = {
        {"board above the panel", QRect(100, 300, 580, 280), QRect(100, 40, 563, 234)},
        {"panel at the screen's top, board below", QRect(0, 0, 580, 280),
            QRect(0, 290, 563, 234)},
        {"panel at the bottom right", QRect(700, 744, 580, 280), QRect(700, 500, 563, 234)},
        {"board to the panel's right", QRect(0, 400, 580, 280), QRect(600, 400, 563, 234)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint at = LongRouteNotice::placeBeside(notice, screen, c.panel, {c.panel, c.board});
        const QRect shown(at, notice);
        EXPECT_TRUE(screen.contains(shown));
        EXPECT_FALSE(shown.intersects(c.board));
        EXPECT_FALSE(shown.intersects(c.panel));
    }
}
