#include "panel/Stepping.h"

namespace Stepping {

std::optional<qint16> nextIndex(qint16 current, qint16 stopCount, bool forward)
{
    if (forward) {
        // A damaged route may leave the index past its end; never go further.
        if (current >= stopCount - 1)
            return std::nullopt;
        return qint16(current + 1);
    }
    if (current <= 0)
        return std::nullopt;
    return qint16(current - 1);
}

std::optional<SoundSlot> soundField(bool alwaysSameSound, std::optional<qint16> columnValue)
{
    if (alwaysSameSound)
        return SoundSlot::Step;
    if (columnValue && *columnValue >= 1 && *columnValue <= 3)
        return StepValueSounds[std::size_t(*columnValue - 1)];
    return std::nullopt;
}

} // namespace Stepping
