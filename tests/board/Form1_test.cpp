/*
 * Exercises the fare board as a whole: its layout, ticket labels, pictures, settings by
 * double-click, dragging, clock and outline, plus the built-in panel picture behind it. The
 * BoardTest fixture joins a board to a plain widget standing as its control panel, and two derived
 * fixtures add known pictures or a scripted settings dialog. Mouse input is sent as real events,
 * so it takes the same way through child and parent widgets as a user's click. Fare boxes and
 * labels are addressed from 1 to 32; index 0 exists too but stays hidden.
 */
#include "board/Form1.h"

#include "board/BuiltInPanel.h"
#include "board/ChimeiCtl_B.h"
#include "board/DigitSettingsDialog.h"
#include "board/M_Degit.h"
#include "board/PanelPicture.h"
#include "platform/Fonts.h"
#include "platform/SystemClock.h"
#include "support/TestSeams.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFontInfo>
#include <QMouseEvent>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Counts the drags it would hand to the window manager.
class DragCountingBoard : public Form1
{
public:
    int moves = 0;

protected:
    // Doesn't call the base class, so no window manager is needed and the test can run where a
    // real move would fail. Returning true reports the move as started.
    bool beginSystemMove() override
    {
        ++moves;
        return true;
    }
};

// The format has no alpha channel, so a pixel read back can be compared exactly with the opaque
// colour it was filled with.
QImage filled(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Sends a press and a release, as a mouse would; an ignored press
// travels on to the parent widgets.
void click(QWidget *target, Qt::MouseButton button, QPoint at)
{
    // Qt events carry both positions; the global one is worked out from the target so that the two
    // agree.
    const QPointF local(at), global(target->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    // On a release, the button that changed is named but no longer counts among those held down,
    // hence NoButton for the second argument.
    QMouseEvent release(
        QEvent::MouseButtonRelease, local, global, button, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

// Sends the press and release that come before a double-click on a real mouse, so a box that
// reacts to the first click is tested under the same conditions.
void doubleClick(QWidget *target)
{
    const QPointF at(5, 5), global(target->mapToGlobal(QPoint(5, 5)));
    click(target, Qt::LeftButton, {5, 5});
    QMouseEvent twice(
        QEvent::MouseButtonDblClick, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &twice);
}

// Reads the text colour from the palette role a label draws its text with, so the check needs no
// painting.
QColor labelColour(const Form1 &board, int i)
{
    return board.lblSeiriNum(i)->palette().color(QPalette::WindowText);
}

class BoardTest : public SeamedTest
{
protected:
    void SetUp() override
    {
        SeamedTest::SetUp();
        // Has to come before checks of drawn faces, since the designed font names resolve to
        // installed ones only through these substitutions.
        Fonts::installSubstitutions();
        board.setControlPanel(&panel);
    }
    void TearDown() override
    {
        // Removes the scripted dialog even when a test never set one, so no later test gets an
        // answer from a fixture that is already gone.
        setCall_dlg100Handler({});
        SeamedTest::TearDown();
    }

    // Declared before the board, so it is destroyed after it: the board holds on to this widget as
    // its control panel and must not outlive it.
    QWidget panel;
    DragCountingBoard board;
};

} // namespace

TEST_F(BoardTest, IsABorderlessBoardOfItsDesignedSize)
{
    EXPECT_TRUE(board.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(board.size(), QSize(563, 234));
    EXPECT_EQ(board.Timer1()->interval(), 1000);
    // The board doesn't start its own clock; whoever shows it has to start the timer.
    EXPECT_FALSE(board.Timer1()->isActive());
    EXPECT_TRUE(board.Degit(0)->isHidden());
    EXPECT_TRUE(board.lblSeiriNum(0)->isHidden());
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(board.TimeDegit(i)->isHidden());
        EXPECT_EQ(board.TimeDegit(i)->Keta(), 2);
    }
    EXPECT_EQ(board.TimeDegit(0)->geometry(), QRect(363, 2, 26, 20));
    EXPECT_EQ(board.TimeDegit(1)->geometry(), QRect(390, 2, 26, 20));
    EXPECT_EQ(board.ChimeiCtl()->geometry(), QRect(28, 21, 35, 192));
    EXPECT_EQ(board.ChimeiCtl()->parentWidget(), &board);
}

// Box i stands in row (i - 1) / 8 and column (i - 1) % 8. For box 21 that is row 2 and column 4,
// so its top is 44 + 2 * 46 = 136. The label tops of 26, 74, 119 and 165 are not evenly spaced, so
// they are listed, not calculated.
TEST_F(BoardTest, FareBoxesAndLabelsStandInFourRowsOfEight)
{
    struct
    {
        int i;
        QRect box;
        QRect label;
    } const cases[] = {
        {1, {83, 44, 51, 26}, {83, 26, 54, 21}},
        {2, {141, 44, 51, 26}, {139, 26, 54, 21}},
        {8, {487, 44, 51, 26}, {485, 26, 54, 21}},
        {9, {83, 90, 51, 26}, {82, 74, 54, 21}},
        {10, {141, 90, 51, 26}, {139, 74, 54, 21}},
        {21, {314, 136, 51, 26}, {312, 119, 54, 21}},
        {25, {83, 182, 51, 26}, {82, 165, 54, 21}},
        {32, {487, 182, 51, 26}, {485, 165, 54, 21}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(board.Degit(c.i)->geometry(), c.box) << "Degit(" << c.i << ")";
        EXPECT_EQ(board.lblSeiriNum(c.i)->geometry(), c.label) << "lblSeiriNum(" << c.i << ")";
    }
    for (int i = 1; i <= 32; ++i) {
        const M_Degit *box = board.Degit(i);
        EXPECT_EQ(box->Keta(), 3);
        EXPECT_EQ(box->DegitSize(), 1);
        EXPECT_EQ(box->DegitStyle(), 1);
        EXPECT_FALSE(box->isHidden());
        EXPECT_EQ(box->objectName(), u"Degit(%1)"_s.arg(i));
        EXPECT_EQ(board.lblSeiriNum(i)->objectName(), u"lblSeiriNum(%1)"_s.arg(i));
        // Every box lies inside the board, and no two overlap.
        EXPECT_TRUE(board.rect().contains(box->geometry()));
        // Compares each box with those before it only, which covers every pair once.
        for (int j = 1; j < i; ++j)
            EXPECT_FALSE(box->geometry().intersects(board.Degit(j)->geometry())) << i << "/" << j;
    }
}

TEST_F(BoardTest, TheDesignFacesResolveToTheIpaFaces)
{
    // An installed face is itself, a designed face its counterpart, and a
    // face that is neither whatever Qt falls back on: always the face Qt draws.
    struct
    {
        QString family;
        QString resolved;
    } const cases[] = {
        {u"ＭＳ Ｐゴシック"_s, u"IPAPGothic"_s},
        {u"ＭＳ ゴシック"_s, u"IPAGothic"_s},
        {u"ＭＳ 明朝"_s, u"IPAMincho"_s},
        {u"IPAGothic"_s, u"IPAGothic"_s},
        {u"ipapgothic"_s, u"IPAPGothic"_s},
        {u"No Such Face"_s, QString()},
    };
    for (const auto &c : cases) {
        // QFontInfo gives the face Qt really uses, whereas the font itself would only repeat the
        // name that was asked for.
        const QString drawn = QFontInfo(QFont(c.family)).family();
        // An unknown family has no fixed result, as the fallback depends on the machine; for it
        // the test asks only that both lookups agree.
        if (!c.resolved.isEmpty()) {
            EXPECT_EQ(drawn, c.resolved) << c.family.toStdString();
        }
        EXPECT_FALSE(drawn.isEmpty());
        EXPECT_EQ(Fonts::installedFace(c.family), drawn) << c.family.toStdString();
    }

    // Installing twice keeps one substitute per face.
    Fonts::installSubstitutions();
    // QFont adds to a list of substitutes, so a second installation that inserted blindly would
    // leave two entries here.
    EXPECT_EQ(QFont::substitutes(u"ＭＳ Ｐゴシック"_s).size(), 1);

    // The labels ask for the installed face by its own name.
    const QLabel *label = board.lblSeiriNum(5);
    EXPECT_EQ(label->font().family(), u"IPAPGothic"_s);
    EXPECT_EQ(QFontInfo(label->font()).family(), u"IPAPGothic"_s);
    EXPECT_EQ(label->font().pointSize(), 12);
    EXPECT_TRUE(label->font().bold());
    EXPECT_TRUE(label->alignment().testFlag(Qt::AlignHCenter));
    EXPECT_FALSE(label->autoFillBackground());
    EXPECT_EQ(labelColour(board, 5), QColor(Qt::white));
}

TEST_F(BoardTest, TicketNumbersGoToTheLabels)
{
    // Style 3 gives label 1 a text of its own, in 11 pt and one pixel lower, while label 2 onwards
    // keep their own number at 12 pt.
    board.SeirikenNumSet(3, 0);
    QLabel *first = board.lblSeiriNum(1);
    EXPECT_EQ(first->text(), u"な し"_s);
    EXPECT_EQ(first->y(), 27);
    EXPECT_EQ(first->x(), 83);
    EXPECT_EQ(first->font().pointSize(), 11);
    EXPECT_EQ(first->font().family(), u"IPAPGothic"_s);
    EXPECT_TRUE(first->font().bold());
    EXPECT_EQ(first->accessibleDescription(), u"な し"_s);
    EXPECT_EQ(board.lblSeiriNum(2)->text(), u"２"_s);
    EXPECT_EQ(board.lblSeiriNum(32)->text(), u"３２"_s);
    EXPECT_EQ(board.lblSeiriNum(2)->font().pointSize(), 12);

    // Back to plain numbering: label 1 shows a number and moves back up.
    board.SeirikenNumSet(0, 1);
    EXPECT_EQ(first->text(), u"０１"_s);
    EXPECT_EQ(first->y(), 26);
    EXPECT_EQ(first->accessibleDescription(), u"０１"_s);
    EXPECT_EQ(board.lblSeiriNum(9)->accessibleDescription(), u"０９"_s);

    // No style chosen: the 11 pt face at 26, and every text as it was.
    board.SeirikenNumSet(4, 0);
    board.SeirikenNumSet(-1, 0);
    EXPECT_EQ(first->text(), u"無 券"_s);
    EXPECT_EQ(first->y(), 26);
    EXPECT_EQ(first->font().pointSize(), 11);
    EXPECT_EQ(board.lblSeiriNum(32)->text(), u"３１"_s);
}

TEST_F(BoardTest, ThePictureIsDrawnFromTheTopLeftAtItsOwnSize)
{
    const QColor grey(0xc0, 0xc0, 0xc0);
    board.setPicture(filled({100, 50}, Qt::blue));
    EXPECT_EQ(board.face().size(), QSize(563, 234));
    // The last pixel of a 100 by 50 picture is (99, 49); the next two checks take the first column
    // and the first row beyond it.
    EXPECT_EQ(board.face().pixelColor(99, 49), QColor(Qt::blue));
    EXPECT_EQ(board.face().pixelColor(100, 10), grey);
    EXPECT_EQ(board.face().pixelColor(10, 50), grey);

    // A larger picture is cut off, not scaled.
    QImage large = filled({800, 400}, Qt::green);
    // Marks the source pixel that lands in the board's last corner when the picture is cut.
    // Scaling 800 by 400 down would move it elsewhere and lose the red.
    large.setPixelColor(562, 233, Qt::red);
    board.setPicture(large);
    EXPECT_EQ(board.face().pixelColor(562, 233), QColor(Qt::red));
    EXPECT_EQ(board.face().pixelColor(0, 0), QColor(Qt::green));
    // The picture keeps its full size; only the face drawn from it is limited to the board.
    EXPECT_EQ(board.picture().size(), QSize(800, 400));

    // Painting copies the face out as it is.
    const QImage shown = board.grab().toImage();
    EXPECT_EQ(shown.pixelColor(562, 233), QColor(Qt::red));

    // A picture of the board's own size is shown as it is, and drawing the
    // next picture leaves it as it was.
    QImage exact = filled({563, 234}, Qt::cyan);
    exact.setPixelColor(0, 0, Qt::magenta);
    board.setPicture(exact);
    EXPECT_EQ(board.face().pixelColor(0, 0), QColor(Qt::magenta));
    EXPECT_EQ(board.face().pixelColor(562, 233), QColor(Qt::cyan));
    // QImage copies share their pixels until one is changed, so drawing this picture must not
    // write into the data that the face may share with the one before.
    board.setPicture(filled({10, 10}, Qt::blue));
    EXPECT_EQ(board.face().pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(board.face().pixelColor(562, 233), grey);
    EXPECT_EQ(exact.pixelColor(0, 0), QColor(Qt::magenta));
    EXPECT_EQ(exact.pixelColor(562, 233), QColor(Qt::cyan));

    // One of that size that lets the grey through is drawn over it.
    QImage seeThrough(563, 234, QImage::Format_ARGB32);
    seeThrough.fill(Qt::transparent);
    board.setPicture(seeThrough);
    EXPECT_EQ(board.face().pixelColor(300, 100), grey);
}

class BacklightTest : public BoardTest
{
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test works with paths
        // in a directory that was never made.
        ASSERT_TRUE(dir.isValid());
        // Gives state 1 a picture of its own, so that the result of a switch can be told from
        // state 0 and from the dark red picture set next.
        board.setImgRes(1, filled(board.size(), Qt::darkCyan));
        board.setPicture(before);
    }

    // The file is closed and its bytes are flushed when the local QFile goes out of scope, before
    // the caller uses the returned path.
    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    // What the panel's backlight buttons do: the picture, then the labels.
    int backlight(int index, bool useUserPanel, const QString &path, const QColor &colour)
    {
        // The code is kept and returned only after the labels are coloured: a failed picture must
        // not stop the label change.
        const int code = board.switchPanel(index, useUserPanel, path);
        board.setLabelColour(colour);
        return code;
    }

    void expectLabels(const QColor &colour)
    {
        for (int i = 1; i <= 32; ++i)
            EXPECT_EQ(labelColour(board, i), colour) << "label " << i;
    }

    QTemporaryDir dir;
    const QImage before = filled({563, 234}, Qt::darkRed);
    const QColor on1 {0xc0, 0xff, 0xc0};
};

// With the user panel switched off the path plays no part, even if one is given; the index alone
// picks the picture.
TEST_F(BacklightTest, BuiltInPanelOfTheState)
{
    EXPECT_EQ(backlight(1, false, u"/ignored.bmp"_s, on1), 0);
    EXPECT_EQ(board.picture(), board.imgRes(1));
    expectLabels(on1);
    EXPECT_EQ(backlight(0, false, {}, Qt::white), 0);
    EXPECT_EQ(board.picture(), board.imgRes(0));
    EXPECT_EQ(board.picture().size(), QSize(563, 234));
}

TEST_F(BacklightTest, MissingOrUnnamedUserPanelChangesOnlyTheLabels)
{
    // Three ways to have no usable file: a name that doesn't exist, no name, and a directory. They
    // count as no panel, so the result is 0 and not an error.
    for (const QString &path : {dir.filePath(u"gone.bmp"_s), QString(), dir.path()}) {
        SCOPED_TRACE(path.toStdString());
        // Puts the labels back to white, or the second and third rounds would pass on the colour
        // left by the first.
        board.setLabelColour(Qt::white);
        EXPECT_EQ(backlight(1, true, path, on1), 0);
        EXPECT_EQ(board.picture(), before);
        expectLabels(on1);
    }
}

TEST_F(BacklightTest, UserPanelThatIsNoPictureIsReportedAndKeepsThePicture)
{
    // The name ends like a picture but the bytes are plain text, so the file is found and fails
    // only when it is read.
    const QString notes = write(u"panel.bmp"_s, "not a picture");
    const int code = backlight(2, true, notes, QColor(0xff, 0xc0, 0x80));
    EXPECT_EQ(code, 481);
    EXPECT_TRUE(PanelPicture::errorMessage(code).endsWith(
        u"　指定した画像の内容が不正です。この部分では扱えません。"_s));
    EXPECT_EQ(board.picture(), before);
    expectLabels(QColor(0xff, 0xc0, 0x80));
}

TEST_F(BacklightTest, UserPanelReplacesThePicture)
{
    const QString file = dir.filePath(u"night.png"_s);
    ASSERT_TRUE(filled({40, 30}, Qt::yellow).save(file, "PNG"));
    EXPECT_EQ(backlight(2, true, file, on1), 0);
    EXPECT_EQ(board.picture().size(), QSize(40, 30));
    // The picture is 40 by 30, so (39, 29) is its last pixel. The column beside it must be grey,
    // which shows that nothing of the old dark red face remains.
    EXPECT_EQ(board.face().pixelColor(39, 29), QColor(Qt::yellow));
    EXPECT_EQ(board.face().pixelColor(40, 29), QColor(0xc0, 0xc0, 0xc0));
}

TEST_F(BacklightTest, AStateThatDoesNotExistKeepsThePicture)
{
    // The labels of such a state are the panel's handler's, tested there.
    EXPECT_EQ(board.switchPanel(3, false, {}), 9);
    // The path is empty here, which gives 0 for a state that exists. The result of 9 therefore
    // shows that the state is checked first.
    EXPECT_EQ(board.switchPanel(-1, true, {}), 9);
    EXPECT_EQ(board.picture(), before);
}

class DoubleClickTest : public BoardTest
{
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        for (int i = 1; i <= 32; ++i)
            board.Degit(i)->setValue(QVariant::fromValue<qint16>(qint16(i * 10)));
        // Writes new settings through the references whatever the answer is, so a cancelled dialog
        // also leaves changed values behind and the board has to ignore them. It runs in place of
        // the dialog, which lets it record whether the panel is disabled at that moment.
        setCall_dlg100Handler(
            [this](QWidget *owner, qint16 keta, qint16 &zero, qint16 &shift, qint16 &fill) {
                ++calls;
                owners.append(owner);
                EXPECT_EQ(keta, 3);
                panelEnabledDuringDialog = panel.isEnabled();
                zero = 1;
                shift = 1;
                fill = 2;
                return answer;
            });
    }

    int answer = 1;
    int calls = 0;
    QList<QWidget *> owners;
    // Starts as true, so a test expecting false fails if the handler never ran.
    bool panelEnabledDuringDialog = true;
};

// One dialog serves the whole board: the settings chosen on box 5 must reach all 32 boxes while
// each keeps its value of i * 10.
TEST_F(DoubleClickTest, ConfirmedSettingsGoToAllBoxesAndKeepTheirValues)
{
    // A real double-click on box 5.
    doubleClick(board.Degit(5));
    ASSERT_EQ(calls, 1);
    EXPECT_EQ(owners.value(0), board.Degit(5));
    EXPECT_FALSE(panelEnabledDuringDialog);
    EXPECT_TRUE(panel.isEnabled());
    for (int i = 1; i <= 32; ++i) {
        const M_Degit *box = board.Degit(i);
        EXPECT_EQ(box->ZeroMode(), 1) << i;
        EXPECT_EQ(box->Shift(), 1) << i;
        EXPECT_EQ(box->FillZero(), 2) << i;
        EXPECT_EQ(box->Value().toInt(), i * 10) << i;
    }
    // Box 32 was redrawn under the new rules: 320 shifted left by one.
    EXPECT_EQ(board.Degit(32)->displayText(), u"20 "_s);
}

TEST_F(DoubleClickTest, CancelledDialogCopiesNothing)
{
    answer = 0;
    // Calls the handler directly instead of through the mouse, so only the board's part is tested.
    board.Degit_DblClick(7);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(panelEnabledDuringDialog);
    EXPECT_TRUE(panel.isEnabled());
    for (int i = 1; i <= 32; ++i) {
        if (i == 7)
            continue; // the box keeps whatever its dialog left
        EXPECT_EQ(board.Degit(i)->ZeroMode(), 0) << i;
        EXPECT_EQ(board.Degit(i)->Shift(), 0) << i;
        EXPECT_EQ(board.Degit(i)->FillZero(), 0) << i;
    }
}

TEST_F(DoubleClickTest, BoxesClosedToTheUserOpenNothing)
{
    board.Degit(3)->setUserSet(false);
    panel.setEnabled(true);
    // Tries both ways in, the mouse event and the direct call, since the board's handler must
    // refuse on its own as well.
    doubleClick(board.Degit(3));
    board.Degit_DblClick(3);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(panel.isEnabled());
    EXPECT_EQ(board.Degit(4)->ZeroMode(), 0);
}

TEST_F(BoardTest, OnlyTheLeftButtonOnTheSurfaceDragsTheBoard)
{
    board.show();
    const QPoint surface(300, 225); // below the last row, on the picture
    // Stops the test if the layout ever puts a control at this point, as it would then no longer
    // stand for the free surface.
    ASSERT_EQ(board.childAt(surface), nullptr);

    click(&board, Qt::RightButton, surface);
    click(&board, Qt::MiddleButton, surface);
    EXPECT_EQ(board.moves, 0);

    for (QWidget *control :
        {static_cast<QWidget *>(board.Degit(12)), static_cast<QWidget *>(board.lblSeiriNum(12)),
            static_cast<QWidget *>(board.ChimeiCtl())}) {
        // A press that the control ignores travels up to the board and would count as a drag, so
        // each of these controls has to keep it.
        click(control, Qt::LeftButton, {5, 5});
    }
    EXPECT_EQ(board.moves, 0);

    // Shows that the counter does work, without which the zeros above would prove little.
    click(&board, Qt::LeftButton, surface);
    EXPECT_EQ(board.moves, 1);
}

TEST_F(BoardTest, ClockTickShowsHoursAndMinutesAsNumbers)
{
    // The 59 seconds check that the minute is cut, not rounded: 9:05:59 must show 5.
    SystemClock::setFixedNow(QDateTime(QDate(2024, 5, 1), QTime(9, 5, 59)));
    board.Timer1_Timer();
    EXPECT_EQ(board.TimeDegit(0)->Value(), QVariant::fromValue<qint16>(9));
    EXPECT_EQ(board.TimeDegit(1)->Value(), QVariant::fromValue<qint16>(5));

    // The timer is wired to the tick.
    SystemClock::setFixedNow(QDateTime(QDate(2024, 5, 1), QTime(23, 41)));
    board.Timer1()->setInterval(1);
    board.Timer1()->start();
    // A generous guard only, so that a broken connection fails instead of hanging.
    QDeadlineTimer guard(10000);
    // The minutes still hold 5 from the direct call, so only a tick from the timer can bring 41
    // and end the loop early.
    while (board.TimeDegit(1)->Value().toInt() != 41 && !guard.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(board.TimeDegit(1)->Value().toInt(), 41);
    board.Timer1()->stop();
    EXPECT_EQ(board.TimeDegit(0)->Value().toInt(), 23);
}

TEST_F(BoardTest, RoundedOutlineTrimsTheCorners)
{
    board.applyRoundedOutline();
    const QRegion mask = board.mask();
    EXPECT_EQ(mask, Form1::roundedRegion(board.rect(), 2, 2));
    // With a 2 by 2 ellipse each corner loses a single pixel; the neighbours checked next, such as
    // (1, 0) and (0, 1), must stay.
    for (const QPoint corner : {QPoint(0, 0), QPoint(562, 0), QPoint(0, 233), QPoint(562, 233)})
        EXPECT_FALSE(mask.contains(corner)) << corner.x() << "," << corner.y();
    for (const QPoint kept :
        {QPoint(1, 0), QPoint(0, 1), QPoint(561, 233), QPoint(562, 232), QPoint(281, 117)})
        EXPECT_TRUE(mask.contains(kept)) << kept.x() << "," << kept.y();
    EXPECT_EQ(mask.boundingRect(), board.rect());
    // The mask has to survive this call, so the board keeps its outline afterwards.
    board.DeleteRgn();
    EXPECT_EQ(board.mask(), mask);

    // A larger ellipse bites deeper, and symmetrically.
    const QRegion round = Form1::roundedRegion(QRect(0, 0, 40, 30), 20, 20);
    EXPECT_FALSE(round.contains(QPoint(2, 0)));
    // This is (2, 0) turned about the centre: 39 - 2 = 37 and 29 - 0 = 29.
    EXPECT_FALSE(round.contains(QPoint(37, 29)));
    // An ellipse 20 wide has a radius of 10, so the straight part of the top edge begins at x =
    // 10.
    EXPECT_TRUE(round.contains(QPoint(10, 0)));
    EXPECT_TRUE(round.contains(QPoint(0, 10)));
    EXPECT_TRUE(Form1::roundedRegion(QRect(0, 0, 40, 30), 0, 0).contains(QPoint(0, 0)));
}

TEST(Form1Files, FileExistsFindsFilesOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(u"panel.bmp"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Nothing was written, so an empty file counts as existing too.
    file.close();
    EXPECT_TRUE(Form1::FileExists(file.fileName()));
    EXPECT_FALSE(Form1::FileExists(dir.filePath(u"other.bmp"_s)));
    EXPECT_FALSE(Form1::FileExists(dir.path()));
    EXPECT_FALSE(Form1::FileExists(QString()));
}

TEST(BuiltInPanel, BoardShowsThePictureExactlyAsDrawn)
{
    // The board takes the picture the build drew; it must be the same to
    // the last pixel as drawing it now.
    Fonts::installSubstitutions();
    const QImage drawn = BuiltInPanel::draw();
    Form1 board;
    const QImage shown = board.imgRes(0);
    // Must hold before the loops, which read both images by the size of the drawn one.
    ASSERT_EQ(shown.size(), drawn.size());
    ASSERT_EQ(shown.format(), drawn.format());
    // Differences are counted and checked once at the end; a check per pixel could print over a
    // hundred thousand failures.
    int differing = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x)
            differing += shown.pixel(x, y) != drawn.pixel(x, y) ? 1 : 0;
    }
    EXPECT_EQ(differing, 0);
}

TEST(BuiltInPanel, FramesSitAroundTheBoardsControls)
{
    Fonts::installSubstitutions();
    const QImage panel = BuiltInPanel::draw();
    ASSERT_EQ(panel.size(), QSize(563, 234));
    // Returns a grey level from 0 for black to 255 for white, so a smaller result means a darker
    // pixel.
    const auto darkness = [&](QPoint p) { return qGray(panel.pixel(p)); };
    const int housing = darkness({4, 120});
    for (int i = 1; i <= 32; ++i) {
        const QRect box = BuiltInPanel::fareBoxRect(i);
        // The fare window is black right up to the box's edges ...
        EXPECT_LT(darkness(box.center()), 8) << i;
        EXPECT_LT(darkness(box.topLeft()), 8) << i;
        // The bottom right of a QRect is the last pixel inside it, so the black must cover the
        // whole box without a gap at the edge.
        EXPECT_LT(darkness(box.bottomRight()), 8) << i;
        // ... and the ticket number's plate is blue.
        const QColor plate = panel.pixelColor(BuiltInPanel::labelRect(i).center());
        // Asks only for blue to lead red by more than 20, which leaves room for shading on the
        // plate.
        EXPECT_GT(plate.blue(), plate.red() + 20) << i;
    }
    const QRect stop = BuiltInPanel::stopNameRect();
    EXPECT_LT(darkness(stop.center()), 8);
    EXPECT_LT(darkness(stop.topLeft()), 8);
    // Without this contrast the stop name's window could be black merely because the whole panel
    // is dark.
    EXPECT_GT(housing, darkness(stop.center()) + 15);
}
