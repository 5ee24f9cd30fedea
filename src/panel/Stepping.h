#pragma once

#include <QtGlobal>

#include <optional>

// The rules of data forward and data back.
namespace Stepping {

// The stop index after a press, or nothing at either end of the route.
std::optional<qint16> nextIndex(qint16 current, qint16 stopCount, bool forward);

// The option field of the step sound: 7 when one sound is always played,
// else 8, 9 or 10 for the column values 1, 2 and 3, else none.
std::optional<int> soundField(bool alwaysSameSound, std::optional<qint16> columnValue);

} // namespace Stepping
