#pragma once

#include "faredata/CsvReader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// Splits CSV read piece by piece into rows of fields, RFC 4180 style, as
// CsvReader does for bytes in memory: quoted fields may hold commas,
// doubled quotes and line breaks, and a line ends with CR LF, LF or a lone
// CR. Fields and lines may cross the pieces' boundaries. It holds one piece
// and one row at a time, and refuses a field or a row beyond its cap as
// soon as the cap is passed, so that memory stays small whatever the input.
class CsvStream
{
public:
    // Fills data with up to size bytes; returns the count, 0 at the end,
    // or a negative count on a failure.
    using Read = std::function<qint64(char *data, qint64 size)>;

    // No table of a feed has a value near this long; a longer one is a
    // damaged or hostile file.
    static constexpr qsizetype MaxFieldBytes = 64 * 1024;
    // A row, separators and quotes included.
    static constexpr qsizetype MaxRowBytes = 256 * 1024;
    static constexpr qsizetype PieceBytes = 64 * 1024;

    // A field as the in-memory reader gives it.
    using Field = CsvReader::Field;

    // The fields' views point into data; they hold until the row is read
    // into again.
    struct Row
    {
        std::vector<Field> fields;
        QByteArray data;
        qsizetype line = 0;
    };

    struct Error
    {
        enum class Kind { Syntax, FieldTooLong, RowTooLong, ReadFailed };
        Kind kind = Kind::Syntax;
        QString message;
        qsizetype line = 0;
        int field = -1; // index in the row of the field at fault, -1 when none
    };

    // A leading UTF-8 byte order mark is skipped.
    explicit CsvStream(Read read, qsizetype pieceBytes = PieceBytes);

    // Reads the next row; false at the end of the input or at an error.
    bool next(Row &row);

    // Set once next() has stopped at a fault of the input or of a read.
    const std::optional<Error> &error() const { return m_error; }

private:
    struct Span
    {
        qsizetype begin = 0;
        qsizetype size = 0;
    };

    // Makes at least count bytes available from m_pos unless the input
    // ends first; false when fewer are there.
    bool ensure(qsizetype count);
    qsizetype available() const { return m_end - m_pos; }
    // The byte at m_pos; ensure(1) must have been true.
    char current() const { return m_buffer[size_t(m_pos)]; }
    // Past a line break at m_pos (CR LF counts once).
    void skipLineBreak();
    bool fail(Error::Kind kind, const QString &message, qsizetype line, int field);
    // Appends bytes to the row, checking the caps; false at a cap.
    bool take(Row &row, const char *from, qsizetype count, qsizetype fieldStart, int field,
        qsizetype fieldLine);

    Read m_read;
    std::vector<char> m_buffer;
    qsizetype m_pos = 0;
    qsizetype m_end = 0;
    bool m_atEnd = false;
    bool m_started = false;
    qsizetype m_line = 1;
    qsizetype m_rowBytes = 0;
    std::vector<Span> m_spans;
    std::optional<Error> m_error;
};
