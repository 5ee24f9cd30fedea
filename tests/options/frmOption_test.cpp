#include "TestSeams.h"

#include "app/KirevoApp.h"
#include "display/ChimeiCtl_B.h"
#include "display/Form1.h"
#include "display/M_Degit.h"
#include "fare/frmCtl.h"
#include "options/ColourButton.h"
#include "options/OptionCheck.h"
#include "options/OptionChoice.h"
#include "options/frmOption.h"
#include "platform/ColorRef.h"
#include "platform/SystemClock.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

namespace {

class OptionsTest : public SeamedTest
{
protected:
    void SetUp() override
    {
        SeamedTest::SetUp();
        SystemClock::setFixedNow(QDateTime(QDate(2005, 4, 1), QTime(8, 30)));
        app = std::make_unique<KirevoApp>();
    }
    frmOption &options() { return app->options(); }

    std::unique_ptr<KirevoApp> app;
};

} // namespace

TEST_F(OptionsTest, EveryOptionHoldsItsFirstRunValue)
{
    frmOption &o = options();
    EXPECT_EQ(o.windowTitle(), QStringLiteral("オプション"));
    for (QLineEdit *text : o.Text2)
        EXPECT_TRUE(text->text().isEmpty());
    for (QLineEdit *text : o.txtSelectPanel)
        EXPECT_TRUE(text->text().isEmpty());
    for (int i = 0; i <= 10; ++i) {
        if (i == 2) {
            EXPECT_EQ(o.txtSelectSound[2], nullptr);
            continue;
        }
        ASSERT_NE(o.txtSelectSound[i], nullptr) << i;
        EXPECT_TRUE(o.txtSelectSound[i]->text().isEmpty()) << i;
    }
    EXPECT_TRUE(o.txtSeiriPlgDir->text().isEmpty());
    EXPECT_EQ(o.Label10->text(), QStringLiteral("2005/04/01"));

    for (OptionCheck *check : {o.Check2, o.Check4, o.chkUseSeiriPrev})
        EXPECT_EQ(check->value(), 0) << check->objectName().toStdString();
    for (OptionCheck *check : o.Check3)
        EXPECT_EQ(check->value(), 0) << check->objectName().toStdString();

    struct Colour
    {
        ColourButton *button;
        quint32 value;
    } colours[] = {{o.Command8[0], 0x00808080}, {o.Command8[1], 0x00969696},
        {o.Command8[2], 0x0072D2F8}, {o.Command9[0], 0x00808080}, {o.Command9[1], 0x0000FFFF}};
    for (const Colour &c : colours)
        EXPECT_EQ(c.button->BackColor(), c.value) << c.button->objectName().toStdString();

    EXPECT_EQ(o.Combo2->currentIndex(), 0);
    EXPECT_EQ(o.Combo2->count(), 12);
    EXPECT_EQ(o.Combo2->itemText(0), QStringLiteral("1,2,3... 32 （既定の表示）"));
    EXPECT_EQ(o.Combo2->itemText(11), QStringLiteral("(無地)、2,3... 32"));
    EXPECT_EQ(o.Combo3->currentIndex(), -1);
    EXPECT_EQ(o.Combo3->count(), 5);
    EXPECT_EQ(o.Combo1->currentIndex(), 0);
    EXPECT_EQ(o.Combo1->count(), 150);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(o.Combo4[i]->count(), 32);
        EXPECT_EQ(o.Combo4[i]->currentIndex(), 0);
    }
    EXPECT_EQ(o.Combo4[4]->count(), 150);
    EXPECT_EQ(o.Combo4[4]->itemText(149), QStringLiteral("150"));

    // Exactly the first-run button of each group is set.
    struct Group
    {
        std::vector<OptionChoice *> buttons;
        OptionChoice *set;
    } groups[] = {
        {{o.Option3[0], o.Option3[1]}, o.Option3[0]},
        {{o.Option3[7], o.Option3[6]}, o.Option3[7]},
        {{o.Option3[3], o.Option3[2]}, o.Option3[3]},
        {{o.Option3[4], o.Option3[5]}, o.Option3[4]},
        {{o.Option6[0], o.Option6[1]}, o.Option6[1]},
        {{o.Option2[0], o.Option2[1]}, o.Option2[0]},
        {{o.Option7[0], o.Option7[1]}, o.Option7[0]},
        {{o.Option2[2], o.Option2[3]}, o.Option2[2]},
        {{o.Option4[0], o.Option4[1], o.Option4[2]}, o.Option4[0]},
    };
    for (const Group &g : groups) {
        for (OptionChoice *b : g.buttons)
            EXPECT_EQ(b->value(), b == g.set ? -1 : 0) << b->objectName().toStdString();
    }
}

TEST_F(OptionsTest, AChoiceGroupCanHoldNoSetButton)
{
    frmOption &o = options();
    o.Option4[0]->setValue(0);
    EXPECT_EQ(o.Option4[0]->value(), 0);
    EXPECT_EQ(o.Option4[1]->value(), 0);
    EXPECT_EQ(o.Option4[2]->value(), 0);

    // A click sets one and clears the rest; a second click leaves it set.
    o.Option4[2]->click();
    EXPECT_EQ(o.Option4[2]->value(), -1);
    o.Option4[2]->click();
    EXPECT_EQ(o.Option4[2]->value(), -1);
    o.Option4[1]->setValue(-1);
    EXPECT_EQ(o.Option4[1]->value(), -1);
    EXPECT_EQ(o.Option4[2]->value(), 0);
    EXPECT_EQ(o.Option4[0]->value(), 0);
}

TEST_F(OptionsTest, ACheckKeepsAStoredValueOtherThanZeroAndOne)
{
    OptionCheck *check = options().Check4;
    QList<qint16> seen;
    QObject::connect(check, &OptionCheck::valueChanged, [&](qint16 v) { seen.append(v); });
    check->setValue(2);
    EXPECT_EQ(check->value(), 2);
    EXPECT_EQ(check->checkState(), Qt::PartiallyChecked);
    // The user's click always leaves a plain on or off.
    check->click();
    EXPECT_EQ(check->value(), 1);
    check->click();
    EXPECT_EQ(check->value(), 0);
    EXPECT_EQ(seen, (QList<qint16> {2, 1, 0}));
}

TEST(ColorRef, ConvertsBothWays)
{
    const QColor c = ColorRef::toQColor(0x0072D2F8);
    EXPECT_EQ(c, QColor(248, 210, 114));
    EXPECT_EQ(ColorRef::fromQColor(c), 0x0072D2F8u);
}

TEST_F(OptionsTest, SetPropPushesTheDisplayOptionsToTheBoard)
{
    app->setExitHandler([] {});
    app->start();
    frmOption &o = options();
    Form1 &board = app->board();
    frmCtl &panel = app->panel();

    o.Check1->setValue(0);
    o.Combo2->setCurrentIndex(1);
    o.Check2->setValue(1);
    o.Command5[2]->setBackColor(0x00112233);
    o.Command8[0]->setBackColor(0x00010203);
    o.Command8[1]->setBackColor(0x00040506);
    o.Command8[2]->setBackColor(0x00070809);
    o.Command9[0]->setBackColor(0x000A0B0C);
    o.Command9[1]->setBackColor(0x000D0E0F);
    o.Check4->setValue(2);
    // No backlight button set: the board is lit as ON2.
    for (QRadioButton *b : panel.Option4) {
        b->setAutoExclusive(false);
        b->setChecked(false);
    }
    o.SetProp();

    for (int i = 1; i <= 32; ++i) {
        EXPECT_TRUE(board.lblSeiriNum(i)->isHidden()) << i;
        EXPECT_EQ(
            board.lblSeiriNum(i)->palette().color(QPalette::WindowText), QColor(0x33, 0x22, 0x11))
            << i;
        EXPECT_EQ(board.Degit(i)->BackColor(), 0x00010203u) << i;
    }
    // Texts are written while hidden: style 1 with the leading zero.
    EXPECT_EQ(board.lblSeiriNum(1)->text(), QStringLiteral("００"));
    EXPECT_EQ(board.lblSeiriNum(32)->text(), QStringLiteral("３１"));
    for (M_Degit *clock : {board.TimeDegit(0), board.TimeDegit(1)}) {
        EXPECT_EQ(clock->BackColor(), 0x00010203u);
        EXPECT_EQ(clock->BaseForeColor(), 0x00040506u);
        EXPECT_EQ(clock->DegitForeColor(), 0x00070809u);
    }
    ChimeiCtl_B *chimei = board.ChimeiCtl();
    EXPECT_EQ(chimei->BackColor(), 0x000A0B0Cu);
    EXPECT_EQ(chimei->ForeColor(), 0x000D0E0Fu);
    EXPECT_EQ(chimei->FontMode(), -1); // Combo3 has no selection on a first run
    EXPECT_FALSE(chimei->FontBold()); // only exactly 1 is bold
}
