/*
 * Builds the stop-name page: background and text colour buttons with their first colours, a font
 * list with nothing chosen, and a check box for bold. It only creates and places the controls; no
 * signal is connected here.
 */
#include "options/frmOption.h"

#include "options/ColourButton.h"
#include "options/OptionCheck.h"
#include "options/OptionPlacement.h"

#include <QComboBox>
#include <QGroupBox>

using namespace OptionPlacement;

// Page 3: the stop-name display.
void frmOption::buildStopNamePage(QGroupBox *page)
{
    const QString captions[2] = {QStringLiteral("背景色："), QStringLiteral("文字色：")};
    // In COLORREF order 0x0000FFFF is full green and red without blue, which is yellow text on the
    // grey background.
    constexpr quint32 firstRun[2] = {0x00808080, 0x0000FFFF};
    for (int i = 0; i < 2; ++i) {
        const int top = 28 + 30 * i;
        label(page, captions[i], 16, top, 120, 22);
        Command9[i] = place(
            new ColourButton(page), QStringLiteral("Command9(%1)").arg(i), 140, top, 44, 22);
        Command9[i]->setAccessibleName(QStringLiteral("停名の") + captions[i]);
        Command9[i]->setBackColor(firstRun[i]);
    }
    QLabel *fontCaption = label(page, QStringLiteral("フォントオプション："), 16, 98, 120, 22);
    Combo3 = place(new QComboBox(page), QStringLiteral("Combo3"), 140, 98, 260, 22);
    // Adding items to an empty combo box makes the first one current, so the index is cleared only
    // after this.
    Combo3->addItems({QStringLiteral("ゴシック体"), QStringLiteral("明朝体"),
        QStringLiteral("漢字はゴシック、それ以外は明朝"),
        QStringLiteral("漢字は明朝、それ以外はゴシック"),
        QStringLiteral("英数字はゴシック、それ以外は明朝")});
    // Nothing is chosen until the user or a settings file chooses.
    Combo3->setCurrentIndex(-1);
    Combo3->setAccessibleName(fontCaption->text());
    fontCaption->setBuddy(Combo3);
    Check4 = place(new OptionCheck(QStringLiteral("太字（表示の不具合はサポート対象外）"), page),
        QStringLiteral("Check4"), 16, 132, 300, 22);
}
