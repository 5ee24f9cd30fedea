/*
 * Builds the digits page in two frames: three colour buttons beside a preview, then four rows of
 * check box and lists that each read as a sentence. The buttons and the preview start from the
 * same three colours, so they agree at first. No signal is connected and no list is filled here,
 * and the lists start disabled.
 */
#include "options/frmOption.h"

#include "board/M_Degit.h"
#include "options/ColourButton.h"
#include "options/OptionCheck.h"
#include "options/OptionPlacement.h"

#include <QComboBox>
#include <QGroupBox>

using namespace OptionPlacement;

// Page 2: the digits' colours and the information numbers.
void frmOption::buildDigitsPage(QGroupBox *page)
{
    Frame5[0] = frame(page,
        QStringLiteral("デジタル部品の背景色と文字色（時計つきの場合はこの部分も同色となります）"),
        QStringLiteral("Frame5(0)"), 8, 18, 517, 96);
    const QString captions[3] = {QStringLiteral("背景色："), QStringLiteral("未発光時の文字色："),
        QStringLiteral("発光時の文字色：")};
    // A COLORREF holds blue, green and red from the high byte down, so 0x0072D2F8 is red F8, green
    // D2, blue 72.
    constexpr quint32 firstRun[3] = {0x00808080, 0x00969696, 0x0072D2F8};
    for (int i = 0; i < 3; ++i) {
        const int top = 18 + 25 * i;
        QLabel *caption = label(Frame5[0], captions[i], 8, top, 120, 22);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Command8[i] = place(
            new ColourButton(Frame5[0]), QStringLiteral("Command8(%1)").arg(i), 132, top, 44, 22);
        Command8[i]->setAccessibleName(captions[i]);
        Command8[i]->setBackColor(firstRun[i]);
    }
    label(Frame5[0], QStringLiteral("プレビュー"), 230, 18, 120, 16);
    M_Degit1 = new M_Degit(Frame5[0]);
    M_Degit1->setObjectName(QStringLiteral("M_Degit1"));
    M_Degit1->setUserSet(false);
    M_Degit1->setBackColor(firstRun[0]);
    M_Degit1->setBaseForeColor(firstRun[1]);
    M_Degit1->setDegitForeColor(firstRun[2]);
    M_Degit1->setValue(QStringLiteral("123"));
    M_Degit1->move(230, 38);

    Frame5[1] = frame(
        page, QStringLiteral("情報用数字の設定"), QStringLiteral("Frame5(1)"), 8, 120, 517, 206);
    QGroupBox *info = Frame5[1];
    const QString box = QStringLiteral("コマ目に表示する。");
    // Each sentence holds its lists in its blanks: the check box carries the
    // words before the first list.
    struct Sentence
    {
        QString before;
        // Serves as the row number too: it indexes Check3 and Combo4 and sets the row's top, so 3
        // gives 20 + 28 * 3 = 104.
        int check;
        int checkWidth;
    };
    const Sentence sentences[4] = {
        {QStringLiteral("停留所の順番（区間・個数）を、"), 0, 196},
        {QStringLiteral("整理券番号を、"), 1, 110},
        {QStringLiteral("系統番号を、"), 2, 98},
        {QStringLiteral("データの"), 3, 74},
    };
    // Combo4[0] to Combo4[3] belong to the rows of the same index; Combo4[4] is the extra column
    // list in row 3.
    for (int i = 0; i < 5; ++i) {
        Combo4[i] = new QComboBox(info);
        Combo4[i]->setObjectName(QStringLiteral("Combo4(%1)").arg(i));
        Combo4[i]->setEnabled(false);
    }
    for (const Sentence &s : sentences) {
        const int top = 20 + 28 * s.check;
        Check3[s.check] = place(new OptionCheck(s.before, info),
            QStringLiteral("Check3(%1)").arg(s.check), 8, top, s.checkWidth, 22);
        // x runs along the sentence, past each control in turn. Row 0 puts its list at 8 + 196 + 2
        // = 206, the closing words at 256 and Check3[4] at 372. Row 3 puts the column list at 84,
        // its words at 140 and the second list at 216.
        int x = 8 + s.checkWidth + 2;
        if (s.check == 3) {
            place(Combo4[4], QString(), x, top, 52, 22);
            Combo4[4]->setAccessibleName(s.before + QStringLiteral("何列目"));
            x += 56;
            label(info, QStringLiteral("列目の値を、"), x, top, 74, 22);
            x += 76;
        }
        place(Combo4[s.check], QString(), x, top, 46, 22);
        Combo4[s.check]->setAccessibleName(s.before + QStringLiteral("何コマ目"));
        x += 50;
        label(info, box, x, top, 112, 22);
        if (s.check == 0) {
            Check3[4] = place(new OptionCheck(QStringLiteral("0から数える"), info),
                QStringLiteral("Check3(4)"), x + 116, top, 100, 22);
            Check3[4]->setEnabled(false);
        }
    }
    note(info,
        QStringLiteral("デジタル数字の桁ずらし、ゼロ埋めの設定は各部品をダブルクリックして設定して"
                       "ください。また、これら情報用数字は運賃の表示よりも優先されます。"),
        8, 138, 501, 60);
}
