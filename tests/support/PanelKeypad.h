#pragma once

#include "panel/frmCtl.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QString>
#include <QTest>

// The panel driven as a driver does: real clicks on its keypad.
namespace PanelKeypad {

inline void click(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// "系統", the route's digits, "区間", the section's digits, then "リセット".
inline void setRoute(frmCtl &panel, int route, int section)
{
    click(panel.CommandButton1[10]);
    for (QChar c : QString::number(route))
        click(panel.CommandButton1[std::size_t(c.digitValue())]);
    click(panel.CommandButton1[11]);
    for (QChar c : QString::number(section))
        click(panel.CommandButton1[std::size_t(c.digitValue())]);
    click(panel.Command1[1]);
}

} // namespace PanelKeypad
