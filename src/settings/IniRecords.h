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

// Options of page 0.
struct FolderInfo
{
    std::array<QString, 2> Text2;
    bool operator==(const FolderInfo &) const = default;
};

// Options of page 1.
struct PanelInfo
{
    qint16 Check1 = 0;
    std::array<quint32, 3> Command5 {};
    qint16 Combo2 = 0;
    qint16 Check2 = 0;
    // Indexed as the option buttons are; all eight are stored.
    std::array<qint16, 8> Option3 {};
    std::array<QString, 3> txtSelectPanel;
    bool operator==(const PanelInfo &) const = default;
};

// Options of page 2.
struct DegitInfo
{
    std::array<quint32, 3> Command8 {};
    std::array<qint16, 5> Check3 {};
    std::array<qint16, 5> Combo4 {};
    bool operator==(const DegitInfo &) const = default;
};

// Options of page 3.
struct ChimeiInfo
{
    std::array<quint32, 2> Command9 {};
    qint16 Combo3 = 0;
    qint16 Check4 = 0;
    bool operator==(const ChimeiInfo &) const = default;
};

// Options of page 4; txtSelectSound[2] does not exist and is never stored.
struct SoundInfo
{
    std::array<QString, 11> txtSelectSound;
    std::array<qint16, 4> Option2 {};
    std::array<qint16, 2> Option6 {};
    qint16 Combo1 = 0;
    std::array<qint16, 2> Option7 {};
    bool operator==(const SoundInfo &) const = default;
};

// Options of page 5.
struct SeirikenInfo
{
    qint16 chkUseSeiriPrev = 0;
    QString txtSeiriPlgDir;
    std::array<qint16, 3> Option4 {};
    QString Label10;
    bool operator==(const SeirikenInfo &) const = default;
};

// The control panel's state and position (twips).
struct CtrlDataInfo
{
    qint16 EntryPanel = 0;
    std::array<qint32, 2> HScroll1 {};
    qint16 Check2 = 0;
    qint16 Check4 = 0;
    qint32 Left = 0;
    qint32 Top = 0;
    bool operator==(const CtrlDataInfo &) const = default;
};

// The fare board's position (twips).
struct FormInfo
{
    qint32 Left = 0;
    qint32 Top = 0;
    bool operator==(const FormInfo &) const = default;
};

// The colour dialog's custom colours.
using CustColors = std::array<quint32, 17>;

// The three rules of one fare box.
struct DegitFormat
{
    qint16 Shift = 0;
    qint16 ZeroMode = 0;
    qint16 FillZero = 0;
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
