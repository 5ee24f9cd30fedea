/*
 * Builds the sounds page at fixed positions: two general sound rows, then a stack of two frames,
 * one for step sounds and one for sounds before announcements. Each sound's box and button go into
 * arrays at the index of its slot. The two checkable buttons above the stack choose the frame
 * through Option5_Click. The option buttons are joined in pairs before one of each pair is set,
 * because setting one clears the others through its group.
 */
#include "options/frmOption.h"

#include "dialogs/TitledFrame.h"
#include "options/OptionChoice.h"
#include "options/OptionPlacement.h"
#include "settings/SoundSlot.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

using namespace OptionPlacement;

namespace {

// The distance between the tops of the two general rows: with boxes 20 high, they start at 20 and
// 42 and leave a gap of 2.
constexpr int RowPitch = 22;

} // namespace

// Page 4: the sounds of route setting, keys, steps and announcements.
void frmOption::buildSoundsPage(QGroupBox *page)
{
    // One sound row: its caption, its box and its "..." button.
    auto soundRow = [this](QWidget *parent, SoundSlot slot, const QString &caption, int x,
                        int captionWidth, int y, int boxRight) {
        // One index serves the arrays and the object names, so the box and its button cannot drift
        // apart.
        const std::size_t index = soundIndex(slot);
        QLabel *l = label(parent, caption, x, y, captionWidth, 20);
        // The box fills what lies between the caption and boxRight. For the first row, 8 + 132 + 2
        // puts it at 142 with a width of 490 - 142 = 348, and the button follows at 494. Positions
        // count from the given parent, be it the page or a frame.
        const int boxLeft = x + captionWidth + 2;
        txtSelectSound[index] = place(new QLineEdit(parent),
            QStringLiteral("txtSelectSound(%1)").arg(index), boxLeft, y, boxRight - boxLeft, 20);
        txtSelectSound[index]->setAccessibleName(caption);
        l->setBuddy(txtSelectSound[index]);
        cmdSelectSound[index] = browseButton(
            parent, QStringLiteral("cmdSelectSound(%1)").arg(index), caption, boxRight + 4, y);
    };
    soundRow(
        page, SoundSlot::RouteSetting, QStringLiteral("系統設定時のサウンド："), 8, 132, 20, 490);
    soundRow(page, SoundSlot::Reset, QStringLiteral("リセット時のサウンド："), 8, 132,
        20 + RowPitch, 490);

    // Two push-button-look option buttons bring one of two frames to the front.
    auto *frameGroup = new QButtonGroup(this);
    frameGroup->setExclusive(true);
    Option5[1] = place(new QPushButton(QStringLiteral("送り・戻し時のサウンド..."), page),
        QStringLiteral("Option5(1)"), 8, 66, 170, 22);
    Option5[0] = place(new QPushButton(QStringLiteral("放送前のサウンド..."), page),
        QStringLiteral("Option5(0)"), 180, 66, 170, 22);
    m_soundFrames = place(new QStackedWidget(page), QStringLiteral("soundFrames"), 8, 90, 517, 212);
    Frame2[1] = new TitledFrame(QStringLiteral("送り・戻し時のサウンド"), m_soundFrames);
    Frame2[1]->setObjectName(QStringLiteral("Frame2(1)"));
    Frame2[0] = new TitledFrame(
        QStringLiteral("放送前のサウンド：※音声合成放送機能が有効でない場合は以下の設定は意味を持"
                       "ちません。"),
        m_soundFrames);
    Frame2[0]->setObjectName(QStringLiteral("Frame2(0)"));
    // The stack's numbering runs opposite to the array's: Frame2[1] is at stack index 0 and
    // Frame2[0] at 1. Code that picks a frame by number has to allow for this.
    m_soundFrames->addWidget(Frame2[1]);
    m_soundFrames->addWidget(Frame2[0]);
    // Both frames get the stack's full rectangle at once, the hidden one too, without waiting for
    // a layout pass.
    for (QGroupBox *f : Frame2)
        f->setGeometry(m_soundFrames->rect());
    for (int i = 0; i < 2; ++i) {
        Option5[i]->setCheckable(true);
        frameGroup->addButton(Option5[i], i);
        // A switch toggles both buttons, one off and one on; only the one going on acts. The
        // number is captured by value because the handler outlives the loop.
        connect(Option5[i], &QPushButton::toggled, this, [this, i](bool on) {
            if (on)
                Option5_Click(i);
        });
    }
    // Comes after the connections, so it already runs Option5_Click(1). At that moment both frames
    // exist but the controls inside them do not, so that handler must not count on them.
    Option5[1]->setChecked(true);

    // The step sounds.
    QGroupBox *step = Frame2[1];
    Frame8 = frame(step, QStringLiteral("再生方法"), QStringLiteral("Frame8"), 8, 15, 501, 50);
    Option6[0]
        = place(new OptionChoice(
                    QStringLiteral("同期再生(サウンドが完全に再生された後で運賃切り替え)"), Frame8),
            QStringLiteral("Option6(0)"), 8, 14, 485, 16);
    Option6[1] = place(
        new OptionChoice(QStringLiteral("非同期再生(サウンドを再生しながら運賃切り替え)"), Frame8),
        QStringLiteral("Option6(1)"), 8, 31, 485, 16);
    // Each group is made explicitly because OptionChoice turns off Qt's own exclusion among
    // buttons of one parent.
    OptionChoice::makeGroup({Option6[0], Option6[1]});
    // Playing without waiting is the initial choice for steps; -1 is the stored form of a set
    // button.
    Option6[1]->setValue(-1);
    Option2[0] = place(new OptionChoice(QStringLiteral("常に右記のサウンドを鳴らす"), step),
        QStringLiteral("Option2(0)"), 8, 68, 172, 20);
    // A reference to the array's element, so that the assignment below fills the array itself and
    // not a local copy of the pointer.
    QLineEdit *&stepSound = txtSelectSound[soundIndex(SoundSlot::Step)];
    // This box has no caption label; the option button to its left plays that part, so it is built
    // without soundRow. The number in the object names is typed by hand here and does not follow
    // soundIndex.
    stepSound = place(new QLineEdit(step), QStringLiteral("txtSelectSound(7)"), 182, 68, 297, 20);
    stepSound->setAccessibleName(QStringLiteral("送り・戻し時に常に鳴らすサウンド"));
    cmdSelectSound[soundIndex(SoundSlot::Step)] = browseButton(
        step, QStringLiteral("cmdSelectSound(7)"), stepSound->accessibleName(), 483, 68);
    Option2[1] = place(
        new OptionChoice(
            QStringLiteral("運賃データ(*.hy3)の特定の列のデータから判断して、以下の指定したサウン"
                           "ドを鳴らす（指定した列のデータの内容が1～3以外の場合はサウンドは鳴りま"
                           "せん）"),
            step),
        QStringLiteral("Option2(1)"), 8, 90, 501, 30);
    Option2[1]->setWordWrap(true);
    // Option2 holds two separate pairs, 0 with 1 and 2 with 3. One group of four would let a
    // choice for announcements clear the one for steps.
    OptionChoice::makeGroup({Option2[0], Option2[1]});
    Option2[0]->setValue(-1);
    // The labels and the box on this line read as one sentence, with the column number chosen in
    // the middle.
    label(step, QStringLiteral("運賃データの"), 28, 122, 76, 20);
    Combo1 = place(new QComboBox(step), QStringLiteral("Combo1"), 104, 122, 56, 20);
    Combo1->setAccessibleName(QStringLiteral("運賃データの何列目"));
    label(step, QStringLiteral("列目"), 164, 122, 28, 20);
    label(step, QStringLiteral("のデータが、"), 192, 122, 80, 20);
    const QString cases[3] = {QStringLiteral("「1」の場合"), QStringLiteral("「2」の場合"),
        QStringLiteral("「3」の場合")};
    // Entry k belongs to the data value k + 1. The tops are 144, 165 and 186, so the last row ends
    // at 206, within the frame's height of 212; the buttons land at 479 + 4 = 483, below the one
    // placed above.
    for (int k = 0; k < 3; ++k)
        soundRow(step, StepValueSounds[std::size_t(k)], cases[k], 28, 72, 144 + 21 * k, 479);

    // The sounds before an announcement.
    QGroupBox *pre = Frame2[0];
    Frame9 = frame(pre, QStringLiteral("再生方法"), QStringLiteral("Frame9"), 8, 15, 501, 50);
    Option7[0]
        = place(new OptionChoice(
                    QStringLiteral("同期再生(サウンドが完全に再生された後で放送開始)"), Frame9),
            QStringLiteral("Option7(0)"), 8, 14, 485, 16);
    Option7[1] = place(
        new OptionChoice(QStringLiteral("非同期再生(サウンドを再生しながら放送開始)"), Frame9),
        QStringLiteral("Option7(1)"), 8, 31, 485, 16);
    OptionChoice::makeGroup({Option7[0], Option7[1]});
    // Unlike the steps, announcements begin with the choice that waits for the sound to end.
    Option7[0]->setValue(-1);
    Option2[2] = place(new OptionChoice(QStringLiteral("常に右記のサウンドを鳴らす"), pre),
        QStringLiteral("Option2(2)"), 8, 68, 172, 20);
    QLineEdit *&preSound = txtSelectSound[soundIndex(SoundSlot::BeforeAnnouncement)];
    preSound = place(new QLineEdit(pre), QStringLiteral("txtSelectSound(3)"), 182, 68, 297, 20);
    preSound->setAccessibleName(QStringLiteral("放送前に常に鳴らすサウンド"));
    // Borrows the box's accessible name as caption, so that must be set first.
    cmdSelectSound[soundIndex(SoundSlot::BeforeAnnouncement)] = browseButton(
        pre, QStringLiteral("cmdSelectSound(3)"), preSound->accessibleName(), 483, 68);
    Option2[3] = place(
        new OptionChoice(
            QStringLiteral("放送データ(*.Tp.csv)内のフラグから判断して、以下の指定したサウンドを鳴"
                           "らす（フラグの内容が1～3以外の場合はサウンドは鳴りません）"),
            pre),
        QStringLiteral("Option2(3)"), 8, 90, 501, 30);
    Option2[3]->setWordWrap(true);
    OptionChoice::makeGroup({Option2[2], Option2[3]});
    Option2[2]->setValue(-1);
    // The same three captions now stand for the flag's values. There is no column line here, so
    // the rows begin higher, at 124, and can be 22 apart.
    for (int k = 0; k < 3; ++k)
        soundRow(pre, AnnouncementFlagSounds[std::size_t(k)], cases[k], 28, 72, 124 + 22 * k, 479);

    // Belongs to the page and not to a frame, so it stays visible whichever frame is in front; the
    // stack ends at 90 + 212 = 302, just above it.
    note(page,
        QStringLiteral(
            "「放送前のサウンド」再生時は、停名のスクロールが停止することがありますので、"
            "あらかじめご了承ください。"),
        8, 303, 517, 29);
}
