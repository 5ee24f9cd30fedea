#pragma once

#include "settings/IniRecords.h"

#include <QDate>

#include <functional>

// The options as values, for the time before the options dialog is first
// needed: the dialog is built on first use, and until then every reader and
// writer of an option works on these records, which follow the rules of the
// dialog's controls. Only records 1 to 6 of the settings are used.
class OptionValues
{
public:
    // The values of a dialog that has just been built on the given day.
    explicit OptionValues(const QDate &today);

    const IniRecords::Settings &records() const { return m_records; }
    IniRecords::Settings &records() { return m_records; }

    // Writes records 1 to 6 as the dialog does: in its fixed order, by its
    // controls' rules (an option button that is set clears the others of its
    // group, a list takes only an index it has or -1, a text box keeps at
    // most MaxTextLength characters). afterPictures runs where the dialog
    // shows the panel picture that follows the options written so far.
    // Returns 0, or the run-time error that stopped it; what was written
    // before stays.
    int write(const IniRecords::Settings &in, const std::function<void()> &afterPictures);

    // How many entries each list of the dialog has.
    static constexpr int TicketStyleCount = 12; // Combo2
    static constexpr int InfoListCount = 32; // Combo4(0) to Combo4(3)
    static constexpr int ColumnListCount = 150; // Combo4(4) and Combo1
    static constexpr int FontModeCount = 5; // Combo3
    // The longest text a text box holds: every text the settings file can
    // hold fits, as no character takes less than one byte there.
    static constexpr int MaxTextLength = int(IniRecords::MaxTextBytes);

private:
    IniRecords::Settings m_records;
};
