#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>

// The records of the settings file (.in4) and their bytes. The file has no
// header and no version: a fixed run of 16-bit and 32-bit little-endian
// integers and texts (a 16-bit byte count, then that many CP932 bytes),
// record after record with no gap.
namespace IniRecords {

// Options of page 0. A check is 0 or 1, a choice -1 (set) or 0, an index a
// list position from 0 (-1 for none), a colour a COLORREF 0x00BBGGRR.
struct FolderInfo
{
    std::array<QString, 2> Text2; // [0] fare data folder, [1] announcement data folder
    bool operator==(const FolderInfo &) const = default;
};

// Options of page 1.
struct PanelInfo
{
    qint16 Check1 = 0; // ticket-number labels shown (check; any value but 0 shows them)
    std::array<quint32, 3> Command5 {}; // label colours while the backlight is OFF, ON1, ON2
    qint16 Combo2 = 0; // numbering style of the labels (index, 12 entries)
    qint16 Check2 = 0; // one-digit numbers get a leading 0 (check; any value but 0 counts)
    // Picture choices (choice), indexed as the option buttons are; all eight
    // are stored: [0] built-in for every state, [1] chosen per state; OFF
    // [7] built-in, [6] user picture; ON1 [3] built-in, [2] user picture;
    // ON2 [4] built-in, [5] user picture.
    std::array<qint16, 8> Option3 {};
    std::array<QString, 3> txtSelectPanel; // user picture paths for OFF, ON1, ON2
    bool operator==(const PanelInfo &) const = default;
};

// Options of page 2.
struct DegitInfo
{
    // Colours of every digit widget: [0] background, [1] unlit segments, [2] lit segments.
    std::array<quint32, 3> Command8 {};
    // Information numbers shown (check): [0] stop position, [1] ticket
    // number, [2] route number, [3] a fare column's value; [4] counts the
    // stop position from 0.
    std::array<qint16, 5> Check3 {};
    // Where they go (index): [0], [1], [2], [3] the fare box (entry k is
    // box k+1) of Check3 [0] to [3]; [4] the fare column (entry k is column k+1).
    std::array<qint16, 5> Combo4 {};
    bool operator==(const DegitInfo &) const = default;
};

// Options of page 3.
struct ChimeiInfo
{
    std::array<quint32, 2> Command9 {}; // stop-name colours: [0] background, [1] text
    qint16 Combo3 = 0; // font option (index, -1 for none), passed on as the font mode
    qint16 Check4 = 0; // bold stop names (check)
    bool operator==(const ChimeiInfo &) const = default;
};

// Options of page 4; txtSelectSound[2] does not exist and is never stored.
struct SoundInfo
{
    // Sound file paths by SoundSlot (settings/SoundSlot.h); empty plays nothing.
    std::array<QString, 11> txtSelectSound;
    // Which sound (choice): step [0] always the same, [1] by the fare
    // column's value; announcement [2] always the same, [3] by the entry's flag.
    std::array<qint16, 4> Option2 {};
    std::array<qint16, 2> Option6 {}; // step sound [0] plays to its end first, [1] not (choice)
    // The fare column whose value picks the step sound (index, entry k is column k+1).
    qint16 Combo1 = 0;
    // Announcement sound [0] plays to its end before speech, [1] not (choice).
    std::array<qint16, 2> Option7 {};
    bool operator==(const SoundInfo &) const = default;
};

// Options of page 5.
struct SeirikenInfo
{
    qint16 chkUseSeiriPrev = 0; // ticket preview drawn (check; any value but 0 counts)
    QString txtSeiriPlgDir; // ticket plug-in file path; empty for none
    // Date printed (choice): [0] today at each drawing, [1] taken at route
    // setting, [2] the fixed date of Label10.
    std::array<qint16, 3> Option4 {};
    QString Label10; // the fixed date, "yyyy/mm/dd"
    bool operator==(const SeirikenInfo &) const = default;
};

// The control panel's state and position (twips).
struct CtrlDataInfo
{
    qint16 EntryPanel = 0; // the route-entry panel last sent to the back (0 or 1)
    std::array<qint32, 2> HScroll1 {}; // slider values: [0] scroll speed, [1] scroll interval
    qint16 Check2 = 0; // late-night fare ticked (check)
    qint16 Check4 = 0; // ticket preview panel open (check)
    qint32 Left = 0; // the panel's left edge (twips)
    qint32 Top = 0; // the panel's top edge (twips)
    bool operator==(const CtrlDataInfo &) const = default;
};

// The fare board's position (twips).
struct FormInfo
{
    qint32 Left = 0; // the board's left edge (twips)
    qint32 Top = 0; // the board's top edge (twips)
    bool operator==(const FormInfo &) const = default;
};

// The colour dialog's custom colours (COLORREF), all 0 until it changes them.
using CustColors = std::array<quint32, 17>;

// The three rules of one fare box.
struct DegitFormat
{
    qint16 Shift = 0; // digit positions the value moves to the left
    qint16 ZeroMode = 0; // the zero rule, 0 to 3
    qint16 FillZero = 0; // least number of digits, made up with leading zeros; 0 for none
    bool operator==(const DegitFormat &) const = default;
};

// Everything the file holds, in file order. The box count between the
// custom colours and the formats is not kept: it is always written as 32.
struct Settings
{
    FolderInfo folder;
    PanelInfo panel;
    DegitInfo degit;
    ChimeiInfo chimei;
    SoundInfo sound;
    SeirikenInfo seiriken;
    CtrlDataInfo ctrl;
    FormInfo form;
    CustColors custColors {};
    std::array<DegitFormat, 32> formats {};
    bool operator==(const Settings &) const = default;
};

inline constexpr qsizetype MaxTextBytes = 65535;
inline constexpr qint16 BoxCount = 32;
// The file's length with every text empty, and where each record starts then.
inline constexpr qsizetype EmptyFileBytes = 430;
// The longest file there can be: 25 texts of the longest length.
inline constexpr qsizetype MaxFileBytes = EmptyFileBytes + 25 * MaxTextBytes;

// A text as the file stores it: CP932, a character CP932 lacks becomes "?",
// and a text longer than the count can say is cut at a character boundary.
QByteArray textBytes(const QString &text);

// Whether a text comes back from the file exactly as it was given.
struct TextCheck
{
    // The characters the file's code page cannot give back, each once.
    QString lost;
    // Its length in the file once every character can be stored.
    qsizetype bytes = 0;
    bool fits() const { return lost.isEmpty() && bytes <= MaxTextBytes; }
};
TextCheck checkText(const QString &text);

QByteArray encode(const Settings &settings);

struct DecodeResult
{
    Settings settings;
    bool ok = false;
    // Where the bytes ran out: the offset of the field that did not fit.
    qsizetype failedAt = -1;
    // Bytes used; anything behind them is not part of the settings.
    qsizetype endOffset = 0;
};

// Reads the records from the start of bytes; never reads past their end.
DecodeResult decode(QByteArrayView bytes);

} // namespace IniRecords
