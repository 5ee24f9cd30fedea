// How the control panel is built: its controls, the digit lists and the
// keys. What the controls do is in frmCtl.cpp.

#include "panel/frmCtl.h"

#include "board/Form1.h"
#include "dialogs/TitledFrame.h"
#include "panel/MirroredScrollBar.h"
#include "panel/PanelActions.h"
#include "panel/PanelHost.h"
#include "panel/PicturePane.h"
#include "platform/AppInfo.h"
#include "platform/MenuOwnerAccessible.h"
#include "speech/mdlM_Tape.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QShortcut>
#include <QStyleOptionSlider>

namespace {

QRegion keyOutline()
{
    // (2, 2) to (28, 25), right and bottom exclusive, with a 2 x 2 corner.
    return Form1::roundedRegion(QRect(2, 2, 26, 23), 2, 2);
}

template <typename W> W *place(W *widget, const QString &name, int x, int y, int w, int h)
{
    widget->setObjectName(name);
    widget->setGeometry(x, y, w, h);
    return widget;
}

// Colours go through palettes: a style sheet that sets only a background
// makes the style draw and cache a new picture of the control at every
// repaint, which fills the picture cache over a day's driving.
void colourButton(QPushButton *button, const QColor &face, const QColor &disabledFace)
{
    QPalette pal = button->palette();
    pal.setColor(QPalette::Button, face);
    pal.setColor(QPalette::ButtonText, Qt::black);
    pal.setColor(QPalette::Disabled, QPalette::Button, disabledFace);
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x4a, 0x4a, 0x4a));
    button->setPalette(pal);
}

void colourText(QWidget *widget, const QColor &colour)
{
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, colour);
    pal.setColor(QPalette::Text, colour);
    widget->setPalette(pal);
}

QFont pixelFont(const QFont &base, int pixels, bool bold = false)
{
    QFont font(base);
    font.setPixelSize(pixels);
    if (bold)
        font.setBold(true);
    return font;
}

// Three backlight captions side by side in a narrow frame: the gap between
// a radio button's circle and its caption is one pixel.
class NarrowRadioStyle : public QProxyStyle
{
public:
    int pixelMetric(
        PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_RadioButtonLabelSpacing)
            return 1;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

const QColor kSliderGroove(0x30, 0x30, 0x30);
const QColor kSliderThumb(0xe8, 0xe8, 0xe8);
const QColor kDimSliderThumb(0x90, 0x90, 0x90);
const QColor kLatchedClear(0xc8, 0x00, 0x00);

// The sliders on the dark panel: a light thumb on a dark groove, so that
// where the thumb stands shows at a glance; the arrows stay the style's.
class PanelSliderStyle : public QProxyStyle
{
public:
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
        QPainter *painter, const QWidget *widget) const override
    {
        const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
        if (control != CC_ScrollBar || bar == nullptr) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        QStyleOptionSlider arrows(*bar);
        arrows.subControls &= SC_ScrollBarAddLine | SC_ScrollBarSubLine;
        QProxyStyle::drawComplexControl(control, &arrows, painter, widget);
        const bool enabled = bar->state & State_Enabled;
        if (bar->subControls & SC_ScrollBarGroove)
            painter->fillRect(
                subControlRect(control, bar, SC_ScrollBarGroove, widget), kSliderGroove);
        if (bar->subControls & SC_ScrollBarSlider)
            painter->fillRect(subControlRect(control, bar, SC_ScrollBarSlider, widget),
                enabled ? kSliderThumb : kDimSliderThumb);
    }
};

// A latched display clear is lit red, as a lamp that says the board is dark.
void showLatched(QPushButton *button, bool latched)
{
    QPalette pal = button->palette();
    const QPalette plain = button->style()->standardPalette();
    pal.setColor(QPalette::Button,
        latched ? kLatchedClear : plain.color(QPalette::Active, QPalette::Button));
    pal.setColor(QPalette::ButtonText,
        latched ? QColor(Qt::white) : plain.color(QPalette::Active, QPalette::ButtonText));
    button->setPalette(pal);
}

} // namespace

void frmCtl::buildControls()
{
    const QColor yellow(0xff, 0xff, 0x00), dimYellow(0x8c, 0x8c, 0x3c);
    const QColor green(0x00, 0xc0, 0x00), dimGreen(0x3c, 0x6e, 0x3c);

    // Entry panels stacked in one place; the keypad lies in front at start.
    for (int k = 0; k < 2; ++k) {
        Frame1[k] = place(new QFrame(this), QStringLiteral("Frame1(%1)").arg(k), 2, 2, 131, 169);
        Frame1[k]->setFrameShape(QFrame::Box);
        Frame1[k]->setAutoFillBackground(true);
        Frame1[k]->installEventFilter(this);
    }

    // The list panel.
    QFrame *lists = Frame1[0];
    Label5 = place(
        new QLabel(QStringLiteral("系統設定"), lists), QStringLiteral("Label5"), 4, 2, 120, 14);
    Label6 = place(
        new QLabel(QStringLiteral("系　統"), lists), QStringLiteral("Label6"), 4, 17, 70, 14);
    Label7 = place(
        new QLabel(QStringLiteral("区間"), lists), QStringLiteral("Label7"), 84, 17, 44, 14);
    Command1[0] = place(new QPushButton(QStringLiteral("リセット"), lists),
        QStringLiteral("Command1(0)"), 4, 146, 123, 20);

    // The keypad panel.
    QFrame *keys = Frame1[1];
    Label9 = place(new QFrame(keys), QStringLiteral("Label9"), 4, 4, 123, 24);
    Label9->setFrameShape(QFrame::Box);
    const QColor orange(0xff, 0x8c, 0x00);
    Label2[0] = place(new QLabel(Label9), QStringLiteral("Label2(0)"), 2, 2, 64, 20);
    Label2[1] = place(
        new QLabel(QStringLiteral("-"), Label9), QStringLiteral("Label2(1)"), 68, 2, 10, 20);
    Label2[2] = place(new QLabel(Label9), QStringLiteral("Label2(2)"), 80, 2, 40, 20);
    for (int i = 0; i < 3; ++i) {
        colourText(Label2[i], orange);
        Label2[i]->setFont(pixelFont(Label2[i]->font(), 15, true));
        Label2[i]->setAlignment(i == 1 ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignVCenter);
        Label2[i]->setAccessibleDescription(Label2[i]->text());
    }
    // What a listener hears: what the display shows, after what it is for.
    Label2[0]->setAccessibleName(QStringLiteral("系統番号"));
    Label2[2]->setAccessibleName(QStringLiteral("区間番号"));
    // Keys 7 8 9 / 4 5 6 / 1 2 3 / 0 系統 区間, 450 x 390 twips each (0: 405).
    const int column[12] = {0, 0, 1, 2, 0, 1, 2, 0, 1, 2, 1, 2};
    const int row[12] = {3, 2, 2, 2, 1, 1, 1, 0, 0, 0, 3, 3};
    for (int i = 0; i < 12; ++i) {
        const QString caption = i < 10
            ? QString::number(i)
            : (i == 10 ? QStringLiteral("系統") : QStringLiteral("区間"));
        CommandButton1[i]
            = place(new QPushButton(caption, keys), QStringLiteral("CommandButton1(%1)").arg(i),
                19 + 31 * column[i], 32 + 27 * row[i], 30, i == 0 ? 27 : 26);
        if (i >= 10)
            colourButton(CommandButton1[i], yellow, dimYellow);
        connect(CommandButton1[i], &QPushButton::clicked, this,
            [this, i] { whenFree([this, i] { CommandButton1_Click(i); }); });
    }
    Command1[1] = place(new QPushButton(QStringLiteral("リセット"), keys),
        QStringLiteral("Command1(1)"), 4, 144, 123, 22);
    for (int k = 0; k < 2; ++k)
        connect(Command1[k], &QPushButton::clicked, this,
            [this, k] { whenFree([this, k] { Command1_Click(k); }); });

    // Middle column: display clear, stepping, announcements.
    Check1 = place(new QPushButton(QStringLiteral("表示消去"), this), QStringLiteral("Check1"), 138,
        4, 90, 22);
    Check1->setCheckable(true);
    Check1->setEnabled(false);
    // Every change of the state runs the handler: a click, a key, or a
    // toggle by assistive technology, which sends no click.
    connect(Check1, &QPushButton::toggled, this, [this] { whenFree([this] { Check1_Click(); }); });
    // The latch shows at once, even while its handler waits its turn.
    connect(Check1, &QPushButton::toggled, this, [this](bool on) { showLatched(Check1, on); });
    Command2[0] = place(new QPushButton(QStringLiteral("データ戻し"), this),
        QStringLiteral("Command2(0)"), 138, 30, 90, 26);
    Command2[1] = place(new QPushButton(QStringLiteral("データ送り"), this),
        QStringLiteral("Command2(1)"), 138, 58, 90, 26);
    for (int k = 0; k < 2; ++k) {
        colourButton(Command2[k], yellow, dimYellow);
        Command2[k]->setEnabled(false);
        // A click, a key or assistive technology: the panel's one way in.
        connect(Command2[k], &QPushButton::clicked, this,
            [this, k] { k == 1 ? actions().forward() : actions().back(); });
    }
    grpM_Tape = place(new TitledFrame(QStringLiteral("音合使用不可"), this),
        QStringLiteral("grpM_Tape"), 138, 88, 90, 82);
    colourText(grpM_Tape, QColor(0xc0, 0xc0, 0xc0));
    grpM_Tape->setEnabled(false);
    cmdTapeBack = place(new QPushButton(QStringLiteral("戻し"), grpM_Tape),
        QStringLiteral("cmdTapeBack"), 4, 18, 40, 28);
    cmdTapeNext = place(new QPushButton(QStringLiteral("送り"), grpM_Tape),
        QStringLiteral("cmdTapeNext"), 46, 18, 40, 28);
    cmdTapeStop = place(new QPushButton(QStringLiteral("■"), grpM_Tape),
        QStringLiteral("cmdTapeStop"), 4, 50, 40, 26);
    cmdTapeSet = place(new QPushButton(QStringLiteral("調整"), grpM_Tape),
        QStringLiteral("cmdTapeSet"), 46, 50, 40, 26);
    for (QPushButton *b : {cmdTapeBack, cmdTapeNext, cmdTapeStop, cmdTapeSet})
        b->setEnabled(false); // until an announcement list is loaded
    colourButton(cmdTapeBack, green, dimGreen);
    colourButton(cmdTapeNext, green, dimGreen);
    connect(cmdTapeBack, &QPushButton::clicked, this, [this] { actions().announcementBack(); });
    connect(cmdTapeNext, &QPushButton::clicked, this, [this] { actions().announcementNext(); });
    connect(cmdTapeStop, &QPushButton::clicked, this, [this] { actions().announcementStop(); });
    connect(cmdTapeSet, &QPushButton::clicked, this,
        [this] { whenFree([this] { cmdTapeSet_Click(); }); });

    // Right column: backlight, sliders, late-night fare, settings, version.
    Frame2 = place(new TitledFrame(QStringLiteral("バックライト"), this), QStringLiteral("Frame2"),
        231, 2, 120, 40);
    const QStringList states
        = {QStringLiteral("OFF"), QStringLiteral("ON1"), QStringLiteral("ON2")};
    auto *narrow = new NarrowRadioStyle;
    narrow->setParent(this);
    for (int i = 0; i < 3; ++i) {
        Option4[i] = place(new QRadioButton(states[i], Frame2),
            QStringLiteral("Option4(%1)").arg(i), 2 + 39 * i, 19, 39, 18);
        // Three captions side by side in a narrow frame need a small face.
        Option4[i]->setStyle(narrow);
        Option4[i]->setFont(pixelFont(Option4[i]->font(), 9));
        colourText(Option4[i], Qt::white);
        // The caption is white on the panel; the mark is black in its white
        // circle, where a white one would not show.
        QPalette pal = Option4[i]->palette();
        pal.setColor(QPalette::Text, Qt::black);
        pal.setColor(QPalette::Base, Qt::white);
        Option4[i]->setPalette(pal);
    }
    Option4[0]->setChecked(true);
    for (int i = 0; i < 3; ++i) {
        // The button that becomes set runs the handler, however it was set.
        connect(Option4[i], &QRadioButton::toggled, this, [this, i](bool set) {
            if (set)
                whenFree([this, i] { Option4_Click(i); });
        });
    }

    Frame6 = place(new QFrame(this), QStringLiteral("Frame6"), 231, 44, 120, 84);
    auto *sliderStyle = new PanelSliderStyle;
    sliderStyle->setParent(this);
    const QStringList sliderCaptions = {QStringLiteral("ｽｸﾛｰﾙ速度"), QStringLiteral("ｽｸﾛｰﾙ間隔")};
    for (int i = 0; i < 2; ++i) {
        Label3[i] = place(new QLabel(sliderCaptions[i], Frame6),
            QStringLiteral("Label3(%1)").arg(i), 2, 2 + 32 * i, 70, 14);
        Label1[i] = place(
            new QLabel(Frame6), QStringLiteral("Label1(%1)").arg(i), 72, 2 + 32 * i, 44, 14);
        Label1[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The value is heard with the slider's caption; the text is its value.
        Label1[i]->setAccessibleName(sliderCaptions[i]);
        // The left end is the slow end: the largest value sits at the left.
        HScroll1[i] = place(new MirroredScrollBar(Frame6), QStringLiteral("HScroll1(%1)").arg(i), 2,
            17 + 32 * i, 114, 14);
        HScroll1[i]->setAccessibleName(sliderCaptions[i]);
        HScroll1[i]->setStyle(sliderStyle);
    }
    HScroll1[0]->setRange(1, 2000);
    HScroll1[0]->setValue(1);
    HScroll1[1]->setRange(0, 3000);
    HScroll1[1]->setValue(0);
    HScroll1[0]->setPageStep(100);
    HScroll1[1]->setPageStep(250);
    for (int i = 0; i < 2; ++i) {
        Label1[i]->setText(QString::number(HScroll1[i]->value()));
        Label1[i]->setAccessibleDescription(Label1[i]->text());
        // A drag reports its value when the thumb is let go, not on every pixel.
        HScroll1[i]->setTracking(false);
        connect(HScroll1[i], &QScrollBar::valueChanged, this,
            [this, i] { whenFree([this, i] { HScroll1_Change(i); }); });
    }
    Check2 = place(new QCheckBox(QStringLiteral("深夜料金"), Frame6), QStringLiteral("Check2"), 2,
        66, 110, 16);
    // The fare follows at the next refresh; the change is told once the
    // panel is free.
    connect(Check2, &QCheckBox::toggled, this, [this] { whenFree([] {}); });

    Command4 = place(new QPushButton(QStringLiteral("設定..."), this), QStringLiteral("Command4"),
        231, 134, 58, 30);
    Command8 = place(new QPushButton(QStringLiteral("ﾊﾞｰｼﾞｮﾝ"), this), QStringLiteral("Command8"),
        292, 134, 59, 30);
    connect(
        Command4, &QPushButton::clicked, this, [this] { whenFree([this] { Command4_Click(); }); });
    connect(
        Command8, &QPushButton::clicked, this, [this] { whenFree([this] { Command8_Click(); }); });
    Check4 = place(
        new QPushButton(QStringLiteral(">>"), this), QStringLiteral("Check4"), 329, 2, 22, 20);
    Check4->setCheckable(true);
    Check4->setToolTip(QStringLiteral("整理券プレビューを開きます"));
    connect(Check4, &QPushButton::toggled, this, [this] { whenFree([this] { Check4_Click(); }); });
    Check4->raise(); // it stands in the backlight frame's top-right corner

    // The preview area, beyond the closed window's right edge.
    Label4 = place(new QLabel(QStringLiteral("整理券プレビュー"), this), QStringLiteral("Label4"),
        361, 4, 200, 14);
    picSeirikenPrev
        = place(new PicturePane(this), QStringLiteral("picSeirikenPrev"), 361, 20, 232, 120);
    picSeirikenPrev->setAccessibleName(QStringLiteral("整理券プレビュー"));
    Combo1 = place(new QComboBox(this), QStringLiteral("Combo1"), 362, 144, 231, 22);
    connect(Combo1, &QComboBox::currentIndexChanged, this,
        [this] { whenFree([this] { Combo1_Click(); }); });
    Combo1->setAccessibleName(QStringLiteral("整理券の社名"));
    MnuHide = new QMenu(this);
    MnuHide->setObjectName(QStringLiteral("MnuHide"));
    MnuHideCopy = MnuHide->addAction(QStringLiteral("コピー(&C)"));
    MnuHideCopy->setObjectName(QStringLiteral("MnuHideCopy"));
    connect(MnuHideCopy, &QAction::triggered, this,
        [this] { whenFree([this] { MnuHideCopy_Click(); }); });
    connect(picSeirikenPrev, &PicturePane::mousePressed, this, [this](Qt::MouseButton button) {
        if (button == Qt::RightButton)
            MnuHide->popup(QCursor::pos());
    });
    connect(picSeirikenPrev, &PicturePane::menuRequested, MnuHide,
        [this](const QPoint &pos) { MenuOwnerAccessible::popup(MnuHide, pos, true); });
    MenuOwnerAccessible::exposeMenusOf(this);

    Frame1[0]->setToolTip(
        QStringLiteral("リストの外をダブルクリックするとテンキーに切り替わります"));
    Frame1[1]->setToolTip(QStringLiteral("背景をダブルクリックするとリストに切り替わります"));
    Frame1[1]->raise();
    // The panel at the back is covered whole; hidden, it takes neither the
    // keyboard focus nor a current row that would play a digit's sound.
    Frame1[0]->hide();
}

void frmCtl::buildDigitLists()
{
    if (List2[0])
        return;
    QFrame *lists = Frame1[0];
    QStringList digits;
    for (int d = 0; d <= 9; ++d)
        digits.append(QString::number(d));
    auto makeList = [&](const QString &name, int x) {
        auto *list = place(new QListWidget(lists), name, x, 32, 15, 112);
        list->addItems(digits);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setUniformItemSizes(true);
        list->setFont(pixelFont(list->font(), 9));
        for (int row = 0; row < list->count(); ++row)
            list->item(row)->setSizeHint(QSize(15, 11));
        list->setCurrentRow(-1);
        list->clearSelection();
        return list;
    };
    for (int k = 0; k < 5; ++k) {
        List2[k] = makeList(QStringLiteral("List2(%1)").arg(k), 4 + 15 * k);
        List2[k]->raise(); // each list lies above the one to its left
        List2[k]->setAccessibleName(QStringLiteral("系統 %1 桁目").arg(k + 1));
        // A list's click is the user picking a digit, by mouse or by keys:
        // a change of its selection. The current row that a list takes with
        // the focus selects nothing and plays nothing.
        connect(List2[k], &QListWidget::itemSelectionChanged, this, [this, k] {
            if (!List2[k]->selectedItems().isEmpty())
                whenFree([this, k] { List2_Click(k); });
        });
    }
    for (int k = 0; k < 3; ++k) {
        List3[k] = makeList(QStringLiteral("List3(%1)").arg(k), 84 + 15 * k);
        List3[k]->setAccessibleName(QStringLiteral("区間 %1 桁目").arg(k + 1));
        connect(List3[k], &QListWidget::itemSelectionChanged, this, [this, k] {
            if (!List3[k]->selectedItems().isEmpty())
                whenFree([this, k] { List3_Click(k); });
        });
    }
}

void frmCtl::installShortcuts()
{
    // The entry panel a user sees is the later of the two in stacking order.
    const auto keypadInFront = [this] {
        const QObjectList &order = children();
        return order.indexOf(Frame1[1]) > order.indexOf(Frame1[0]);
    };
    // Window shortcuts, so that a focused button or list does not take the
    // key. A key presses its control as a click does, so the same handler
    // and sound run; a disabled, hidden or covered control ignores it.
    const auto bind
        = [this](const QList<QKeySequence> &keys, const QString &hint, QAbstractButton *shown,
              const std::function<QAbstractButton *()> &control) {
              // click() does nothing on a disabled button, as the mouse does.
              const auto press = [control] {
                  if (QAbstractButton *button = control())
                      button->click();
              };
              for (const QKeySequence &key : keys) {
                  addWindowKey(this, key, press);
                  m_keys.push_back({key, press});
              }
              shown->setToolTip(QStringLiteral("キー：") + hint);
          };
    const auto onKeypad = [keypadInFront](QAbstractButton *button) {
        return [button, keypadInFront]() -> QAbstractButton * {
            return keypadInFront() ? button : nullptr;
        };
    };

    for (int i = 0; i <= 9; ++i) {
        // The number pad's digits have keys of their own, so that they still
        // type where the main row's digits mean something else (the large view).
        bind({QKeySequence(Qt::Key_0 + i), QKeySequence(Qt::KeypadModifier | (Qt::Key_0 + i))},
            QString::number(i), CommandButton1[i], onKeypad(CommandButton1[i]));
    }
    bind({QKeySequence(Qt::Key_R)}, QStringLiteral("R"), CommandButton1[10],
        onKeypad(CommandButton1[10]));
    bind({QKeySequence(Qt::Key_S)}, QStringLiteral("S"), CommandButton1[11],
        onKeypad(CommandButton1[11]));
    const auto frontReset = [this, keypadInFront]() -> QAbstractButton * {
        return keypadInFront() ? Command1[1] : Command1[0];
    };
    bind({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}, QStringLiteral("Enter"),
        Command1[1], frontReset);
    Command1[0]->setToolTip(Command1[1]->toolTip());
    // The board's actions go the panel's one way in, which runs the same
    // handler and refuses where the control is locked.
    const auto act = [this](const QList<QKeySequence> &keys, const QString &hint,
                         QAbstractButton *shown, const std::function<void()> &action) {
        for (const QKeySequence &key : keys) {
            addWindowKey(this, key, action);
            m_keys.push_back({key, action});
        }
        shown->setToolTip(QStringLiteral("キー：") + hint);
    };
    act({QKeySequence(Qt::Key_Right), QKeySequence(Qt::Key_PageDown)},
        QStringLiteral("→ / Page Down"), Command2[1], [this] { actions().forward(); });
    act({QKeySequence(Qt::Key_Left), QKeySequence(Qt::Key_PageUp)}, QStringLiteral("← / Page Up"),
        Command2[0], [this] { actions().back(); });
    act({QKeySequence(Qt::Key_N)}, QStringLiteral("N"), Check2,
        [this] { actions().setLateNight(!Check2->isChecked()); });
    act({QKeySequence(Qt::Key_F5)}, QStringLiteral("F5"), cmdTapeNext,
        [this] { actions().announcementNext(); });
    act({QKeySequence(Qt::Key_F6)}, QStringLiteral("F6"), cmdTapeBack,
        [this] { actions().announcementBack(); });
    act({QKeySequence(Qt::Key_F7)}, QStringLiteral("F7"), cmdTapeStop,
        [this] { actions().announcementStop(); });

    auto *boardView = new QShortcut(QKeySequence(Qt::Key_F11), this);
    boardView->setContext(Qt::WindowShortcut);
    boardView->setAutoRepeat(false);
    connect(boardView, &QShortcut::activated, this, [this] { m_app.board().openBoardView(); });

    // The route list opens beside the panel; what it sets comes back here.
    auto *routeList = new QShortcut(QKeySequence(Qt::Key_F2), this);
    routeList->setContext(Qt::WindowShortcut);
    routeList->setAutoRepeat(false);
    connect(routeList, &QShortcut::activated, this,
        [this] { whenFree([this] { m_app.openRouteList(); }); });

    // The fare editor on the route in force.
    auto *fareEditor = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_E), this);
    fareEditor->setObjectName(QStringLiteral("fareEditorShortcut"));
    fareEditor->setContext(Qt::WindowShortcut);
    fareEditor->setAutoRepeat(false);
    connect(fareEditor, &QShortcut::activated, this,
        [this] { whenFree([this] { m_app.openFareEditor(); }); });

    // Starts and stops the live recording of the board.
    auto *record = new QShortcut(QKeySequence(Qt::Key_F9), this);
    record->setObjectName(QStringLiteral("recordShortcut"));
    record->setContext(Qt::WindowShortcut);
    record->setAutoRepeat(false);
    // It touches nothing of the panel, so it never waits behind a handler
    // that yields (the route setting's lamp test belongs in the video).
    connect(record, &QShortcut::activated, this,
        [this] { actions().setRecording(!m_app.isRecording()); });

    // The board's menu from the panel: the board itself rarely has the keyboard.
    auto *boardMenu = new QShortcut(QKeySequence(Qt::Key_F10), this);
    boardMenu->setContext(Qt::WindowShortcut);
    boardMenu->setAutoRepeat(false);
    connect(boardMenu, &QShortcut::activated, this,
        [this] { whenFree([this] { m_app.board().openMenuFromKeyboard(); }); });
}

void frmCtl::addWindowKey(
    QWidget *window, const QKeySequence &key, const std::function<void()> &press)
{
    auto *shortcut = new QShortcut(key, window);
    shortcut->setContext(Qt::WindowShortcut);
    // One press is one click, however long the key is held.
    shortcut->setAutoRepeat(false);
    connect(shortcut, &QShortcut::activated, this, press);
}

void frmCtl::shareKeysWith(QWidget *window)
{
    // The window's own keys keep their meaning there.
    QSet<QKeySequence> own;
    for (const QAction *action : window->actions()) {
        for (const QKeySequence &key : action->shortcuts())
            own.insert(key);
    }
    for (const auto &[key, press] : m_keys) {
        if (!own.contains(key))
            addWindowKey(window, key, press);
    }
}

void frmCtl::load()
{
    Form1 &board = m_app.board();
    board.setWindowTitle(QStringLiteral("Kirevo - 型番:") + AppInfo::executableBaseName());
    const QRegion outline = keyOutline();
    for (QPushButton *key : CommandButton1)
        key->setMask(outline);
    m_app.tape().setControls({[this](bool on) { grpM_Tape->setEnabled(on); },
        [this](const QString &caption) { grpM_Tape->setTitle(caption); },
        [this] {
            for (QPushButton *b : {cmdTapeNext, cmdTapeBack, cmdTapeStop, cmdTapeSet})
                b->setEnabled(true);
        }});
    m_app.tape().InitTape();
}
