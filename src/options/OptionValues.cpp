/*
 * Keeps the option settings as plain records that obey the rules of dialog controls. The
 * constructor sets starting values, and write then copies a settings record over them field by
 * field through three helpers: one keeps option groups exclusive, one range-checks list indexes
 * and one cuts long texts. Only a list index can stop a write, and since there is no rollback the
 * records then hold new values up to that point and old ones after it.
 */
#include "options/OptionValues.h"

#include "platform/RunTimeError.h"
#include "settings/SoundSlot.h"

#include <array>

namespace {

// Sets or clears one option button of a row; groupOf gives each button's
// group, and setting a button clears the others of its group.
template <std::size_t N>
void setChoice(std::array<qint16, N> &buttons, const std::array<int, N> &groupOf, std::size_t index,
    qint16 value)
{
    // Zero clears just this button, so a group whose inputs are all zero ends with none set. When
    // several inputs of a group are nonzero, the last one written wins.
    if (value != 0) {
        for (std::size_t i = 0; i < N; ++i) {
            if (groupOf[i] == groupOf[index])
                buttons[i] = 0;
        }
    }
    // Any nonzero input is stored as -1. For example, writing 1 to Option3[7] clears buttons 6 and
    // 7, which share group 1, then stores -1 in button 7.
    buttons[index] = value != 0 ? -1 : 0;
}

bool setIndex(qint16 &list, qint16 index, int count)
{
    // With a count of 12, -1 to 11 pass. A refused index leaves the list's old value in place.
    if (index < -1 || index >= count)
        return false;
    list = index;
    return true;
}

QString boxText(const QString &text)
{
    return text.left(OptionValues::MaxTextLength);
}

// The group of each of the dialog's option buttons.
constexpr std::array<int, 8> PanelGroups = {0, 0, 2, 2, 3, 3, 1, 1}; // Option3
// Two groups, so one of buttons 0 and 1 and one of buttons 2 and 3 can be set together.
constexpr std::array<int, 4> SoundGroups = {0, 0, 1, 1}; // Option2
constexpr std::array<int, 2> PairGroup = {0, 0}; // Option6, Option7
constexpr std::array<int, 3> DateGroup = {0, 0, 0}; // Option4

} // namespace

// Sets one button in each option group directly, without setChoice, so an index changed here must
// still leave one per group.
OptionValues::OptionValues(const QDate &today)
{
    IniRecords::PanelInfo &panel = m_records.panel;
    panel.Command5 = {0x00C0C0C0, 0x00C0C0C0, 0x00C0C0C0};
    panel.Option3[0] = -1;
    for (std::size_t i : {7, 3, 4})
        panel.Option3[i] = -1;
    m_records.degit.Command8 = {0x00808080, 0x00969696, 0x0072D2F8};
    m_records.chimei.Command9 = {0x00808080, 0x0000FFFF};
    m_records.chimei.Combo3 = -1;
    IniRecords::SoundInfo &sound = m_records.sound;
    sound.Option2[0] = -1;
    sound.Option2[2] = -1;
    sound.Option6[1] = -1;
    sound.Option7[0] = -1;
    m_records.seiriken.Option4[0] = -1;
    m_records.seiriken.Label10 = today.toString(QStringLiteral("yyyy/MM/dd"));
}

int OptionValues::write(const IniRecords::Settings &in, const std::function<void()> &afterPictures)
{
    constexpr int invalid = RunTimeError::InvalidPropertyValue;
    IniRecords::Settings &r = m_records;

    // 1. Folders.
    for (std::size_t i = 0; i < 2; ++i)
        r.folder.Text2[i] = boxText(in.folder.Text2[i]);

    // 2. Ticket-number labels.
    r.panel.Check1 = in.panel.Check1;
    r.panel.Command5 = in.panel.Command5;
    // Failing here returns before the pictures are written and before afterPictures runs.
    if (!setIndex(r.panel.Combo2, in.panel.Combo2, TicketStyleCount))
        return invalid;
    r.panel.Check2 = in.panel.Check2;

    // 3. and 4. Panel pictures.
    for (std::size_t i : {0, 1, 7, 6, 3, 2, 4, 5})
        setChoice(r.panel.Option3, PanelGroups, i, in.panel.Option3[i]);
    // These paths must be in place before afterPictures is called, as it may read them through
    // records().
    for (std::size_t i = 0; i < 3; ++i)
        r.panel.txtSelectPanel[i] = boxText(in.panel.txtSelectPanel[i]);

    // 5. The picture of the backlight in force.
    if (afterPictures)
        afterPictures();

    // 6. and 7. Digits and information numbers.
    const IniRecords::DegitInfo &degit = in.degit;
    r.degit.Command8 = degit.Command8;
    r.degit.Check3[0] = degit.Check3[0];
    if (!setIndex(r.degit.Combo4[0], degit.Combo4[0], InfoListCount))
        return invalid;
    r.degit.Check3[4] = degit.Check3[4];
    for (std::size_t i = 1; i <= 2; ++i) {
        r.degit.Check3[i] = degit.Check3[i];
        if (!setIndex(r.degit.Combo4[i], degit.Combo4[i], InfoListCount))
            return invalid;
    }
    r.degit.Check3[3] = degit.Check3[3];
    // The order matters on failure: with Combo4[4] at 149 and Combo4[3] at 32, the first is
    // stored, the second is refused and 149 stays.
    if (!setIndex(r.degit.Combo4[4], degit.Combo4[4], ColumnListCount)
        || !setIndex(r.degit.Combo4[3], degit.Combo4[3], InfoListCount))
        return invalid;

    // 9. Stop name.
    r.chimei.Command9 = in.chimei.Command9;
    if (!setIndex(r.chimei.Combo3, in.chimei.Combo3, FontModeCount))
        return invalid;
    r.chimei.Check4 = in.chimei.Check4;

    // 10. Sounds.
    const IniRecords::SoundInfo &sound = in.sound;
    IniRecords::SoundInfo &s = r.sound;
    for (const SoundSlot slot : {SoundSlot::RouteSetting, SoundSlot::Reset})
        s.txtSelectSound[soundIndex(slot)] = boxText(sound.txtSelectSound[soundIndex(slot)]);
    // Index 1 is written last, so it wins if both are set in the input.
    setChoice(s.Option6, PairGroup, 0, sound.Option6[0]);
    setChoice(s.Option6, PairGroup, 1, sound.Option6[1]);
    setChoice(s.Option2, SoundGroups, 0, sound.Option2[0]);
    setChoice(s.Option2, SoundGroups, 1, sound.Option2[1]);
    s.txtSelectSound[soundIndex(SoundSlot::Step)]
        = boxText(sound.txtSelectSound[soundIndex(SoundSlot::Step)]);
    if (!setIndex(s.Combo1, sound.Combo1, ColumnListCount))
        return invalid;
    for (const SoundSlot slot : StepValueSounds)
        s.txtSelectSound[soundIndex(slot)] = boxText(sound.txtSelectSound[soundIndex(slot)]);
    setChoice(s.Option7, PairGroup, 0, sound.Option7[0]);
    setChoice(s.Option7, PairGroup, 1, sound.Option7[1]);
    setChoice(s.Option2, SoundGroups, 2, sound.Option2[2]);
    setChoice(s.Option2, SoundGroups, 3, sound.Option2[3]);
    const std::size_t before = soundIndex(SoundSlot::BeforeAnnouncement);
    s.txtSelectSound[before] = boxText(sound.txtSelectSound[before]);
    for (const SoundSlot slot : AnnouncementFlagSounds)
        s.txtSelectSound[soundIndex(slot)] = boxText(sound.txtSelectSound[soundIndex(slot)]);

    // 11. Ticket preview.
    const IniRecords::SeirikenInfo &seiriken = in.seiriken;
    r.seiriken.chkUseSeiriPrev = seiriken.chkUseSeiriPrev;
    r.seiriken.txtSeiriPlgDir = boxText(seiriken.txtSeiriPlgDir);
    for (std::size_t i = 0; i < 3; ++i)
        setChoice(r.seiriken.Option4, DateGroup, i, seiriken.Option4[i]);
    // The date text is copied as it is, neither cut to a length nor checked as a date.
    r.seiriken.Label10 = seiriken.Label10;
    return RunTimeError::None;
}
