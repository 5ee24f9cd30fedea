#pragma once

#include <array>
#include <cstddef>

// What each of the eleven sound boxes of the options is played for. The
// value is the box's index in the txtSelectSound control array and in the
// settings record, which keep these indexes.
enum class SoundSlot : std::size_t {
    // Either reset button of the panel (route setting), and a click in the
    // section-digit lists.
    RouteSetting = 0,
    // Every keypad key, and a click in the route-digit lists.
    Reset = 1,
    // There is no box 2: its place stays empty and is never stored.
    NoBox = 2,
    // Before each announcement, when one sound is always played.
    BeforeAnnouncement = 3,
    // Before an announcement whose sound flag is 1, 2 or 3, when the flag chooses.
    AnnouncementFlag1 = 4,
    AnnouncementFlag2 = 5,
    AnnouncementFlag3 = 6,
    // On data forward and back, when one sound is always played.
    Step = 7,
    // On data forward and back, when the new stop's value in the chosen fare
    // column (1, 2 or 3) chooses.
    StepValue1 = 8,
    StepValue2 = 9,
    StepValue3 = 10,
};

inline constexpr std::size_t SoundSlotCount = 11;

// The index of a slot in an array of sound boxes.
constexpr std::size_t soundIndex(SoundSlot slot)
{
    return static_cast<std::size_t>(slot);
}

// The sounds chosen by an announcement's flag 1, 2, 3 and by a fare
// column's value 1, 2, 3, in that order.
inline constexpr std::array<SoundSlot, 3> AnnouncementFlagSounds
    = {SoundSlot::AnnouncementFlag1, SoundSlot::AnnouncementFlag2, SoundSlot::AnnouncementFlag3};
inline constexpr std::array<SoundSlot, 3> StepValueSounds
    = {SoundSlot::StepValue1, SoundSlot::StepValue2, SoundSlot::StepValue3};
