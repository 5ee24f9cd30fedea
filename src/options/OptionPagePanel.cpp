/*
 * Builds the panel page: ticket-number label settings on the left, panel pictures on the right and
 * a warning strip below. The left frame starts disabled under its check box. On the right, one
 * pair of option buttons chooses between automatic and individual pictures, and each of three
 * backlight states has its own frame with a second pair and a path box. Automatic and built-in are
 * set at first, so the three state frames start disabled and hidden.
 */
#include "options/frmOption.h"

#include "options/ColourButton.h"
#include "options/OptionCheck.h"
#include "options/OptionChoice.h"
#include "options/OptionPlacement.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

using namespace OptionPlacement;

// Page 1: the ticket-number labels and the panel pictures.
void frmOption::buildPanelPage(QGroupBox *page)
{
    // Left: the labels' settings, in a frame whose caption is Check1. The
    // check box belongs to the page, so it stays usable while the frame is
    // disabled.
    Frame3 = frame(page, QString(), QStringLiteral("Frame3"), 8, 26, 250, 212);
    Frame3->setEnabled(false);
    Check1 = place(new OptionCheck(QStringLiteral("整理券番号自動表示機能を使用"), page),
        QStringLiteral("Check1"), 14, 18, 196, 18);
    // The check box lies across the frame's top edge, from 18 to 36 against a frame top of 26. It
    // paints its own background and is raised so that the frame's line does not run through the
    // caption.
    Check1->setAutoFillBackground(true);
    Check1->raise();
    note(Frame3,
        QStringLiteral(
            "※ユーザーパネルに直接番号をデザインしている場合には上記チェックをOFFにしてください。"),
        8, 16, 234, 44);
    label(Frame3, QStringLiteral("整理券番号のバックライトカラー(文字色)"), 8, 64, 234, 16);
    const QString states[3]
        = {QStringLiteral("OFF："), QStringLiteral("ON1："), QStringLiteral("ON2：")};
    for (int i = 0; i < 3; ++i) {
        // The three states stand 78 apart, at 8, 86 and 164; the last button ends at 164 + 36 + 36
        // = 236, inside the 250-wide frame.
        const int left = 8 + 78 * i;
        QLabel *caption = label(Frame3, states[i], left, 84, 34, 22);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Command5[i] = place(
            new ColourButton(Frame3), QStringLiteral("Command5(%1)").arg(i), left + 36, 84, 36, 22);
        Command5[i]->setAccessibleName(QStringLiteral("整理券番号の文字色 ") + states[i]);
    }
    QLabel *styleHeading = label(Frame3, QStringLiteral("整理券番号表示設定"), 8, 116, 234, 16);
    Combo2 = place(new QComboBox(Frame3), QStringLiteral("Combo2"), 8, 134, 234, 22);
    Combo2->setAccessibleName(styleHeading->text());
    styleHeading->setBuddy(Combo2);
    Check2 = place(new OptionCheck(QStringLiteral("数字が1桁の番号は頭に0を付け足す"), Frame3),
        QStringLiteral("Check2"), 8, 166, 234, 20);

    // Right: which panel picture each backlight state shows.
    Frame4 = frame(page, QStringLiteral("本体パネル"), QStringLiteral("Frame4"), 264, 18, 261, 220);
    Option3[0]
        = place(new OptionChoice(QStringLiteral("内蔵しているパネルを自動で割り当てる"), Frame4),
            QStringLiteral("Option3(0)"), 8, 18, 245, 18);
    Option3[1] = place(new OptionChoice(QStringLiteral("個別に設定する"), Frame4),
        QStringLiteral("Option3(1)"), 8, 38, 245, 18);
    // Grouping comes before setting, because a button that becomes set clears only the others its
    // group holds at that moment.
    OptionChoice::makeGroup({Option3[0], Option3[1]});
    Option3[0]->setValue(-1);
    const QString frames[3] = {QStringLiteral("バックライトOFF時の画像："),
        QStringLiteral("ON1の画像："), QStringLiteral("ON2の画像：")};
    // The built-in and the user-panel button of each state, in that order.
    constexpr int builtIn[3] = {7, 3, 4};
    // These index Option3 and do not follow the order on screen: OFF uses 7 and 6, ON1 uses 3 and
    // 2, ON2 uses 4 and 5. With 0 and 1 above, each index from 0 to 7 is used once.
    constexpr int user[3] = {6, 2, 5};
    for (int i = 0; i < 3; ++i) {
        QGroupBox *f = Frame6[i] = frame(
            Frame4, frames[i], QStringLiteral("Frame6(%1)").arg(i), 8, 58 + 53 * i, 245, 52);
        Option3[builtIn[i]] = place(new OptionChoice(QStringLiteral("内蔵"), f),
            QStringLiteral("Option3(%1)").arg(builtIn[i]), 8, 14, 50, 16);
        Option3[user[i]] = place(new OptionChoice(QStringLiteral("ユーザーパネル"), f),
            QStringLiteral("Option3(%1)").arg(user[i]), 62, 14, 110, 16);
        // Each state is a group of its own, so choosing a picture source for one state leaves the
        // other two as they are.
        OptionChoice::makeGroup({Option3[builtIn[i]], Option3[user[i]]});
        Option3[builtIn[i]]->setValue(-1);
        txtSelectPanel[i]
            = place(new QLineEdit(f), QStringLiteral("txtSelectPanel(%1)").arg(i), 8, 30, 199, 19);
        txtSelectPanel[i]->setAccessibleName(frames[i]);
        Command6[i] = browseButton(f, QStringLiteral("Command6(%1)").arg(i), frames[i], 211, 29);
        f->setEnabled(false);
        // An explicit hide lasts when the parent is shown, so the frame stays out of sight until
        // it is shown itself.
        f->setVisible(false);
    }

    // Bottom: a warning about the size of user panels, on a yellow strip.
    QLabel *strip = note(page,
        QStringLiteral("※ユーザーパネルには、現在の機種に対応の画像をご使用ください。大きいパネルの"
                       "場合、はみ出た部分（右・下）が切り取られます。逆に小さいパネルの場合は左上"
                       "から表示され、余白部分はグレーになりますのでご注意ください。"),
        8, 246, 517, 80);
    strip->setObjectName(QStringLiteral("panelNote"));
    strip->setMargin(4);
    // A label does not fill its background by default; without this the yellow Window colour would
    // not appear.
    strip->setAutoFillBackground(true);
    QPalette yellow = strip->palette();
    yellow.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0x00));
    // The text colour is fixed along with the yellow, so a theme with light text cannot make the
    // warning unreadable.
    yellow.setColor(QPalette::WindowText, Qt::black);
    strip->setPalette(yellow);
}
