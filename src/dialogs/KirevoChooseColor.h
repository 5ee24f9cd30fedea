#pragma once

#include <QtGlobal>

#include <array>
#include <functional>

class QWidget;

// The colour picker, owned by the given window. `colour` (a COLORREF,
// 0x00BBGGRR) comes in as the current colour and, when the user confirms,
// goes out as the chosen one; the result is then nonzero, and 0 when the
// user cancelled, which leaves `colour` as it was.
//
// `custColors` is the custom-colour table that the settings file keeps.
// The dialog shows its first 16 entries as its custom colours; whatever
// the user leaves there goes back into the table, and an entry the user
// did not touch keeps its value bit for bit. The 17th entry is not shown
// and stays as it is.
int KirevoChooseColor(QWidget *owner, quint32 &colour, std::array<quint32, 17> &custColors);

// Test seam: while set, the handler gets the call instead of a dialog opening.
using KirevoChooseColorHandler
    = std::function<int(QWidget *owner, quint32 &colour, std::array<quint32, 17> &custColors)>;
void setKirevoChooseColorHandler(KirevoChooseColorHandler handler);
