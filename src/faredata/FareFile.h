#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <span>
#include <vector>

// One stop as a fare data file holds it.
struct FareRecord
{
    QString name;
    qint16 ticketNo = 0;
    std::array<qint16, 150> fares {};
};

// The fare data file (.hy3): a little-endian 16-bit signed record count,
// then per record a 16-bit name length L, L bytes of CP932 name, the 16-bit
// ticket number and 150 16-bit fares (304 + L bytes), nothing else.
namespace FareFile {

inline constexpr qsizetype CountBytes = 2;
inline constexpr qsizetype FixedRecordBytes = 304;
inline constexpr qsizetype MaxNameBytes = 65535;

struct ReadResult
{
    bool hasCount = false; // the file held the two bytes of the count
    qint16 count = 0;
    std::vector<FareRecord> records; // the complete records, at most max(count, 0)
    bool truncated = false; // fewer complete records than counted
    qsizetype endOffset = 0; // where reading stopped: after the last complete record
};

// Reads the count and as many of the counted records as the bytes hold
// completely; it never reads past the end of the bytes.
ReadResult read(QByteArrayView bytes);

struct WriteResult
{
    QByteArray bytes;
    QString error; // empty on success
    qsizetype failedRecord = -1; // 0-based index of the record that could not be written
    bool ok() const { return error.isEmpty(); }
};

// Writes records in the same layout; a name CP932 cannot hold, a name of
// more than 65535 bytes or more than 32767 records fail with a message.
WriteResult write(std::span<const FareRecord> records);

struct FileResult
{
    QString error; // empty when the file could be read
    ReadResult data;
    bool ok() const { return error.isEmpty(); }
};

// Reads a whole file from disk and parses it.
FileResult readFile(const QString &path);

} // namespace FareFile
