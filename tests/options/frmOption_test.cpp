/*
 * Checks the options dialog as a whole: its window, the place and size of its controls, its
 * first-run values, the switching of pages and sound frames, and the legibility of disabled texts.
 * Tests that take options() look at a dialog that is not on screen, so they read isHidden and
 * geometry, while those that take openOn() work with a visible page and can use isVisible. The
 * start-up defaults come from app->start() or app->InitDefaults(), and tests of first-run values
 * need one of them first. Layout is checked by walking the widget tree, so a control added later
 * is measured without being listed here.
 */
#include "OptionsFixture.h"

#include "board/M_Degit.h"
#include "options/ColourButton.h"
#include "options/OptionCheck.h"
#include "options/OptionChoice.h"
#include "panel/frmCtl.h"
#include "platform/ColorRef.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Short form for the failure messages below.
QString name(const QObject *o)
{
    return o->objectName();
}

// Widgets that Qt builds inside a list, a text box or a scroll area.
bool partOfAControl(const QWidget *w, const QWidget *top)
{
    // Popups such as a drop-down list are windows of their own, and Qt gives internal children
    // names that begin with qt_.
    if (w->isWindow() || w->objectName().startsWith(QStringLiteral("qt_")))
        return true;
    // The search starts at the parent, so a list or combo box itself is not counted as a part,
    // only what lies inside it. It stops below top, which is not examined.
    for (const QWidget *p = w->parentWidget(); p && p != top; p = p->parentWidget()) {
        if (qobject_cast<const QComboBox *>(p) || qobject_cast<const QAbstractScrollArea *>(p))
            return true;
    }
    return false;
}

} // namespace

TEST_F(OptionsTest, TheWindowIsAFixedGreyDialogWithoutCloseBox)
{
    frmOption &o = options();
    EXPECT_EQ(o.windowTitle(), QStringLiteral("オプション"));
    // One pixel is 15 twips: 9570 / 15 = 638 and 5610 / 15 = 374.
    EXPECT_EQ(o.size(), QSize(638, 374)); // 9570 x 5610 twips
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(o.minimumSize(), o.maximumSize());
    const Qt::WindowFlags flags = o.windowFlags();
    EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    // With this hint Qt takes the title bar's buttons from the given flags instead of adding its
    // defaults, so the three checks above depend on it.
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    // A tool window stays out of the task bar, as the control panel does.
    EXPECT_EQ(o.windowType(), Qt::Tool);
    EXPECT_EQ(o.palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_TRUE(o.isModal());
    EXPECT_TRUE(o.isHidden());
}

TEST_F(OptionsTest, PageButtonsPagesAndOkStandWhereTheyBelong)
{
    frmOption &o = options();
    struct Page
    {
        // Top edge in pixels. The buttons are 56 high, so the second ends at 60 + 56 = 116, just
        // where the third begins.
        int top;
        QString caption;
        QString frame;
    };
    const Page pages[6] = {
        {3, QStringLiteral("運賃データと　放送用データ"),
            QStringLiteral("運賃データと放送用データ")},
        {60, QStringLiteral("パネルと整理券番号表示"), QStringLiteral("パネルと整理券番号表示")},
        {116, QStringLiteral("デジタル部品と情報用数字"),
            QStringLiteral("デジタル部品と情報用数字")},
        {172, QStringLiteral("停名の設定"), QStringLiteral("停名の設定")},
        {228, QStringLiteral("サウンド"),
            QStringLiteral("サウンド（鳴らさなくてもいい項目にはファイル名を入れないで下さい）")},
        {284, QStringLiteral("整理券　　　プレビュー"), QStringLiteral("整理券プレビュー")},
    };
    for (int i = 0; i < 6; ++i) {
        // At 15 twips a pixel the sizes round to the nearest: 1250 / 15 = 83.3 gives 83, and 833 /
        // 15 = 55.5 gives 56.
        QPushButton *button = o.Option1[i];
        // x 90, y 45 + ..., 1250 x 833 twips.
        EXPECT_EQ(button->geometry(), QRect(6, pages[i].top, 83, 56)) << i;
        EXPECT_TRUE(button->isCheckable()) << i;
        // Page 0 is in front at first, and its button alone is down.
        EXPECT_EQ(button->isChecked(), i == 0) << i;
        EXPECT_EQ(button->accessibleName(), pages[i].caption) << i;
        EXPECT_EQ(o.Frame1[i]->title(), pages[i].frame) << i;
        // x 1455, y 75, 8000 x 5000 twips, in the window's coordinates.
        EXPECT_EQ(QRect(o.Frame1[i]->mapTo(&o, QPoint(0, 0)), o.Frame1[i]->size()),
            QRect(97, 5, 533, 333))
            << i;
    }
    EXPECT_EQ(o.currentPage(), 0);
    EXPECT_EQ(o.Command4->text(), QStringLiteral("OK"));
    EXPECT_EQ(o.Command4->geometry(), QRect(533, 343, 92, 25)); // x 7995, y 5145, 1380 x 375
}

// Every control lies inside its frame, no two controls of one frame cover
// each other, and every one-line caption has the room its text needs, so
// that nothing on the six pages is cut or hidden.
TEST_F(OptionsTest, EveryControlFitsItsFrameAndItsCaption)
{
    frmOption &o = options();
    const QList<QWidget *> all = o.findChildren<QWidget *>();
    // Remembers which widgets were really measured, so that a skip rule which grew too wide is
    // noticed after the loop.
    QSet<QWidget *> checked;
    for (QWidget *w : all) {
        QWidget *parent = w->parentWidget();
        // Qt's inner widgets are not ours to lay out, and the pages get their size from the stack
        // that holds them. Skipping a page also leaves its title unmeasured, but its children are
        // still visited, as the list holds descendants of every depth.
        if (partOfAControl(w, &o) || qobject_cast<QStackedWidget *>(parent))
            continue;
        checked.insert(w);
        // A widget's geometry is in its parent's coordinates, so it can be compared with the
        // parent's rect directly.
        EXPECT_TRUE(parent->rect().contains(w->geometry()))
            << name(w).toStdString() << " " << w->metaObject()->className() << " leaves "
            << name(parent).toStdString();

        QString text;
        bool wraps = false;
        // Pixels left for the text. The branches below take off what the kind of control needs
        // beside it; a check box 100 wide, for example, leaves 80.
        int room = w->width();
        if (auto *l = qobject_cast<QLabel *>(w)) {
            text = l->text();
            wraps = l->wordWrap();
            room -= 2 * l->margin();
        } else if (auto *c = qobject_cast<OptionChoice *>(w)) {
            text = c->text();
            wraps = c->wordWrap();
            room -= 20; // the indicator and its spacing
        } else if (auto *b = qobject_cast<QCheckBox *>(w)) {
            text = b->text();
            room -= 20;
        } else if (auto *p = qobject_cast<QPushButton *>(w)) {
            text = p->text();
            room -= 6;
        } else if (auto *g = qobject_cast<QGroupBox *>(w)) {
            text = g->title();
            room -= 10;
        }
        // Lists, text boxes and controls without a caption have been checked for their place only.
        if (text.isEmpty())
            continue;
        const QFontMetrics fm(w->font());
        if (wraps) {
            // The 1000 is just a generous height for the wrapping: the result tells how tall the
            // text becomes at this width, and that must fit the control.
            const QRect need = fm.boundingRect(QRect(0, 0, room, 1000), Qt::TextWordWrap, text);
            EXPECT_LE(need.height(), w->height()) << text.toStdString();
        } else {
            // A caption with line breaks needs only the room of its widest line, so the lines are
            // measured one at a time.
            for (const QString &line : text.split(u'\n'))
                EXPECT_LE(fm.horizontalAdvance(line), room) << text.toStdString();
        }
    }
    // The walk reached the controls deepest in their frames.
    for (QWidget *deep : std::initializer_list<QWidget *> {o.Option2[1], o.Option2[3],
             o.txtSelectSound[10], o.Option3[5], o.Label10, o.Command11, o.Check3[4], o.Combo4[3]})
        EXPECT_TRUE(checked.contains(deep)) << name(deep).toStdString();

    // Siblings do not overlap, except Check1, which stands on Frame3's edge.
    for (QWidget *parent : all) {
        // The children of a stack share one area on purpose and would all count as overlapping.
        // The insides of lists and combo boxes belong to Qt.
        if (partOfAControl(parent, &o) || qobject_cast<QComboBox *>(parent)
            || qobject_cast<QAbstractScrollArea *>(parent)
            || qobject_cast<QStackedWidget *>(parent))
            continue;
        // Direct children only, because their geometries share one coordinate system and can be
        // intersected.
        QList<QWidget *> kids = parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        kids.removeIf([&](QWidget *k) { return partOfAControl(k, &o); });
        for (int a = 0; a < kids.size(); ++a) {
            // Starting at a + 1 compares each pair once and never a control with itself.
            for (int b = a + 1; b < kids.size(); ++b) {
                // Both orders are tested, so the exception does not depend on which of the two was
                // created first.
                const bool check1OnFrame3 = (kids[a] == o.Check1 && kids[b] == o.Frame3)
                    || (kids[a] == o.Frame3 && kids[b] == o.Check1);
                if (check1OnFrame3)
                    continue;
                // Geometry counts even for hidden widgets, so frames that are not shown on a first
                // run must not overlap either.
                EXPECT_FALSE(kids[a]->geometry().intersects(kids[b]->geometry()))
                    << name(kids[a]).toStdString() << " " << kids[a]->metaObject()->className()
                    << " covers " << name(kids[b]).toStdString() << " "
                    << kids[b]->metaObject()->className() << " in " << name(parent).toStdString();
            }
        }
    }
    // Check1 is not inside the frame, so the frame's state never reaches it.
    EXPECT_EQ(o.Check1->parentWidget(), o.Frame1[1]);
    // If the two no longer touched, the exception made in the loop above would have lost its
    // reason.
    EXPECT_TRUE(o.Check1->geometry().intersects(o.Frame3->geometry()));
}

TEST_F(OptionsTest, EachControlIsOnItsPageAndFrame)
{
    frmOption &o = options();
    struct Placement
    {
        QWidget *control;
        QWidget *container;
    };
    // The container is the direct parent, which decides what gets hidden or disabled together: a
    // control in Frame3 goes grey with Frame3, for example. Index order is no guide to the layout,
    // as Option3(7) and Option3(6) share Frame6(0) while 2 and 3 are in Frame6(1).
    const Placement placements[] = {
        {o.Text2[0], o.Frame1[0]},
        {o.Command3[1], o.Frame1[0]},
        {o.Command10[1], o.Frame1[0]},
        {o.Command5[2], o.Frame3},
        {o.Combo2, o.Frame3},
        {o.Check2, o.Frame3},
        {o.Option3[1], o.Frame4},
        {o.Option3[7], o.Frame6[0]},
        {o.Option3[6], o.Frame6[0]},
        {o.Option3[3], o.Frame6[1]},
        {o.Option3[2], o.Frame6[1]},
        {o.Option3[4], o.Frame6[2]},
        {o.Option3[5], o.Frame6[2]},
        {o.txtSelectPanel[2], o.Frame6[2]},
        {o.Command6[1], o.Frame6[1]},
        {o.Command8[1], o.Frame5[0]},
        {o.M_Degit1, o.Frame5[0]},
        {o.Check3[4], o.Frame5[1]},
        {o.Combo4[4], o.Frame5[1]},
        {o.Command9[1], o.Frame1[3]},
        {o.Combo3, o.Frame1[3]},
        {o.Check4, o.Frame1[3]},
        {o.txtSelectSound[0], o.Frame1[4]},
        {o.Option5[0], o.Frame1[4]},
        {o.Option6[0], o.Frame8},
        {o.Option2[1], o.Frame2[1]},
        {o.Combo1, o.Frame2[1]},
        {o.txtSelectSound[10], o.Frame2[1]},
        {o.Option7[1], o.Frame9},
        {o.Option2[3], o.Frame2[0]},
        {o.txtSelectSound[6], o.Frame2[0]},
        {o.Frame8, o.Frame2[1]},
        {o.Frame9, o.Frame2[0]},
        {o.chkUseSeiriPrev, o.Frame1[5]},
        {o.Command11, o.Frame10},
        {o.List1, o.Frame10},
        {o.txtPlginComment, o.Frame10},
        {o.Label10, o.Frame7},
        {o.Command7, o.Frame7},
        {o.Option4[2], o.Frame7},
    };
    for (const Placement &p : placements)
        EXPECT_EQ(p.control->parentWidget(), p.container) << name(p.control).toStdString();
    EXPECT_EQ(o.Frame3->parentWidget(), o.Frame1[1]);
    EXPECT_EQ(o.Frame4->parentWidget(), o.Frame1[1]);
    EXPECT_EQ(o.Frame5[1]->parentWidget(), o.Frame1[2]);
    EXPECT_EQ(o.Frame10->parentWidget(), o.Frame1[5]);
    EXPECT_EQ(o.Frame7->parentWidget(), o.Frame1[5]);
    // Index 2 is a gap in both sound arrays and holds a null pointer, so a loop over them has to
    // skip it.
    EXPECT_EQ(o.txtSelectSound[2], nullptr);
    EXPECT_EQ(o.cmdSelectSound[2], nullptr);

    // Frame3 stands below Check1, which is its caption; the yellow strip
    // lies under both halves of page 1.
    EXPECT_TRUE(o.Frame3->title().isEmpty());
    EXPECT_LT(o.Frame3->x(), o.Frame4->x());
    auto *strip = o.Frame1[1]->findChild<QLabel *>(QStringLiteral("panelNote"));
    // The checks below go through this pointer, so a missing strip must end the test here.
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(strip->autoFillBackground());
    // The value is ordered 0x00BBGGRR: red FF, green FF and blue 00 make yellow.
    EXPECT_EQ(strip->palette().color(QPalette::Window), ColorRef::toQColor(0x0000FFFF));
    EXPECT_GT(strip->y(), o.Frame3->geometry().bottom());
    EXPECT_GT(strip->y(), o.Frame4->geometry().bottom());

    // The plug-in comment box is a read-only box of several lines.
    EXPECT_TRUE(o.txtPlginComment->isReadOnly());
    EXPECT_EQ(o.txtPlginComment->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(o.txtPlginComment->palette().color(QPalette::Base), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(o.Label10->frameShape(), QFrame::Box);
    EXPECT_TRUE(o.Label10->alignment().testFlag(Qt::AlignHCenter));
}

TEST_F(OptionsTest, TheClearButtonShowsACross)
{
    frmOption &o = options();
    EXPECT_TRUE(o.Command11->text().isEmpty());
    // The image may come out larger than asked on a dense screen, which is why the points below
    // are fractions of its size.
    const QImage cross = o.Command11->icon().pixmap(QSize(10, 10)).toImage();
    ASSERT_FALSE(cross.isNull());
    // Dark on both diagonals, clear in the middle of each edge.
    // A point counts as dark when a pixel next to it is, as lines are smoothed.
    auto dark = [&](double fx, double fy) {
        // On a 10 pixel image 0.2 gives pixel 2, so columns 1 to 3 are searched. At 0.05 the
        // centre is pixel 0, and the limits in the loops keep the search inside the image.
        const int cx = int(fx * cross.width()), cy = int(fy * cross.height());
        for (int y = std::max(0, cy - 1); y <= std::min(cross.height() - 1, cy + 1); ++y) {
            for (int x = std::max(0, cx - 1); x <= std::min(cross.width() - 1, cx + 1); ++x) {
                const QColor c = cross.pixelColor(x, y);
                // Transparent pixels may carry any colour value, so a pixel must be mostly opaque
                // before its darkness counts.
                if (c.alpha() > 128 && c.lightness() < 100)
                    return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(dark(0.2, 0.2));
    EXPECT_TRUE(dark(0.8, 0.8));
    EXPECT_TRUE(dark(0.8, 0.2));
    EXPECT_TRUE(dark(0.2, 0.8));
    EXPECT_TRUE(dark(0.5, 0.5));
    // An X leaves these places clear, whereas a filled square or a frame would pass the five
    // checks above but fail here.
    EXPECT_FALSE(dark(0.5, 0.05));
    EXPECT_FALSE(dark(0.05, 0.5));
    // With no text on the button, this name is what a screen reader has to announce.
    EXPECT_FALSE(o.Command11->accessibleName().isEmpty());
}

TEST_F(OptionsTest, EveryOptionHoldsItsFirstRunValue)
{
    // Applies the start-up defaults. Without them Check1, for one, would still be 0.
    app->start();
    frmOption &o = options();
    for (QLineEdit *text : o.Text2)
        EXPECT_TRUE(text->text().isEmpty());
    for (QLineEdit *text : o.txtSelectPanel)
        EXPECT_TRUE(text->text().isEmpty());
    for (int i = 0; i <= 10; ++i) {
        // There is no sound box 2; its pointer is null.
        if (i == 2)
            continue;
        EXPECT_TRUE(o.txtSelectSound[i]->text().isEmpty()) << i;
    }
    EXPECT_TRUE(o.txtSeiriPlgDir->text().isEmpty());
    EXPECT_EQ(o.Label10->text(), QStringLiteral("2005/04/01"));

    EXPECT_EQ(o.Check1->value(), 1); // the start-up defaults switch it on
    for (OptionCheck *check : {o.Check2, o.Check4, o.chkUseSeiriPrev})
        EXPECT_EQ(check->value(), 0) << name(check).toStdString();
    for (OptionCheck *check : o.Check3)
        EXPECT_EQ(check->value(), 0) << name(check).toStdString();

    struct Colour
    {
        ColourButton *button;
        // Written 0x00BBGGRR, so 0x0080C0FF is red FF, green C0, blue 80.
        quint32 value;
    } colours[] = {{o.Command5[0], 0x00FFFFFF}, {o.Command5[1], 0x00C0FFC0},
        {o.Command5[2], 0x0080C0FF}, {o.Command8[0], 0x00808080}, {o.Command8[1], 0x00969696},
        {o.Command8[2], 0x0072D2F8}, {o.Command9[0], 0x00808080}, {o.Command9[1], 0x0000FFFF}};
    for (const Colour &c : colours)
        EXPECT_EQ(c.button->BackColor(), c.value) << name(c.button).toStdString();
    // The preview shows "123" in the digit colours.
    EXPECT_EQ(o.M_Degit1->Value().toString(), QStringLiteral("123"));
    EXPECT_EQ(o.M_Degit1->DegitSize(), 0);
    EXPECT_FALSE(o.M_Degit1->UserSet());
    // The three digit colours equal those of Command8(0) to Command8(2) in the table above, in
    // that order: a changed default has to be changed in both places.
    EXPECT_EQ(o.M_Degit1->BackColor(), 0x00808080u);
    EXPECT_EQ(o.M_Degit1->BaseForeColor(), 0x00969696u);
    EXPECT_EQ(o.M_Degit1->DegitForeColor(), 0x0072D2F8u);

    EXPECT_EQ(o.Combo2->currentIndex(), 0);
    EXPECT_EQ(o.Combo2->count(), 12);
    // Unlike the other lists, this one starts with nothing chosen, so code that reads its index
    // has to expect -1.
    EXPECT_EQ(o.Combo3->currentIndex(), -1);
    EXPECT_EQ(o.Combo3->count(), 5);
    EXPECT_EQ(o.Combo3->itemText(4), QStringLiteral("英数字はゴシック、それ以外は明朝"));
    // Combo4(4) is as long as Combo1, while the first four lists of its array stop at 32.
    for (QComboBox *list : {o.Combo1, o.Combo4[4]}) {
        EXPECT_EQ(list->count(), 150);
        EXPECT_EQ(list->currentIndex(), 0);
        EXPECT_EQ(list->itemText(0), QStringLiteral("1"));
        EXPECT_EQ(list->itemText(149), QStringLiteral("150"));
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(o.Combo4[i]->count(), 32);
        EXPECT_EQ(o.Combo4[i]->currentIndex(), 0);
        EXPECT_EQ(o.Combo4[i]->itemText(31), QStringLiteral("32"));
    }

    // Exactly the first-run button of each group is set.
    struct Group
    {
        std::vector<OptionChoice *> buttons;
        // The one button expected to be set; the others in the group must be 0. It is not always
        // the first, as Option6 starts on its second button.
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
            EXPECT_EQ(b->value(), b == g.set ? -1 : 0) << name(b).toStdString();
    }

    // What is enabled and shown on a first run.
    EXPECT_TRUE(o.Frame3->isEnabled());
    // The lists follow the Check3 boxes, which are all 0 here. Check3(4) follows Check3(0) in the
    // same way.
    for (QComboBox *list : o.Combo4)
        EXPECT_FALSE(list->isEnabled());
    EXPECT_FALSE(o.Check3[4]->isEnabled());
    // The dialog itself is not on screen, so isVisible would be false for every frame. isHidden
    // tells which ones were hidden on purpose.
    for (QGroupBox *f : o.Frame6)
        EXPECT_TRUE(f->isHidden());
    EXPECT_TRUE(o.Frame10->isHidden());
    EXPECT_TRUE(o.Frame7->isHidden());
    // The sound frames start on 1, not on 0 as the pages do.
    EXPECT_EQ(o.currentSoundFrame(), 1);
    EXPECT_TRUE(o.Option5[1]->isChecked());
}

TEST_F(OptionsTest, Frame3IsDisabledUntilTheDefaultsSwitchCheck1On)
{
    frmOption &o = options(); // created, not yet given the start-up defaults
    EXPECT_EQ(o.Check1->value(), 0);
    EXPECT_FALSE(o.Frame3->isEnabled());
    EXPECT_TRUE(o.Check1->isEnabled());
    // The defaults set Check1 from the program, without a click, and the frame has to follow that
    // too.
    app->InitDefaults();
    EXPECT_TRUE(o.Frame3->isEnabled());
}

TEST_F(OptionsTest, TheTwelveNumberingStylesReadAsTheyNumber)
{
    // Each style labels 32 values: 1 to 32, 0 to 31, or one word for the first value followed by
    // 31 numbers, which run either from 1 to 31 or from 2 to 32.
    const QStringList expected = {
        QStringLiteral("1,2,3... 32 （既定の表示）"),
        QStringLiteral("0,1,2... 31"),
        QStringLiteral("「なし」、1,2... 31"),
        QStringLiteral("「なし」、2,3... 32"),
        QStringLiteral("「無券」、1,2... 31"),
        QStringLiteral("「無券」、2,3... 32"),
        QStringLiteral("「券なし」、1,2... 31"),
        QStringLiteral("「券なし」、2,3... 32"),
        QStringLiteral("「券無し」、1,2... 31"),
        QStringLiteral("「券無し」、2,3... 32"),
        QStringLiteral("(無地)、1,2... 31"),
        QStringLiteral("(無地)、2,3... 32"),
    };
    frmOption &o = options();
    // Moves the choice away from the first entry, then fills the list again: it must end with
    // exactly twelve entries, not with more appended, and with entry 0 chosen.
    o.Combo2->setCurrentIndex(5);
    o.AddComboItem();
    ASSERT_EQ(o.Combo2->count(), 12);
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(o.Combo2->itemText(k), expected[k]) << k;
    EXPECT_EQ(o.Combo2->currentIndex(), 0);
}

TEST_F(OptionsTest, PageButtonsBringTheirPageToTheFrontHoweverPressed)
{
    frmOption &o = openOn(0);
    int page = 0;
    for (Way way : {Way::Mouse, Way::Key, Way::Accessible}) {
        // No page follows itself, and the round ends on 0 before the next way starts with 3, so
        // each press has a real change to make.
        for (int i : {3, 1, 5, 2, 4, 0}) {
            work(o.Option1[i], way);
            page = i;
            EXPECT_EQ(o.currentPage(), i) << wayName(way);
            // Looks at all six, so a page left visible or a button left down by the previous press
            // is found as well.
            for (int k = 0; k < 6; ++k) {
                EXPECT_EQ(o.Frame1[k]->isVisible(), k == i) << wayName(way) << " " << k;
                EXPECT_EQ(o.Option1[k]->isChecked(), k == i) << wayName(way) << " " << k;
            }
        }
    }
    // Pressing the page in front again keeps it in front.
    work(o.Option1[page], Way::Accessible);
    // A checkable button normally pops up when pressed again, which would leave a page in front
    // with no button down.
    EXPECT_TRUE(o.Option1[page]->isChecked());
    EXPECT_EQ(o.currentPage(), page);
}

TEST_F(OptionsTest, SoundFrameButtonsBringTheirFrameToTheFront)
{
    frmOption &o = openOn(4);
    EXPECT_TRUE(o.Frame2[1]->isVisible());
    EXPECT_FALSE(o.Frame2[0]->isVisible());
    // Frame 1 is in front at the start and after each round, so both presses have to switch.
    for (Way way : {Way::Mouse, Way::Key, Way::Accessible}) {
        work(o.Option5[0], way);
        EXPECT_EQ(o.currentSoundFrame(), 0) << wayName(way);
        EXPECT_TRUE(o.Frame2[0]->isVisible()) << wayName(way);
        EXPECT_FALSE(o.Frame2[1]->isVisible()) << wayName(way);
        work(o.Option5[1], way);
        EXPECT_EQ(o.currentSoundFrame(), 1) << wayName(way);
        EXPECT_TRUE(o.Frame2[1]->isVisible()) << wayName(way);
    }
}

TEST_F(OptionsTest, EscapeAndCloseDoNotEndTheDialogOnlyOkDoes)
{
    frmOption &o = openOn(2);
    // A plain QDialog ends on Escape, so staying visible shows that the key is held back.
    QTest::keyClick(&o, Qt::Key_Escape);
    EXPECT_TRUE(o.isVisible());
    // close returns false when the window refuses the close event.
    EXPECT_FALSE(o.close());
    EXPECT_TRUE(o.isVisible());
    QTest::mouseClick(o.Command4, Qt::LeftButton);
    EXPECT_FALSE(o.isVisible());
}

TEST_F(OptionsTest, TheDialogKeepsItsStateAndPageBetweenShowings)
{
    app->start();
    frmOption &o = options();
    frmCtl &panel = app->panel();
    // Counts the showings in which the user's part really ran. Otherwise the checks inside it
    // could be left out without a failure.
    int shown = 0;
    // Each showing is the panel's modal one; the user works and presses OK.
    auto showAndWork = [&](const std::function<void()> &user) {
        // Queued before the click because that click does not return while the dialog is open; the
        // timer fires in the dialog's own event loop. The references it captures stay valid, as
        // this call is still waiting. The OK at the end is what lets the click return.
        QTimer::singleShot(0, &o, [&] {
            ++shown;
            user();
            QTest::mouseClick(o.Command4, Qt::LeftButton);
        });
        QTest::mouseClick(panel.Command4, Qt::LeftButton);
    };
    showAndWork([&] {
        QTest::mouseClick(o.Option1[3], Qt::LeftButton);
        QTest::mouseClick(o.Check4, Qt::LeftButton);
        o.Text2[0]->setText(QStringLiteral("/srv/fares"));
    });
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(o.isVisible());
    // Nothing is set up again between the showings, so what is read here comes from the first one.
    showAndWork([&] {
        EXPECT_EQ(o.currentPage(), 3);
        EXPECT_TRUE(o.Option1[3]->isChecked());
        EXPECT_TRUE(o.Frame1[3]->isVisible());
        EXPECT_EQ(o.Check4->value(), 1);
        EXPECT_EQ(o.Text2[0]->text(), QStringLiteral("/srv/fares"));
    });
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(o.currentPage(), 3);
}

namespace {

// WCAG's relative luminance and contrast ratio.
double luminance(const QColor &c)
{
    // Brings a channel from 0..255 to 0..1 and undoes the screen's gamma, so that the weighted sum
    // is proportional to light.
    const auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double contrast(const QColor &a, const QColor &b)
{
    // Taking the lighter one as numerator makes the order of the arguments irrelevant. The result
    // runs from 1 for equal colours to 1.05 / 0.05 = 21 for black and white, and the 0.05 keeps
    // black from dividing by zero.
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

TEST_F(OptionsTest, DisabledTextsAreLegibleOnTheGrey)
{
    frmOption &o = options();
    const QColor grey = o.palette().color(QPalette::Window);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        SCOPED_TRACE(int(role));
        // The grey C0C0C0 has a luminance of about 0.53, so 4.5 asks for a text luminance of at
        // most about 0.58 / 4.5 - 0.05 = 0.08, a dark grey near 4E4E4E.
        EXPECT_GE(contrast(o.palette().color(QPalette::Disabled, role), grey), 4.5);
    }

    // "0から数える" as it is drawn while disabled, on its page: its darkest
    // ink against the grey around it.
    OptionCheck *zeroBased = o.Check3[4];
    // Check3(0) is off, which keeps this box disabled. Enabled, its text would be drawn in another
    // colour and the measurement would prove nothing.
    ASSERT_FALSE(zeroBased->isEnabled());
    o.Option1[2]->click();
    o.show();
    // Only the caption: the check box's own square has ink of another kind.
    QStyleOptionButton opt;
    // Takes over the widget's size, font and state, from which the style works out where the
    // caption lies.
    opt.initFrom(zeroBased);
    opt.text = zeroBased->text();
    const QRect caption
        = zeroBased->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, zeroBased);
    ASSERT_FALSE(caption.isEmpty());
    const QImage drawn = zeroBased->grab(caption).toImage();
    // Smoothed letters have paler edges, so the darkest pixel is the nearest to the real ink.
    // Starting from the grey means that a caption not drawn at all gives a contrast of 1 and
    // fails.
    QColor darkest = grey;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QColor c = drawn.pixelColor(x, y);
            if (luminance(c) < luminance(darkest))
                darkest = c;
        }
    }
    EXPECT_GE(contrast(darkest, grey), 4.5) << darkest.name().toStdString();
    o.hide();
}
