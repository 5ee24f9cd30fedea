#include "fare/frmCtl.h"

#include "app/IniRecords.h"
#include "app/KirevoApp.h"
#include "display/ChimeiCtl_B.h"
#include "display/Form1.h"
#include "display/M_Degit.h"
#include "display/PanelPicture.h"
#include "fare/BoardRefresh.h"
#include "fare/DataIo.h"
#include "fare/FareFile.h"
#include "fare/MirroredScrollBar.h"
#include "fare/PicturePane.h"
#include "fare/RouteSetting.h"
#include "fare/Stepping.h"
#include "options/ColourButton.h"
#include "options/OptionCheck.h"
#include "options/OptionChoice.h"
#include "options/frmOption.h"
#include "platform/AppInfo.h"
#include "platform/ColorRef.h"
#include "platform/Fonts.h"
#include "platform/MessageBox.h"
#include "platform/SystemClock.h"
#include "platform/TitledFrame.h"
#include "platform/VersionBox.h"
#include "platform/YieldGate.h"
#include "sound/mdlM_Tape.h"
#include "sound/mdlSndAPI.h"
#include "ticket/mdlSeiriken.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace {

// A route setting that cannot go on; its text is what the box shows.
struct RouteError : std::runtime_error
{
    explicit RouteError(const QString &text)
        : std::runtime_error(text.toStdString())
    { }
};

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

QString selectedDigit(const QListWidget *list)
{
    // Lists not yet built were never shown, so nothing on them is picked.
    const QListWidgetItem *item = list ? list->currentItem() : nullptr;
    return item && item->isSelected() ? item->text() : QString();
}

} // namespace

frmCtl::frmCtl(KirevoApp &app)
    : QWidget(nullptr)
    , m_app(app)
    , m_gate(std::make_unique<YieldGate>(
          [this](const QObject *receiver) { return receivesPanelInput(receiver); }))
{
    setObjectName(QStringLiteral("frmCtl"));
    setWindowTitle(QStringLiteral("集中操作盤"));
    // A fixed dialog frame with only a close box, kept out of the task bar.
    setWindowFlags(
        Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(InitialWidth, PanelHeight);
    // The Japanese face of the board and the options dialog, whatever the
    // desktop's font: the panel's captions then need no second Japanese
    // face as a fallback, which would be one more font file in memory.
    QFont face(Fonts::installedFace(Fonts::pGothic()));
    face.setPixelSize(12);
    setFont(face);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    buildControls();
    installShortcuts();
    load();
}

frmCtl::~frmCtl()
{
    // Nothing is replayed into a panel that is going away.
    m_gate.reset();
}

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
        Label2[i]->setAccessibleName(QStringLiteral("Label2(%1)").arg(i));
        Label2[i]->setAccessibleDescription(Label2[i]->text());
    }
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
    Command2[0] = place(new QPushButton(QStringLiteral("データ戻し"), this),
        QStringLiteral("Command2(0)"), 138, 30, 90, 26);
    Command2[1] = place(new QPushButton(QStringLiteral("データ送り"), this),
        QStringLiteral("Command2(1)"), 138, 58, 90, 26);
    for (int k = 0; k < 2; ++k) {
        colourButton(Command2[k], yellow, dimYellow);
        Command2[k]->setEnabled(false);
        connect(Command2[k], &QPushButton::clicked, this,
            [this, k] { whenFree([this, k] { Command2_Click(k); }); });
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
    connect(cmdTapeBack, &QPushButton::clicked, this,
        [this] { whenFree([this] { cmdTapeBack_Click(); }); });
    connect(cmdTapeNext, &QPushButton::clicked, this,
        [this] { whenFree([this] { cmdTapeNext_Click(); }); });
    connect(cmdTapeStop, &QPushButton::clicked, this,
        [this] { whenFree([this] { cmdTapeStop_Click(); }); });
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
    const QStringList sliderCaptions = {QStringLiteral("ｽｸﾛｰﾙ速度"), QStringLiteral("ｽｸﾛｰﾙ間隔")};
    for (int i = 0; i < 2; ++i) {
        Label3[i] = place(new QLabel(sliderCaptions[i], Frame6),
            QStringLiteral("Label3(%1)").arg(i), 2, 2 + 32 * i, 70, 14);
        Label1[i] = place(
            new QLabel(Frame6), QStringLiteral("Label1(%1)").arg(i), 72, 2 + 32 * i, 44, 14);
        Label1[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Label1[i]->setAccessibleName(QStringLiteral("Label1(%1)").arg(i));
        // The left end is the slow end: the largest value sits at the left.
        HScroll1[i] = place(new MirroredScrollBar(Frame6), QStringLiteral("HScroll1(%1)").arg(i), 2,
            17 + 32 * i, 114, 14);
        HScroll1[i]->setAccessibleName(sliderCaptions[i]);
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
    picSeirikenPrev->setAccessibleName(QStringLiteral("picSeirikenPrev"));
    Combo1 = place(new QComboBox(this), QStringLiteral("Combo1"), 362, 144, 231, 22);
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
        [this](const QPoint &pos) { MnuHide->popup(pos); });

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
              for (const QKeySequence &key : keys) {
                  auto *shortcut = new QShortcut(key, this);
                  shortcut->setContext(Qt::WindowShortcut);
                  // One press is one click, however long the key is held.
                  shortcut->setAutoRepeat(false);
                  // click() does nothing on a disabled button, as the mouse does.
                  connect(shortcut, &QShortcut::activated, this, [control] {
                      if (QAbstractButton *button = control())
                          button->click();
                  });
              }
              shown->setToolTip(QStringLiteral("キー：") + hint);
          };
    const auto always = [](QAbstractButton *button) { return [button] { return button; }; };
    const auto onKeypad = [keypadInFront](QAbstractButton *button) {
        return [button, keypadInFront]() -> QAbstractButton * {
            return keypadInFront() ? button : nullptr;
        };
    };

    for (int i = 0; i <= 9; ++i) {
        // The number pad's digits match these too.
        bind({QKeySequence(Qt::Key_0 + i)}, QString::number(i), CommandButton1[i],
            onKeypad(CommandButton1[i]));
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
    bind({QKeySequence(Qt::Key_Right), QKeySequence(Qt::Key_PageDown)},
        QStringLiteral("→ / Page Down"), Command2[1], always(Command2[1]));
    bind({QKeySequence(Qt::Key_Left), QKeySequence(Qt::Key_PageUp)}, QStringLiteral("← / Page Up"),
        Command2[0], always(Command2[0]));
    bind({QKeySequence(Qt::Key_N)}, QStringLiteral("N"), Check2, always(Check2));
    bind({QKeySequence(Qt::Key_F5)}, QStringLiteral("F5"), cmdTapeNext, always(cmdTapeNext));
    bind({QKeySequence(Qt::Key_F6)}, QStringLiteral("F6"), cmdTapeBack, always(cmdTapeBack));
    bind({QKeySequence(Qt::Key_F7)}, QStringLiteral("F7"), cmdTapeStop, always(cmdTapeStop));

    auto *boardView = new QShortcut(QKeySequence(Qt::Key_F11), this);
    boardView->setContext(Qt::WindowShortcut);
    boardView->setAutoRepeat(false);
    connect(boardView, &QShortcut::activated, this, [this] { m_app.board().openBoardView(); });
}

void frmCtl::whenFree(std::function<void()> handler)
{
    if (m_gate)
        m_gate->run(std::move(handler));
}

bool frmCtl::receivesPanelInput(const QObject *receiver) const
{
    // A shortcut is an object of the window it serves.
    while (receiver && !receiver->isWidgetType())
        receiver = receiver->parent();
    if (!receiver)
        return false;
    const QWidget *window = static_cast<const QWidget *>(receiver)->window();
    // A message box or dialog is a window of its own and takes its input.
    return window == this || window == &m_app.board();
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

void frmCtl::closeEvent(QCloseEvent *event)
{
    if (!m_app.confirmShutdown())
        event->ignore();
    else
        event->accept();
}

bool frmCtl::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        for (int k = 0; k < 2; ++k) {
            // Only the panel's own background swaps; labels pass clicks up.
            if (watched == Frame1[k] && !Frame1[k]->childAt(at)) {
                Frame1_DblClick(k);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmCtl::CommandButton1_Click(int index)
{
    m_app.sound().PlaySnd(m_app.optionValues().sound.txtSelectSound[1], QStringLiteral("S1"), 0, 0);
    if (index == 10) {
        KeyEntryMode = -1;
        Label2[0]->clear();
    } else if (index == 11) {
        KeyEntryMode = 0;
        Label2[2]->clear();
    } else if (index >= 0 && index <= 9) {
        QLabel *target = KeyEntryMode == -1 ? Label2[0] : Label2[2];
        const int room = KeyEntryMode == -1 ? 5 : 3;
        if (target->text().size() < room)
            target->setText(target->text() + QString::number(index));
    }
    for (QLabel *label : Label2)
        label->setAccessibleDescription(label->text());
}

void frmCtl::List2_Click(int)
{
    m_app.sound().PlaySnd(m_app.optionValues().sound.txtSelectSound[1], QStringLiteral("S1"), 0, 0);
}

void frmCtl::List3_Click(int)
{
    m_app.sound().PlaySnd(m_app.optionValues().sound.txtSelectSound[0], QStringLiteral("S1"), 0, 0);
}

void frmCtl::Frame1_DblClick(int index)
{
    if (index < 0 || index > 1)
        return;
    EntryPanel = qint16(index);
    if (index == 1)
        buildDigitLists();
    Frame1[index]->lower();
    Frame1[1 - index]->show();
    Frame1[index]->hide();
}

void frmCtl::Command1_Click(int index)
{
    routeSetting(index);
}

bool frmCtl::routeSetting(int index)
{
    const IniRecords::Settings &options = m_app.optionValues();
    DataIo &data = m_app.dataIo();

    const QString fareFolder = options.folder.Text2[0]; // fareFilePath adds the separator
    const QString tapeFolder = RouteSetting::withSeparator(options.folder.Text2[1]);
    m_app.sound().PlaySnd(options.sound.txtSelectSound[0], QStringLiteral("S1"), 0, 0);

    QString sectionText;
    data.RouteNoText.clear();
    if (index != 0) {
        data.RouteNoText = Label2[0]->text();
        sectionText = Label2[2]->text();
    } else {
        for (QListWidget *list : List2)
            data.RouteNoText += selectedDigit(list);
        for (QListWidget *list : List3)
            sectionText += selectedDigit(list);
    }
    data.StartSection = RouteSetting::startSectionFrom(sectionText);
    const QString routeNumber = RouteSetting::routeNumberString(data.RouteNoText);

    auto refuse = [this](const QString &message) {
        MessageBox::show(this, message, QString(), MessageBox::Ok, MessageBox::NoIcon);
        return false;
    };

    try {
        m_app.tape().LoadTapeList(tapeFolder, routeNumber);

        // Only a regular file is found: a FIFO or a folder of that name would
        // block the open or read nothing.
        const QString path = RouteSetting::findFareFile(fareFolder, routeNumber);
        if (path.isEmpty()) {
            const QString folder
                = QFileInfo(RouteSetting::fareFilePath(fareFolder, routeNumber)).absolutePath();
            if (!QFileInfo(folder).isDir())
                throw RouteError(QStringLiteral("フォルダーが見つかりません：%1")
                                     .arg(QDir::toNativeSeparators(folder)));
            return refuse(RouteSetting::missingFileMessage());
        }
        const FareFile::FileResult file = FareFile::readFile(path);
        if (!file.ok())
            throw RouteError(QStringLiteral("%1：%2").arg(path, file.error));
        // A file too short to hold its count reads as a count of 0.
        const FareFile::ReadResult &read = file.data;
        const RouteSetting::Refusal refusal
            = RouteSetting::checkCount(read.count, data.StartSection);
        if (refusal != RouteSetting::Refusal::None)
            return refuse(RouteSetting::refusalMessage(refusal));
        // A file cut short would run a shorter route than its count says
        // without the driver knowing; it is refused before the table changes.
        if (read.truncated)
            return refuse(RouteSetting::truncatedMessage(
                QDir::toNativeSeparators(path), read.count, qsizetype(read.records.size())));

        data.StopCount = read.count;
        data.CurStopIndex = qint16(data.StartSection - 1);
        data.loadRecords(read.records);

        Form1 &board = m_app.board();
        board.ChimeiCtl()->SetChimei(QStringLiteral("系統選別中"));
        for (int i = 1; i <= 32; ++i)
            board.Degit(i)->ResetDegit(true);
        QCoreApplication::processEvents();
        SystemClock::Sleep(3000);
        for (int i = 1; i <= 32; ++i)
            board.Degit(i)->setValue(QVariant::fromValue<qint16>(0));

        Command2[0]->setEnabled(true);
        Command2[1]->setEnabled(true);
        Check1->setEnabled(true);

        if (options.seiriken.Option4[0] != 0 || options.seiriken.Option4[1] != 0)
            TicketDate = BoardRefresh::dateText(SystemClock::today());
        else
            TicketDate = options.seiriken.Label10;

        DispData(qint16(data.CurStopIndex + 1));
    } catch (const std::exception &error) {
        return refuse(QString::fromUtf8(error.what()));
    }
    return true;
}

void frmCtl::DispData(qint16 n)
{
    const IniRecords::Settings &options = m_app.optionValues();
    DataIo &data = m_app.dataIo();
    Form1 &board = m_app.board();
    const FareRow &row = data.row(n);
    ++m_refreshDepth;
    const auto leave = qScopeGuard([this] { --m_refreshDepth; });
    // A later refresh or a display clear run inside this one's yield has the
    // last word on the stop name.
    const quint64 refresh = ++m_boardChanges;

    BoardRefresh::InfoOptions info;
    const IniRecords::DegitInfo &degit = options.degit;
    info.stopOrder = {degit.Check3[0] == 1, degit.Combo4[0]};
    info.countFromZero = degit.Check3[4] == 1;
    info.ticketNumber = {degit.Check3[1] == 1, degit.Combo4[1]};
    info.routeNumber = {degit.Check3[2] == 1, degit.Combo4[2]};
    info.dataColumn = {degit.Check3[3] == 1, degit.Combo4[3]};
    info.columnIndex = degit.Combo4[4];
    const auto writes = BoardRefresh::boxWrites(
        row, n, data.StartSection, [this] { return Check2->isChecked(); }, data.RouteNoText, info);
    for (const BoardRefresh::BoxWrite &write : writes)
        board.Degit(write.box)->setValue(write.value);

    BoardRefresh::DateChoice choice = BoardRefresh::DateChoice::Fixed;
    if (options.seiriken.Option4[0] != 0)
        choice = BoardRefresh::DateChoice::Today;
    else if (options.seiriken.Option4[1] != 0)
        choice = BoardRefresh::DateChoice::AtRouteSetting;
    const QString date = BoardRefresh::ticketDate(
        choice, SystemClock::today(), TicketDate, options.seiriken.Label10);

    picSeirikenPrev->clear();
    if (options.seiriken.chkUseSeiriPrev == 1) {
        m_app.seiriken().Kirevo_DrawSeiriken(options.seiriken.txtSeiriPlgDir,
            picSeirikenPrev->image(), row.StopName, date,
            SystemClock::now().toString(QStringLiteral("HH:mm:ss")),
            qint32(RouteSetting::leadingNumber(data.RouteNoText)), row.TicketNo, n,
            Combo1->currentIndex());
        picSeirikenPrev->update();
    }

    QCoreApplication::processEvents();
    if (refresh != m_boardChanges)
        return;
    board.ChimeiCtl()->SetChimei(row.StopName);
}

void frmCtl::refreshCurrentStop()
{
    try {
        DispData(qint16(m_app.dataIo().CurStopIndex + 1));
    } catch (const std::exception &error) {
        MessageBox::show(this, QString::fromUtf8(error.what()));
    }
}

void frmCtl::Command2_Click(int index)
{
    DataIo &data = m_app.dataIo();
    const auto next = Stepping::nextIndex(data.CurStopIndex, data.StopCount, index == 1);
    if (!next)
        return;
    data.CurStopIndex = *next;

    const IniRecords::SoundInfo &options = m_app.optionValues().sound;
    const bool always = options.Option2[0] != 0;
    std::optional<qint16> columnValue;
    const int column = options.Combo1 + 1;
    if (!always && column >= 1 && column <= DataIo::FareCount)
        columnValue = data.row(data.CurStopIndex + 1).fare(column);
    if (const auto field = Stepping::soundField(always, columnValue)) {
        m_app.sound().PlaySnd(
            options.txtSelectSound[*field], QStringLiteral("S2"), options.Option6[0], 0);
    }
    refreshCurrentStop();
}

void frmCtl::Check1_Click()
{
    Form1 &board = m_app.board();
    // What a cleared display locks; the announcement frame follows the speech engine.
    QWidget *const locked[] = {Frame1[0], Frame1[1], Command2[0], Command2[1], Frame6};
    const bool cleared = Check1->isChecked();
    if (cleared) {
        ++m_boardChanges; // a refresh waiting in its yield shows no name now
        board.ChimeiCtl()->SetChimei(QString());
        for (int i = 1; i <= 32; ++i)
            board.Degit(i)->ResetDegit(false);
        board.Timer1()->stop();
        board.TimeDegit(0)->setValue(QString());
        board.TimeDegit(1)->setValue(QString());
    }
    for (QWidget *w : locked)
        w->setEnabled(!cleared);
    if (cleared) {
        grpM_Tape->setEnabled(false);
        return;
    }
    if (!board.TimeDegit(0)->isHidden())
        board.Timer1()->start();
    grpM_Tape->setEnabled(m_app.tape().SpeechAvailable());
    refreshCurrentStop();
}

void frmCtl::Check4_Click()
{
    if (Check4->isChecked()) {
        keepWholeOnScreen(PreviewOpenWidth);
        setFixedSize(PreviewOpenWidth, PanelHeight);
        Check4->setText(QStringLiteral("<<"));
        Check4->setToolTip(QStringLiteral("整理券プレビューを隠します"));
    } else {
        setFixedSize(PreviewClosedWidth, PanelHeight);
        Check4->setText(QStringLiteral(">>"));
        Check4->setToolTip(QStringLiteral("整理券プレビューを開きます"));
    }
}

void frmCtl::keepWholeOnScreen(int newWidth)
{
    const QScreen *where = screen();
    if (!where)
        return;
    const QRect area = where->availableGeometry();
    // The frame keeps its borders; only the client area grows.
    const QRect frame = frameGeometry();
    const int overflow = frame.right() + (newWidth - width()) - area.right();
    if (overflow > 0)
        move(std::max(frame.left() - overflow, area.left()), frame.top());
}

void frmCtl::HScroll1_Change(int index)
{
    Label1[index]->setText(QString::number(HScroll1[index]->value()));
    Label1[index]->setAccessibleDescription(Label1[index]->text());
    ChimeiCtl_B *chimei = m_app.board().ChimeiCtl();
    chimei->setSpeed(qint16(HScroll1[0]->value()));
    chimei->setScrollStartWait(qint32(HScroll1[1]->value()));
}

void frmCtl::Command4_Click()
{
    Form1 &board = m_app.board();
    board.setEnabled(false);
    setEnabled(false);
    m_app.options().exec();
    board.setEnabled(true);
    setEnabled(true);
    board.ChimeiCtl()->SetChimei(QString());
    board.ChimeiCtl()->SetChimei(m_app.dataIo().row(m_app.dataIo().CurStopIndex + 1).StopName);
}

QString frmCtl::versionText(int currentYear)
{
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("型番：") + AppInfo::executableBaseName() + crlf
        + QStringLiteral("バージョン：%1.%2.%3")
              .arg(AppInfo::versionMajor())
              .arg(AppInfo::versionMinor())
              .arg(AppInfo::versionRevision())
        + crlf + crlf + QStringLiteral("配布：KirevoVoz4 プロジェクト") + crlf
        + QStringLiteral("開発：KirevoVoz4 開発チーム 2025-%1").arg(currentYear) + crlf;
}

void frmCtl::Command8_Click()
{
    Form1 &board = m_app.board();
    board.setEnabled(false);
    Call_dlg110(this, 1, versionText(SystemClock::today().year()));
    board.setEnabled(true);
}

void frmCtl::MnuHideCopy_Click()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setImage(picSeirikenPrev->image());
}

void frmCtl::cmdTapeNext_Click()
{
    mdlM_Tape &tape = m_app.tape();
    tape.TapeNext();
    if (tape.GetTapeStepFlag(tape.GetTapePos()) == 1)
        Command2_Click(1);
}

void frmCtl::cmdTapeBack_Click()
{
    mdlM_Tape &tape = m_app.tape();
    tape.TapeBack();
    if (tape.GetTapeStepFlag(tape.GetTapePos()) == 1)
        Command2_Click(0);
}

void frmCtl::cmdTapeStop_Click()
{
    m_app.tape().StopTape();
}

void frmCtl::cmdTapeSet_Click()
{
    m_app.tape().AdjustTape(this);
}

void frmCtl::showBacklightPicture()
{
    Option4_Click(Option4[0]->isChecked() ? 0 : (Option4[1]->isChecked() ? 1 : 2));
}

void frmCtl::Option4_Click(int index)
{
    const IniRecords::PanelInfo &options = m_app.optionValues().panel;
    Form1 &board = m_app.board();
    const bool known = index >= 0 && index <= 2;
    // The user-panel button of each state: OFF, ON1, ON2.
    constexpr int userPanelChoice[3] = {6, 2, 5};
    const bool useUserPanel
        = known && options.Option3[1] != 0 && options.Option3[userPanelChoice[index]] != 0;
    const int code
        = board.switchPanel(index, useUserPanel, known ? options.txtSelectPanel[index] : QString());
    if (code != 0) {
        MessageBox::show(this, PanelPicture::errorMessage(code), QStringLiteral("エラー"),
            MessageBox::Ok, MessageBox::Critical);
    }
    // Also after a failure the labels take the state's colour. A state that
    // does not exist has none; the labels then take the colour of the state
    // the panel is set to, whose picture the board keeps.
    int colourOf = index;
    if (!known) {
        colourOf = 0;
        for (int i = 0; i < 3; ++i) {
            if (Option4[i]->isChecked())
                colourOf = i;
        }
    }
    board.setLabelColour(ColorRef::toQColor(options.Command5[colourOf]));
}
