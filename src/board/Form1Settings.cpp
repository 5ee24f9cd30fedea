// The fare board's side of the settings file: its position.

#include "board/Form1.h"

#include "platform/WindowPlacement.h"
#include "settings/IniRecords.h"

// Stores the board's top-left corner in twips and turns it back into pixels on restoring, where
// keepOnScreen gets the framed window size before the board moves.
void Form1::GetFormInfo(IniRecords::FormInfo &info) const
{
    info.Left = WindowPlacement::toTwips(pos().x());
    info.Top = WindowPlacement::toTwips(pos().y());
}

void Form1::SetFormInfo(const IniRecords::FormInfo &info)
{
    const QPoint wanted(WindowPlacement::toPixels(info.Left), WindowPlacement::toPixels(info.Top));
    move(WindowPlacement::keepOnScreen(QRect(wanted, frameGeometry().size())));
}
