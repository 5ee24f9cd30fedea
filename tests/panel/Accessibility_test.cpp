/*
 * Starts the whole application over a small route file, drives it with simulated keys, clicks and
 * accessible actions, and checks what a user of assistive technology would get. For menus, a test
 * opens one by some input, finds it by walking Qt's accessibility tree from the application
 * object, and then reads or presses its entries through that interface. For visual cues, a widget
 * is rendered to an image and the contrast of two sampled pixels is compared with a limit. Pressed
 * entries are followed by a run of the event loop before their signals are counted. The tests
 * share the app built by the fixture, which closes menus still open before destroying it.
 */
#include "Hy3Bytes.h"
#include "PanelKeypad.h"
#include "TestSeams.h"

#include "app/KirevoApp.h"
#include "board/BoardView.h"
#include "board/ChimeiCtl_B.h"
#include "board/Form1.h"
#include "board/M_Degit.h"
#include "dialogs/MessageBox.h"
#include "faredata/DataIo.h"
#include "options/frmOption.h"
#include "panel/BoardModelControl.h"
#include "panel/MirroredScrollBar.h"
#include "panel/PicturePane.h"
#include "panel/frmCtl.h"
#include "platform/Cp932.h"
#include "platform/SystemClock.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// WCAG's contrast of two colours, 1 ... 21.
double contrast(QColor a, QColor b)
{
    // Channels are made linear before they are weighted, because equal steps of an 8-bit value are
    // not equal steps of light. A channel of 10 gives 10 / 255 = 0.0392 and takes the straight
    // branch; 11 already takes the power curve.
    const auto luminance = [](QColor c) {
        const auto channel = [](double v) {
            v /= 255.0;
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
    };
    // The lighter colour goes on top, so the order of the arguments does not matter. White on
    // black gives (1 + 0.05) / (0 + 0.05) = 21, and two equal colours give 1.
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The menu key, as the window system hands it on: a menu request from the keyboard.
void menuKey(QWidget *widget)
{
    // sendEvent delivers the event before it returns, so it can live on the stack. The widget gets
    // the same point twice, in its own and in screen coordinates.
    QContextMenuEvent request(
        QContextMenuEvent::Keyboard, QPoint(5, 5), widget->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(widget, &request);
}

// The widget as an image with one pixel per logical unit. On a display with a pixel ratio of 2 a
// 100 x 20 widget is grabbed as 200 x 40; scaling it back lets callers index the image with widget
// coordinates such as style rectangles.
QImage picture(QWidget *widget)
{
    return widget->grab().toImage().scaled(widget->size());
}

// The open menu as a screen reader finds it: walking the tree from the
// application down, never asking the menu itself.
QAccessibleInterface *findOpenMenu(QAccessibleInterface *node, int depth = 0)
{
    // The root counts as depth 0, so nodes down to depth 6 are looked at and deeper ones are given
    // up. A null child ends its branch here, which spares the loop below a check of its own.
    if (!node || depth > 6)
        return nullptr;
    // A closed menu can still have an interface in the tree, so the role alone does not mean open.
    // The role and the object are tested first because the cast to QWidget relies on both.
    if (node->role() == QAccessible::PopupMenu && node->object()
        && static_cast<QWidget *>(node->object())->isVisible())
        return node;
    for (int i = 0; i < node->childCount(); ++i) {
        if (QAccessibleInterface *found = findOpenMenu(node->child(i), depth + 1))
            return found;
    }
    return nullptr;
}

QAccessibleInterface *openMenuInTree()
{
    return findOpenMenu(QAccessible::queryAccessibleInterface(qApp));
}

// The names in the order of the tree, with separators left out, so an index into this list is not
// an index into the menu's children.
QStringList itemNames(QAccessibleInterface *menu)
{
    QStringList names;
    for (int i = 0; i < menu->childCount(); ++i) {
        if (menu->child(i)->role() != QAccessible::Separator)
            names.append(menu->child(i)->text(QAccessible::Name));
    }
    return names;
}

// Matches the whole name exactly, trailing "…" included, and returns the first hit or null. A
// caller that uses the result without a check relies on the entry being there.
QAccessibleInterface *item(QAccessibleInterface *menu, const QString &name)
{
    for (int i = 0; i < menu->childCount(); ++i) {
        if (menu->child(i)->text(QAccessible::Name) == name)
            return menu->child(i);
    }
    return nullptr;
}

} // namespace

// Gives each test a running app of its own with one route, number 7, of three stops, and closes
// whatever menu the test leaves open.
class AccessibilityTest : public SeamedTest
{
protected:
    void SetUp() override
    {
        SeamedTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // The file is a 16-bit stop count followed by that many records, so the 3 here and the
        // loop's upper bound must change together. The name 7.hy3 is what lets setRoute() call the
        // route up as number 7.
        QByteArray route = Hy3Bytes::le16(3);
        for (int n = 1; n <= 3; ++n)
            route += Hy3Bytes::record(Cp932::encode(u"停留所%1"_s.arg(n)), n, {});
        QFile f(dir.filePath(u"7.hy3"_s));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(route);
        f.close();
        app = std::make_unique<KirevoApp>();
        app->setExitHandler([] {});
        app->start();
        app->options().Text2[0]->setText(dir.path());
    }

    void TearDown() override
    {
        // topLevelWidgets() returns a list of its own, so closing menus inside the loop does not
        // disturb the iteration. Some tests end with the board's menu open, and it has to be
        // closed while the app still exists.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *menu = qobject_cast<QMenu *>(w))
                menu->close();
        }
        app.reset();
        SeamedTest::TearDown();
    }

public:
    // These two are public because lambdas in the tests take an AccessibilityTest reference. Each
    // TEST_F is a derived class, and a derived class cannot reach protected members through a
    // reference to its base.
    Form1 &board() { return app->board(); }
    frmCtl &panel() { return app->panel(); }

protected:
    static void click(QAbstractButton *button) { PanelKeypad::click(button); }

    // Enters route 7 from section 1 on the keypad. A message box means the entry was refused or
    // questioned; the assertion then records a failure but returns only from this helper, not from
    // the test that called it.
    void setRoute()
    {
        PanelKeypad::setRoute(panel(), 7, 1);
        ASSERT_TRUE(MessageBox::shownBoxes().isEmpty());
    }

    QTemporaryDir dir;
    std::unique_ptr<KirevoApp> app;
};

TEST_F(AccessibilityTest, TheBoardsMenuOpensFromEveryWayAndShowsInTheTreeWithItsItems)
{
    struct Way
    {
        const char *name;
        std::function<void(AccessibilityTest &)> open;
    };
    const Way ways[] = {
        {"right button on the board",
            [](AccessibilityTest &t) {
                // Sent to the window and not to the widget, so that Qt itself finds the child
                // under the pointer, as for a real click.
                QTest::mouseClick(t.board().windowHandle(), Qt::RightButton, {}, QPoint(300, 20));
            }},
        {"right button on a fare box",
            [](AccessibilityTest &t) {
                // The window takes positions in the board's coordinates, so the middle of the box
                // is mapped there first.
                QWidget *box = t.board().Degit(5);
                QTest::mouseClick(t.board().windowHandle(), Qt::RightButton, {},
                    box->mapTo(&t.board(), box->rect().center()));
            }},
        {"menu key on the board", [](AccessibilityTest &t) { menuKey(&t.board()); }},
        {"Shift+F10 on the board",
            [](AccessibilityTest &t) {
                QTest::keyClick(t.board().windowHandle(), Qt::Key_F10, Qt::ShiftModifier);
            }},
        {"F10 on the panel",
            [](AccessibilityTest &t) {
                // Plain F10 goes to the panel, yet the menu expected below is the board's. The
                // panel is made active first because key shortcuts depend on the active window. A
                // failed assertion leaves only this lambda, and the null check after open() then
                // stops the test.
                t.panel().activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&t.panel()));
                QTest::keyClick(&t.panel(), Qt::Key_F10);
            }},
    };
    // Every action is taken here while itemNames() drops separators, so the two lists match only
    // as long as the board's own actions include no separator. The minimum of five keeps a nearly
    // empty menu from passing.
    QStringList expected;
    for (QAction *a : board().actions())
        expected.append(a->text());
    ASSERT_GE(expected.size(), 5);

    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        // No menu may be open before a way is tried, or the one found afterwards could be left
        // from the way before. The close() at the end of the loop keeps this true.
        ASSERT_EQ(openMenuInTree(), nullptr);
        way.open(*this);
        QAccessibleInterface *menu = openMenuInTree();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->object(), board().boardMenu());
        // Every entry of the board, in its order, with its check state and keys.
        EXPECT_EQ(itemNames(menu), expected);
        QAccessibleInterface *pages = item(menu, u"ページ切り替え"_s);
        ASSERT_NE(pages, nullptr);
        EXPECT_TRUE(pages->state().checkable);
        EXPECT_FALSE(pages->state().checked);
        EXPECT_EQ(pages->text(QAccessible::Accelerator), u"Ctrl+P"_s);
        board().boardMenu()->close();
    }
}

TEST_F(AccessibilityTest, AMenuItemWorksThroughItsAccessibleActionAndLateEntriesShow)
{
    // The spies are connected before anything is pressed, since they count only signals sent after
    // their creation.
    QSignalSpy routeList(&board(), &Form1::routeListRequested);
    QSignalSpy pages(&board(), &Form1::pagesRequested);
    // Added after the app has started, so it appears only if the menu follows the board's current
    // actions when it opens. addAction() appends, hence the check of the last name. The board owns
    // the action.
    auto *late = new QAction(u"後から足した項目"_s, &board());
    board().addAction(late);

    QTest::keyClick(board().windowHandle(), Qt::Key_F10, Qt::ShiftModifier);
    QAccessibleInterface *menu = openMenuInTree();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(itemNames(menu).last(), late->text());
    // Opened by a key, the menu starts on its first entry.
    EXPECT_EQ(board().boardMenu()->activeAction(), board().actions().first());

    QAccessibleInterface *routes = item(menu, u"路線一覧…"_s);
    ASSERT_NE(routes, nullptr);
    routes->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    EXPECT_EQ(routeList.count(), 1);

    QTest::keyClick(board().windowHandle(), Qt::Key_F10, Qt::ShiftModifier);
    // Looked up afresh, because pressing the first entry closed the menu and this is a new
    // opening.
    menu = openMenuInTree();
    ASSERT_NE(menu, nullptr);
    item(menu, u"ページ切り替え"_s)
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    ASSERT_EQ(pages.count(), 1);
    // Pages start off, so a single press must report the new state, true, as the signal's first
    // argument.
    EXPECT_TRUE(pages.at(0).at(0).toBool());
}

TEST_F(AccessibilityTest, TheLargeViewsMenuOpensFromItsKeysAndShowsInTheTree)
{
    board().openBoardView();
    BoardView *view = board().boardView();
    ASSERT_NE(view, nullptr);
    const std::function<void()> ways[] = {
        [view] {
            view->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(view));
            QTest::keyClick(view, Qt::Key_F10, Qt::ShiftModifier);
        },
        [view] { menuKey(view); },
    };
    for (const auto &open : ways) {
        open();
        QAccessibleInterface *menu = openMenuInTree();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->object(), view->menu());
        QAccessibleInterface *fit = item(menu, u"ウィンドウに合わせる"_s);
        ASSERT_NE(fit, nullptr);
        EXPECT_TRUE(fit->state().checkable);
        EXPECT_EQ(fit->text(QAccessible::Accelerator), u"0"_s);
        view->menu()->close();
    }
    view->close();
}

TEST_F(AccessibilityTest, ThePanelsControlsHaveNamesAPersonUnderstands)
{
    click(panel().CommandButton1[10]);
    click(panel().CommandButton1[4]);
    // The digit lists are made when their panel first comes to the front.
    panel().show();
    // The double-click brings the second panel to the front, which creates the digit lists; the
    // assertion after it guards the cases below, which dereference List2 and List3 entries.
    QTest::mouseDClick(panel().Frame1[1], Qt::LeftButton, {}, QPoint(129, 150));
    ASSERT_NE(panel().List2[0], nullptr);
    struct Case
    {
        QWidget *control;
        QString name;
        QString description;
    };
    const Case cases[] = {
        {panel().Label2[0], u"系統番号"_s, u"4"_s},
        {panel().HScroll1[0], u"ｽｸﾛｰﾙ速度"_s, QString()},
        {panel().Label1[0], u"ｽｸﾛｰﾙ速度"_s, u"1"_s},
        {panel().HScroll1[1], u"ｽｸﾛｰﾙ間隔"_s, QString()},
        {panel().Label1[1], u"ｽｸﾛｰﾙ間隔"_s, u"0"_s},
        {panel().Combo1, u"整理券の社名"_s, QString()},
        {panel().List2[0], u"系統 1 桁目"_s, QString()},
        {panel().List2[4], u"系統 5 桁目"_s, QString()},
        {panel().List3[0], u"区間 1 桁目"_s, QString()},
        {panel().List3[2], u"区間 3 桁目"_s, QString()},
        {panel().picSeirikenPrev, u"整理券プレビュー"_s, QString()},
        {board().ChimeiCtl(), u"停留所名"_s, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.control->objectName().toStdString());
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(c.control);
        EXPECT_EQ(a->text(QAccessible::Name), c.name);
        // A null description means that only the name is checked for this control.
        if (!c.description.isNull()) {
            EXPECT_EQ(a->text(QAccessible::Description), c.description);
        }
    }
    // A slider's change is heard as its new value beside the same caption.
    panel().HScroll1[0]->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCoreApplication::processEvents();
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(panel().Label1[0])->text(QAccessible::Description),
        QString::number(panel().HScroll1[0]->value()));
    EXPECT_NE(panel().HScroll1[0]->value(), 1);
}

TEST_F(AccessibilityTest, TheSelectedBacklightButtonShowsItsMark)
{
    panel().show();
    for (int set = 0; set < 3; ++set) {
        SCOPED_TRACE(set);
        click(panel().Option4[set]);
        ASSERT_TRUE(panel().Option4[set]->isChecked());
        QStyleOptionButton opt;
        opt.initFrom(panel().Option4[set]);
        const QRect mark = panel().Option4[set]->style()->subElementRect(
            QStyle::SE_RadioButtonIndicator, &opt, panel().Option4[set]);
        // The next button round serves as the unselected one: 0 is compared with 1, 1 with 2 and 2
        // with 0. Both are sampled at the same point, which assumes that their indicators sit in
        // the same place.
        const int other = (set + 1) % 3;
        const QColor on = picture(panel().Option4[set]).pixelColor(mark.center());
        const QColor off = picture(panel().Option4[other]).pixelColor(mark.center());
        EXPECT_GE(contrast(on, off), 3.0)
            << on.name().toStdString() << " " << off.name().toStdString();
    }
}

TEST_F(AccessibilityTest, TheSlidersThumbsStandOutOfTheirGrooves)
{
    panel().show();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        auto *bar = static_cast<MirroredScrollBar *>(panel().HScroll1[i]);
        // With the thumb in the middle there is groove on both sides; at either end one of the two
        // page areas would be empty and have no centre to sample.
        bar->setValue((bar->minimum() + bar->maximum()) / 2);
        const QImage image = picture(bar);
        const QRect thumb = bar->controlRect(QStyle::SC_ScrollBarSlider);
        const QRect before = bar->controlRect(QStyle::SC_ScrollBarSubPage);
        const QRect after = bar->controlRect(QStyle::SC_ScrollBarAddPage);
        ASSERT_FALSE(thumb.isEmpty());
        ASSERT_FALSE(before.isEmpty() || after.isEmpty());
        const QColor t = image.pixelColor(thumb.center());
        for (const QRect &groove : {before, after}) {
            const QColor g = image.pixelColor(groove.center());
            EXPECT_GE(contrast(t, g), 3.0)
                << t.name().toStdString() << " " << g.name().toStdString();
        }
    }
}

TEST_F(AccessibilityTest, ALatchedDisplayClearLooksLatched)
{
    setRoute();
    panel().show();
    QPushButton *clear = panel().Check1;
    ASSERT_TRUE(clear->isEnabled());
    const QRect before = clear->geometry();
    // One point is sampled before, during and after latching, so a difference in colour comes from
    // the state and not from the place.
    const QPoint face(6, clear->height() / 2);
    const QColor plain = picture(clear).pixelColor(face);
    click(clear);
    ASSERT_TRUE(clear->isChecked());
    const QColor latched = picture(clear).pixelColor(face);
    EXPECT_GE(contrast(latched, plain), 3.0)
        << latched.name().toStdString() << " " << plain.name().toStdString();
    // Being different from the plain face is not enough: a latched face that is nearly black would
    // pass the check above and fail here.
    EXPECT_GE(contrast(latched, Qt::black), 3.0) << latched.name().toStdString();
    EXPECT_EQ(clear->geometry(), before);
    click(clear);
    // Equal colours give exactly 1, so a limit of 1.1 asks for the plain look back with a little
    // room for rendering.
    EXPECT_LT(contrast(picture(clear).pixelColor(face), plain), 1.1);
}

TEST_F(AccessibilityTest, AnEntryPressedThroughAssistiveTechnologyClosesTheMenusAsAClickDoes)
{
    QSignalSpy routeList(&board(), &Form1::routeListRequested);
    QSignalSpy model(&board(), &Form1::modelRequested);

    QTest::keyClick(board().windowHandle(), Qt::Key_F10, Qt::ShiftModifier);
    QAccessibleInterface *menu = openMenuInTree();
    ASSERT_NE(menu, nullptr);
    item(menu, u"路線一覧…"_s)
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    EXPECT_EQ(routeList.count(), 1);
    EXPECT_FALSE(board().boardMenu()->isVisible());

    // The submenu, opened and answered through its entries, is named by its
    // own name and closes with the menu above it.
    QTest::keyClick(board().windowHandle(), Qt::Key_F10, Qt::ShiftModifier);
    menu = openMenuInTree();
    ASSERT_NE(menu, nullptr);
    QAccessibleInterface *kinds = item(menu, u"表示器の種類"_s);
    ASSERT_NE(kinds, nullptr);
    // An entry with a submenu is opened by the show-menu action, not by a press. The submenu then
    // appears as the entry's only child.
    kinds->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    QCoreApplication::processEvents();
    ASSERT_EQ(kinds->childCount(), 1);
    QAccessibleInterface *sub = kinds->child(0);
    ASSERT_EQ(sub->role(), QAccessible::PopupMenu);
    EXPECT_EQ(sub->text(QAccessible::Name), u"表示器の種類"_s);
    ASSERT_GE(sub->childCount(), 2);
    QAccessibleInterface *second = sub->child(1);
    second->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    EXPECT_EQ(model.count(), 1);
    EXPECT_FALSE(board().boardMenu()->isVisible());
    EXPECT_FALSE(static_cast<QWidget *>(sub->object())->isVisible());

    // The next right-click is the board's again: it opens the menu.
    QTest::mouseClick(board().windowHandle(), Qt::RightButton, {}, QPoint(300, 20));
    EXPECT_TRUE(board().boardMenu()->isVisible());
}

TEST_F(AccessibilityTest, TheBoardsTreeHoldsOnlyWhatItShowsEachChildAtItsOwnIndex)
{
    setRoute();
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(&board());
    ASSERT_NE(window, nullptr);
    // Goes from index to child and back to the index, so a child that reports another's place is
    // caught. It reads the child count at each call and is run twice, without and with an open
    // menu.
    const auto check = [window] {
        for (int i = 0; i < window->childCount(); ++i) {
            QAccessibleInterface *c = window->child(i);
            ASSERT_NE(c, nullptr);
            SCOPED_TRACE(c->object()->objectName().toStdString());
            EXPECT_EQ(window->indexOfChild(c), i);
            EXPECT_FALSE(c->state().invisible);
            EXPECT_FALSE(c->text(QAccessible::Name).isEmpty());
        }
    };
    check();
    // The template box and label the board keeps hidden are not there.
    for (QWidget *hidden : {static_cast<QWidget *>(board().Degit(0)),
             static_cast<QWidget *>(board().findChild<QLabel *>(u"lblSeiriNum(0)"_s))}) {
        ASSERT_NE(hidden, nullptr);
        EXPECT_EQ(window->indexOfChild(QAccessible::queryAccessibleInterface(hidden)), -1);
    }

    // An open menu answers its own place among the window's children.
    QTest::keyClick(board().windowHandle(), Qt::Key_F10, Qt::ShiftModifier);
    QAccessibleInterface *menu = openMenuInTree();
    ASSERT_NE(menu, nullptr);
    // The menu must count as a child of the board's window, so -1, the answer for the hidden
    // widgets above, would fail here.
    const int at = window->indexOfChild(menu);
    ASSERT_GE(at, 0);
    EXPECT_EQ(window->child(at), menu);
    check();
}

TEST_F(AccessibilityTest, AMenuOpenedFromAKeyStartsOnItsFirstEntryThatWorks)
{
    QAction *first = board().actions().first();
    // With the first entry disabled the highlight should skip to index 1, which holds only while
    // the second entry is enabled.
    first->setEnabled(false);
    QTest::keyClick(board().windowHandle(), Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(board().boardMenu()->isVisible());
    EXPECT_EQ(board().boardMenu()->activeAction(), board().actions().at(1));
    board().boardMenu()->close();
    first->setEnabled(true);
}

TEST_F(AccessibilityTest, TheBoardsMenuAndItsKeysWaitWhileARouteIsSet)
{
    // In the pause of the route setting the driver asks for the menu and
    // presses the pages' keys; neither may act inside the setting.
    bool asked = false;
    // Both start as true, the failing value, so they pass only if the handler really looked and
    // found nothing.
    bool menuDuring = true;
    bool pagesDuring = true;
    // The handler runs in place of the wait inside the route setting. Only the first call acts:
    // Ctrl+P toggles, so pressing it in a second pause would turn the pages off again.
    SystemClock::setSleepHandler([&](int) {
        if (asked)
            return;
        asked = true;
        QTest::keyClick(&board(), Qt::Key_P, Qt::ControlModifier);
        menuKey(&board());
        QCoreApplication::processEvents();
        menuDuring = board().boardMenu()->isVisible();
        pagesDuring = panel().boardModels().settings().pages;
    });
    setRoute();
    ASSERT_TRUE(asked);
    EXPECT_FALSE(menuDuring);
    EXPECT_FALSE(pagesDuring);
    // Afterwards both are done, in the order they came.
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel().boardModels().settings().pages);
    EXPECT_TRUE(board().boardMenu()->isVisible());
}

TEST_F(AccessibilityTest, AShortcutPressedWhileARouteIsSetActsWhenTheSettingIsDone)
{
    // The stepping keys' buttons are still disabled in the setting's pause;
    // a key taken there at once would be lost, one that waits steps the
    // route just set.
    struct Case
    {
        const char *name;
        Qt::Key key;
    };
    const Case cases[] = {
        {"→", Qt::Key_Right},
        {"Page Down", Qt::Key_PageDown},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each key needs an app with no route set, so the steps of SetUp are repeated. The old app
        // is reset first because a plain assignment would build the new one while the old still
        // exists.
        app.reset();
        app = std::make_unique<KirevoApp>();
        app->setExitHandler([] {});
        app->start();
        app->options().Text2[0]->setText(dir.path());
        ASSERT_FALSE(panel().Command2[1]->isEnabled());
        // The keys are the panel window's: it has the keyboard.
        panel().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&panel()));
        bool pressed = false;
        // -1 is no stop index, so the later comparison with 0 cannot pass by accident if the
        // handler never ran.
        qint16 during = -1;
        SystemClock::setSleepHandler([&](int) {
            if (pressed)
                return;
            pressed = true;
            QTest::keyClick(&panel(), c.key);
            QCoreApplication::processEvents();
            during = app->dataIo().CurStopIndex;
        });
        setRoute();
        // The handler refers to locals of this loop pass and has to be replaced before they go out
        // of scope.
        SystemClock::setSleepHandler({});
        ASSERT_TRUE(pressed);
        EXPECT_EQ(during, 0);
        QCoreApplication::processEvents();
        // Exactly 1: a lost key would leave the index at 0, and a key taken twice would make it 2.
        EXPECT_EQ(app->dataIo().CurStopIndex, 1);
    }
}
