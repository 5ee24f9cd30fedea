/*
 * Converts between the bytes of a fare data file and FareRecord values, and loads such a file from
 * disk. readFile opens and checks the path, reads a bounded number of bytes and hands them to
 * read, which walks them with a bounds-checked cursor and stops at the first incomplete record.
 * write goes the other way and gives out bytes only when every record could be encoded. Integers
 * are built byte by byte, low byte first, so the result does not depend on the host's byte order.
 */
#include "faredata/FareFile.h"

#include "platform/Cp932.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads sequentially from a byte view; every read checks what is left.
class ByteReader
{
public:
    explicit ByteReader(QByteArrayView bytes)
        : m_bytes(bytes)
    { }

    qsizetype offset() const { return m_pos; }
    qsizetype left() const { return m_bytes.size() - m_pos; }

    // With fewer than two bytes left, neither the position nor the value changes. The bytes 2D 01
    // give 0x2D | 0x01 << 8 = 301.
    bool readU16(quint16 &value)
    {
        if (left() < 2)
            return false;
        // Plain char may be signed: without the cast a byte of 0x80 or more would widen to a
        // negative int and spoil the high byte.
        const auto lo = static_cast<quint8>(m_bytes[m_pos]);
        const auto hi = static_cast<quint8>(m_bytes[m_pos + 1]);
        value = static_cast<quint16>(lo | (hi << 8));
        m_pos += 2;
        return true;
    }

    bool readI16(qint16 &value)
    {
        quint16 raw = 0;
        if (!readU16(raw))
            return false;
        value = static_cast<qint16>(raw);
        return true;
    }

    // The result is a view into the caller's bytes, not a copy, so it is valid only as long as
    // they are.
    bool readBytes(qsizetype length, QByteArrayView &out)
    {
        if (length < 0 || left() < length)
            return false;
        out = m_bytes.sliced(m_pos, length);
        m_pos += length;
        return true;
    }

private:
    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
};

void appendI16(QByteArray &out, qint16 value)
{
    // Going through unsigned keeps sign bits out of the shift: -2 becomes 0xFFFE and is written as
    // FE FF.
    const auto raw = static_cast<quint16>(value);
    out.append(static_cast<char>(raw & 0xFF));
    out.append(static_cast<char>(raw >> 8));
}

} // namespace

namespace FareFile {

ReadResult read(QByteArrayView bytes)
{
    ReadResult result;
    ByteReader in(bytes);
    if (!in.readI16(result.count))
        return result;
    result.hasCount = true;
    result.endOffset = in.offset();
    // A zero or negative count is not truncation: the result has no records and endOffset is 2.
    if (result.count <= 0)
        return result;

    // The count is untrusted: reserve no more than the bytes could hold.
    const qsizetype fit = in.left() / FixedRecordBytes;
    result.records.reserve(static_cast<size_t>(std::min<qsizetype>(result.count, fit)));
    for (qint16 e = 0; e < result.count; ++e) {
        FareRecord record;
        quint16 nameLength = 0;
        QByteArrayView name;
        // The length is unsigned: a name of more than 32767 bytes is still a name.
        bool complete = in.readU16(nameLength) && in.readBytes(nameLength, name)
            && in.readI16(record.ticketNo);
        for (qint16 &fare : record.fares) {
            if (!complete)
                break;
            complete = in.readI16(fare);
        }
        if (!complete) {
            result.truncated = true;
            break;
        }
        record.name = Cp932::decode(name);
        result.records.push_back(std::move(record));
        // Moved only once a record is kept, so after a truncated one it points at the start of
        // that record.
        result.endOffset = in.offset();
    }
    return result;
}

WriteResult write(std::span<const FareRecord> records)
{
    WriteResult result;
    if (records.size() > static_cast<size_t>(std::numeric_limits<qint16>::max())) {
        result.error
            = QStringLiteral("停留所が多すぎます（最大32767件）: %1件").arg(records.size());
        return result;
    }
    QByteArray out;
    out.reserve(CountBytes + static_cast<qsizetype>(records.size()) * (FixedRecordBytes + 40));
    appendI16(out, static_cast<qint16>(records.size()));
    for (size_t i = 0; i < records.size(); ++i) {
        const FareRecord &record = records[i];
        bool encoded = false;
        const QByteArray name = Cp932::encode(record.name, &encoded);
        QString error;
        if (!encoded)
            error = QStringLiteral("停留所名に Shift-JIS で表せない文字があります: %1")
                        .arg(record.name);
        else if (name.size() > MaxNameBytes)
            error = QStringLiteral("停留所名が長すぎます（最大65535バイト）: %1バイト")
                        .arg(name.size());
        if (!error.isEmpty()) {
            // The bytes gathered so far stay in `out`, so a failed write returns none of them.
            result.error = error;
            result.failedRecord = static_cast<qsizetype>(i);
            return result;
        }
        const auto length = static_cast<quint16>(name.size());
        out.append(static_cast<char>(length & 0xFF));
        out.append(static_cast<char>(length >> 8));
        out.append(name);
        appendI16(out, record.ticketNo);
        for (const qint16 fare : record.fares)
            appendI16(out, fare);
    }
    result.bytes = std::move(out);
    return result;
}

FileResult readFile(const QString &path)
{
    FileResult result;
    // Opened without blocking, so that a FIFO put where the file should be
    // cannot hold the program; only a regular file is read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        result.error = QStringLiteral("読み込めません: %1").arg(qt_error_string(errno));
        return result;
    }
    struct stat status
    { };
    // The check is made on the open descriptor, so it holds for the very file that is read even if
    // the path is replaced meanwhile.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        result.error = QStringLiteral("読み込めません: 通常のファイルではありません");
        return result;
    }
    // Once open succeeds, this object owns the descriptor and closes it, so the later returns need
    // no close.
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        result.error = QStringLiteral("読み込めません: %1").arg(file.errorString());
        return result;
    }
    // No file of 301 stops is longer than this; bytes after the last record
    // do not count, so a bigger file is not read whole.
    constexpr qint64 maxBytes = CountBytes + 301 * (FixedRecordBytes + MaxNameBytes);
    const QByteArray bytes = file.read(maxBytes);
    // An empty array can mean an empty file or a failed read; only the error state tells them
    // apart.
    if (file.error() != QFileDevice::NoError) {
        result.error = QStringLiteral("読み込めません: %1").arg(file.errorString());
        return result;
    }
    // A file that is cut short still counts as read: `error` stays empty and data.truncated tells
    // of it.
    result.data = read(bytes);
    return result;
}

} // namespace FareFile
