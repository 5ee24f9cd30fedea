#pragma once

#include "settings/SoundSlot.h"

#include <QtGlobal>

#include <optional>

// The rules of data forward and data back.
namespace Stepping {

// The stop index after a press, or nothing at either end of the route.
std::optional<qint16> nextIndex(qint16 current, qint16 stopCount, bool forward);

// The step sound: the same one each time when so chosen, else the one for
// the column value 1, 2 or 3, else none.
std::optional<SoundSlot> soundField(bool alwaysSameSound, std::optional<qint16> columnValue);

} // namespace Stepping
