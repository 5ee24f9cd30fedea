#include "TestSeams.h"

#include "app/KirevoApp.h"
#include "app/mdlIniIo.h"
#include "display/ChimeiCtl_B.h"
#include "display/Form1.h"
#include "display/M_Degit.h"
#include "fare/frmCtl.h"
#include "options/ColourButton.h"
#include "options/OptionCheck.h"
#include "options/frmOption.h"
#include "platform/AppInfo.h"
#include "platform/MessageBox.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {

class KirevoAppTest : public SeamedTest
{
protected:
    void SetUp() override
    {
        SeamedTest::SetUp();
        app = std::make_unique<KirevoApp>();
        app->setExitHandler([this] { ++exits; });
    }

    std::unique_ptr<KirevoApp> app;
    int exits = 0;
};

} // namespace

TEST_F(KirevoAppTest, StartsWithTheBoardTopLeftAndThePanelBottomRight)
{
    app->start();
    Form1 &board = app->board();
    frmCtl &panel = app->panel();

    EXPECT_EQ(board.pos(), QPoint(0, 0));
    EXPECT_EQ(board.size(), QSize(563, 234)); // 8445 x 3510 twips
    EXPECT_TRUE(board.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(
        board.windowTitle(), QStringLiteral("Kirevo - 型番:") + AppInfo::executableBaseName());

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(panel.frameGeometry().bottomRight(), screen.bottomRight());
    EXPECT_EQ(panel.size(), QSize(353, 173)); // 5295 x 2595 twips
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("集中操作盤"));
    EXPECT_TRUE(panel.isVisible());
    EXPECT_FALSE(app->options().isVisible());

    // The settings file is read once, last.
    EXPECT_EQ(app->ini().loads, 1);
    EXPECT_EQ(app->ini().saves, 0);
}

TEST_F(KirevoAppTest, FirstRunHasTheBuiltInDefaults)
{
    app->start();
    frmOption &options = app->options();
    EXPECT_EQ(options.Check1->value(), 1);
    EXPECT_EQ(options.Command5[0]->BackColor(), 0x00FFFFFFu);
    EXPECT_EQ(options.Command5[1]->BackColor(), 0x00C0FFC0u);
    EXPECT_EQ(options.Command5[2]->BackColor(), 0x0080C0FFu);

    Form1 &board = app->board();
    EXPECT_EQ(board.picture(), board.imgRes(0));
    EXPECT_EQ(board.imgRes(1), board.imgRes(0));
    EXPECT_EQ(board.imgRes(2), board.imgRes(0));
    for (int i = 1; i <= 32; ++i) {
        EXPECT_EQ(board.Degit(i)->DegitStyle(), 1) << i;
        EXPECT_EQ(board.Degit(i)->Value().toString(), QString()) << i;
        EXPECT_FALSE(board.lblSeiriNum(i)->isHidden()) << i;
    }

    frmCtl &panel = app->panel();
    EXPECT_FALSE(panel.Check1->isEnabled());
    EXPECT_FALSE(panel.Command2[0]->isEnabled());
    EXPECT_FALSE(panel.Command2[1]->isEnabled());
    EXPECT_TRUE(panel.Command1[0]->isEnabled());
    EXPECT_TRUE(panel.Command1[1]->isEnabled());
    // Only the keypad's outline trims its keys: a two-pixel margin on three sides.
    const QRegion mask = panel.CommandButton1[5]->mask();
    EXPECT_FALSE(mask.contains(QPoint(1, 10)));
    EXPECT_TRUE(mask.contains(QPoint(2, 10)));
    EXPECT_TRUE(mask.contains(QPoint(27, 10)));
    EXPECT_FALSE(mask.contains(QPoint(28, 10)));
}

TEST_F(KirevoAppTest, CloseQuestionAnsweredNoKeepsEverything)
{
    app->start();
    MessageBox::queueAnswer(MessageBox::No);
    EXPECT_FALSE(app->panel().close());

    ASSERT_EQ(MessageBox::shownBoxes().size(), 1);
    const MessageBox::Shown &box = MessageBox::shownBoxes().front();
    EXPECT_EQ(box.text, QStringLiteral("Kirevoを終了しますか？"));
    EXPECT_EQ(box.title, QStringLiteral("Kirevoの終了確認"));
    EXPECT_EQ(box.buttons, MessageBox::Yes | MessageBox::No);
    EXPECT_EQ(box.icon, MessageBox::Question);
    EXPECT_EQ(box.defaultButton, MessageBox::Yes);
    EXPECT_TRUE(app->panel().isVisible());
    EXPECT_EQ(app->ini().saves, 0);
    EXPECT_EQ(exits, 0);
}

TEST_F(KirevoAppTest, CloseQuestionAnsweredYesShutsDownInOrder)
{
    app->start();
    app->board().ChimeiCtl()->SetChimei(QStringLiteral("緑台"));
    MessageBox::queueAnswer(MessageBox::Yes);
    app->panel().close();

    EXPECT_EQ(app->board().ChimeiCtl()->accessibleDescription(), QString());
    EXPECT_EQ(app->ini().saves, 1);
    EXPECT_EQ(exits, 1);
}

TEST_F(KirevoAppTest, TheDefaultAnswerIsYesSoEnterConfirms)
{
    // No queued answer: the seam answers with the default button, as Enter does.
    app->start();
    app->panel().close();
    EXPECT_EQ(exits, 1);
}
