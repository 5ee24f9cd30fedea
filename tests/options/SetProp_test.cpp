/*
 * Checks how SetProp carries the option controls' values to the board: the 32 numbered labels, the
 * backlight picture, the digit boxes and the stop name. Most tests start the program, set controls
 * from code, call SetProp and read the result back from the board's own widgets. The last test
 * works the dialog itself and shows that a font choice waits for the OK button. The two helpers at
 * the top supply recognisable pictures and read back a label's colour.
 */
#include "OptionsFixture.h"

#include "board/ChimeiCtl_B.h"
#include "board/Form1.h"
#include "board/M_Degit.h"
#include "options/ColourButton.h"
#include "options/OptionCheck.h"
#include "options/OptionChoice.h"
#include "panel/frmCtl.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

namespace {

// The board's picture is compared whole with one of these, so the image set and the image expected
// must agree in size and format as well as colour.
QImage plain(const QColor &colour)
{
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QColor labelColour(Form1 &board, int i)
{
    return board.lblSeiriNum(i)->palette().color(QPalette::WindowText);
}

} // namespace

TEST_F(OptionsTest, Check1OffHidesTheLabelsButStillWritesTheirTextsAndColours)
{
    app->start();
    frmOption &o = options();
    Form1 &board = app->board();
    o.Check1->setValue(0);
    o.Combo2->setCurrentIndex(1);
    o.Check2->setValue(1);
    o.Command5[0]->setBackColor(0x00112233); // the panel starts with OFF set
    o.SetProp();
    for (int i = 1; i <= 32; ++i) {
        EXPECT_TRUE(board.lblSeiriNum(i)->isHidden()) << i;
        // A button's colour keeps red in its lowest byte, while QColor takes red first. So
        // 0x00112233 is expected as red 0x33, green 0x22, blue 0x11.
        EXPECT_EQ(labelColour(board, i), QColor(0x33, 0x22, 0x11)) << i;
    }
    // With Combo2 at 1 the numbering starts from zero, so label i shows i - 1 and label 32 reads
    // 31. At 0, as further down, label 1 reads 01.
    EXPECT_EQ(board.lblSeiriNum(1)->text(), QStringLiteral("００"));
    EXPECT_EQ(board.lblSeiriNum(32)->text(), QStringLiteral("３１"));

    // Switched on again, the labels show the numbering already written.
    o.Check1->setValue(1);
    o.SetProp();
    for (int i = 1; i <= 32; ++i)
        EXPECT_FALSE(board.lblSeiriNum(i)->isHidden()) << i;
    EXPECT_EQ(board.lblSeiriNum(2)->text(), QStringLiteral("０１"));
    // Any value but 0 shows them.
    o.Check1->setValue(2);
    o.Combo2->setCurrentIndex(0);
    o.SetProp();
    EXPECT_FALSE(board.lblSeiriNum(5)->isHidden());
    EXPECT_EQ(board.lblSeiriNum(1)->text(), QStringLiteral("０１"));
}

TEST_F(OptionsTest, WithNoBacklightButtonSetTheBoardIsLitAsOn2)
{
    app->start();
    frmOption &o = options();
    Form1 &board = app->board();
    frmCtl &panel = app->panel();
    board.setImgRes(0, plain(Qt::red));
    board.setImgRes(1, plain(Qt::green));
    board.setImgRes(2, plain(Qt::blue));
    o.Command5[0]->setBackColor(0x00000001);
    o.Command5[1]->setBackColor(0x00000002);
    o.Command5[2]->setBackColor(0x00030405);
    // Qt does not let the checked button of an exclusive group be unchecked, so exclusiveness must
    // go first or one state would stay set.
    for (QRadioButton *b : panel.Option4) {
        b->setAutoExclusive(false);
        b->setChecked(false);
    }
    o.SetProp();
    EXPECT_EQ(board.picture(), plain(Qt::blue));
    EXPECT_EQ(labelColour(board, 7), QColor(0x05, 0x04, 0x03));

    // With a state set, that state is applied.
    panel.Option4[1]->setChecked(true);
    o.SetProp();
    EXPECT_EQ(board.picture(), plain(Qt::green));
    EXPECT_EQ(labelColour(board, 7), QColor(0x02, 0x00, 0x00));
}

TEST_F(OptionsTest, SetPropGivesTheDigitAndStopNameOptionsToTheBoard)
{
    app->start();
    frmOption &o = options();
    Form1 &board = app->board();
    o.Command8[0]->setBackColor(0x00010203);
    o.Command8[1]->setBackColor(0x00040506);
    o.Command8[2]->setBackColor(0x00070809);
    o.Command9[0]->setBackColor(0x000A0B0C);
    o.Command9[1]->setBackColor(0x000D0E0F);
    o.SetProp();
    std::vector<M_Degit *> boxes = {board.TimeDegit(0), board.TimeDegit(1)};
    for (int i = 1; i <= 32; ++i)
        boxes.push_back(board.Degit(i));
    // The list holds 34 boxes, two for the time and 32 numbered from 1. All take the same three
    // colours, in the order of Command8's indices.
    for (M_Degit *box : boxes) {
        EXPECT_EQ(box->BackColor(), 0x00010203u) << box->objectName().toStdString();
        EXPECT_EQ(box->BaseForeColor(), 0x00040506u) << box->objectName().toStdString();
        EXPECT_EQ(box->DegitForeColor(), 0x00070809u) << box->objectName().toStdString();
    }
    ChimeiCtl_B *chimei = board.ChimeiCtl();
    EXPECT_EQ(chimei->BackColor(), 0x000A0B0Cu);
    EXPECT_EQ(chimei->ForeColor(), 0x000D0E0Fu);
}

TEST_F(OptionsTest, TheFontOptionsReachTheStopNameAsTheyAre)
{
    app->start();
    frmOption &o = options();
    ChimeiCtl_B *chimei = app->board().ChimeiCtl();
    // A first run has no font chosen, and the stop name gets -1.
    ASSERT_EQ(o.Combo3->currentIndex(), -1);
    o.SetProp();
    EXPECT_EQ(chimei->FontMode(), -1);
    for (int mode = 0; mode < 5; ++mode) {
        o.Combo3->setCurrentIndex(mode);
        o.SetProp();
        EXPECT_EQ(chimei->FontMode(), mode);
    }
    struct Bold
    {
        qint16 value;
        bool bold;
    };
    // Only the value 1 gives bold. The grey state 2 and the odd value -1 both count as not bold,
    // so a plain test for non-zero would fail here.
    for (const Bold &b : {Bold {1, true}, Bold {0, false}, Bold {2, false}, Bold {-1, false}}) {
        o.Check4->setValue(b.value);
        o.SetProp();
        EXPECT_EQ(chimei->FontBold(), b.bold) << b.value;
    }
}

TEST_F(OptionsTest, OkAppliesTheOptionsThenHidesTheDialog)
{
    frmOption &o = openOn(3);
    ChimeiCtl_B *chimei = app->board().ChimeiCtl();
    o.Combo3->setCurrentIndex(2);
    QTest::mouseClick(o.Check4, Qt::LeftButton);
    EXPECT_EQ(chimei->FontMode(), -1); // nothing reaches the board before OK
    QTest::mouseClick(o.Command4, Qt::LeftButton);
    EXPECT_FALSE(o.isVisible());
    EXPECT_EQ(chimei->FontMode(), 2);
    EXPECT_TRUE(chimei->FontBold());
}
