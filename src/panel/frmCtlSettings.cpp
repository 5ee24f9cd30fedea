// The control panel's side of the settings file: its state and position.

#include "panel/frmCtl.h"

#include "platform/RunTimeError.h"
#include "platform/WindowFrame.h"
#include "platform/WindowPlacement.h"
#include "settings/IniRecords.h"

#include <QCheckBox>
#include <QPushButton>
#include <QScrollBar>

void frmCtl::GetCtrlDataInfo(IniRecords::CtrlDataInfo &info) const
{
    info.Left = WindowPlacement::toTwips(pos().x());
    info.Top = WindowPlacement::toTwips(pos().y());
    info.HScroll1[0] = HScroll1[0]->value();
    info.HScroll1[1] = HScroll1[1]->value();
    info.EntryPanel = EntryPanel;
    info.Check4 = Check4->isChecked() ? 1 : 0;
    info.Check2 = Check2->isChecked() ? 1 : 0;
}

int frmCtl::SetCtrlDataInfo(const IniRecords::CtrlDataInfo &info)
{
    const QPoint wanted(WindowPlacement::toPixels(info.Left), WindowPlacement::toPixels(info.Top));
    // The saved point is the frame's corner, restored while the window
    // manager may still be framing the panel shown a moment ago.
    WindowFrame::moveOuter(
        this, WindowPlacement::keepOnScreen(QRect(wanted, frameGeometry().size())));

    for (std::size_t i = 0; i < 2; ++i) {
        QScrollBar *slider = HScroll1[i];
        // A slider takes no value outside its range.
        if (info.HScroll1[i] < slider->minimum() || info.HScroll1[i] > slider->maximum())
            return RunTimeError::InvalidPropertyValue;
        slider->setValue(int(info.HScroll1[i]));
    }

    if (info.EntryPanel < 0 || info.EntryPanel > 1)
        return RunTimeError::NoSuchControlArrayElement;
    EntryPanel = info.EntryPanel;

    // The preview toggle's handler follows its state, so setting it here
    // widens or narrows the panel as the user's click would.
    Check4->setChecked(info.Check4 == 1);
    Check2->setChecked(info.Check2 == 1);

    Frame1_DblClick(EntryPanel);
    return RunTimeError::None;
}
