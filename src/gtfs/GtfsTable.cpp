/*
 * Reads one table of a feed row by row, with its first non-empty record as the header. open() has
 * to succeed first; next() then moves to each following row, and field() gives values of the
 * current one by the index that column() found. Every row passes through read(), which turns
 * faults of the stream and invalid UTF-8 into m_error. That error stays set and ends the reading,
 * so a false from next() means either the end or a fault.
 */
#include "gtfs/GtfsTable.h"

#include <algorithm>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArrayView trimmed(QByteArrayView bytes)
{
    // Only the view is narrowed and no byte is copied, so the result lives no longer than the
    // bytes given.
    while (!bytes.isEmpty() && isBlank(bytes.front()))
        bytes = bytes.sliced(1);
    while (!bytes.isEmpty() && isBlank(bytes.back()))
        bytes.chop(1);
    return bytes;
}

bool isEmptyRecord(const CsvStream::Row &row)
{
    // A blank line comes as one unquoted field. A line holding just "" is quoted and a lone comma
    // makes two fields, so both count as records.
    return row.fields.size() == 1 && !row.fields[0].quoted
        && trimmed(row.fields[0].bytes).isEmpty();
}

// Lines into a value that are valid UTF-8 before its first line that is
// not; line breaks count as CsvStream counts them.
qsizetype validLinesBefore(QByteArrayView bytes)
{
    qsizetype lines = 0;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = start;
        // A multi-byte UTF-8 character holds no line break byte, so a value that is invalid as a
        // whole has a line that is invalid by itself.
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        if (!bytes.sliced(start, end - start).isValidUtf8())
            break;
        // "\r\n" is one break. For "a\r\nb\r\n" followed by a bad byte the result is 2, which the
        // caller adds to the line the value starts on.
        if (end < bytes.size() && bytes[end] == '\r' && end + 1 < bytes.size()
            && bytes[end + 1] == '\n')
            ++end;
        start = end + 1;
        ++lines;
    }
    return lines;
}

} // namespace

QString GtfsTable::Error::text() const
{
    QString place = table;
    if (!table.isEmpty() && line > 0)
        place += QStringLiteral(":%1").arg(line);
    QString out;
    if (!place.isEmpty())
        out = place + QStringLiteral(": ");
    if (!column.isEmpty())
        out += QStringLiteral("列 %1: ").arg(column);
    return out + message;
}

GtfsTable::GtfsTable(const QString &name, CsvStream::Read read, std::function<QString()> readError)
    : m_name(name)
    , m_reader(std::move(read))
    , m_readError(std::move(readError))
{ }

GtfsTable::GtfsTable(const QString &name, QByteArrayView bytes)
    : GtfsTable(name, [bytes, pos = qsizetype(0)](char *data, qint64 size) mutable {
        // The position lives in the mutable lambda; once all bytes are handed out the count is 0.
        // Only a view is held, so the bytes must outlive the table.
        const qsizetype count = std::min<qsizetype>(qsizetype(size), bytes.size() - pos);
        std::copy_n(bytes.data() + pos, count, data);
        pos += count;
        return qint64(count);
    })
{ }

QString GtfsTable::columnName(int column) const
{
    if (column >= 0 && static_cast<size_t>(column) < m_header.size()
        && !m_header[static_cast<size_t>(column)].isEmpty())
        return QString::fromUtf8(m_header[static_cast<size_t>(column)]);
    // Without a name in the header, as while the header itself is read, the column is named by its
    // number from 1.
    return QString::number(column + 1);
}

bool GtfsTable::read()
{
    if (!m_reader.next(m_row)) {
        // No error here means the plain end of the table: the result is false and m_error stays
        // empty.
        if (const auto &error = m_reader.error()) {
            if (error->kind == CsvStream::Error::Kind::ReadFailed) {
                const QString why = m_readError ? m_readError() : QString();
                m_error = Error {
                    m_name, 0, QString(), why.isEmpty() ? QStringLiteral("読み込めません") : why};
            } else {
                // A value or a line too long is named by its column, so that
                // the user finds it; a fault of the quoting has no one column.
                const bool tooLong = error->kind != CsvStream::Error::Kind::Syntax;
                m_error = Error {m_name, error->line,
                    tooLong && error->field >= 0 ? columnName(error->field) : QString(),
                    error->message};
            }
        }
        return false;
    }
    // Checked before the row is handed out, so that the callers of field() get valid UTF-8.
    for (const CsvStream::Field &field : m_row.fields) {
        if (!field.bytes.isValidUtf8()) {
            m_error = Error {m_name, field.line + validLinesBefore(field.bytes), QString(),
                QStringLiteral("UTF-8 として読めない文字があります")};
            return false;
        }
    }
    return true;
}

bool GtfsTable::open(std::initializer_list<const char *> requiredColumns)
{
    // Empty lines before the header are no header.
    bool found = false;
    while (read()) {
        if (!isEmptyRecord(m_row)) {
            found = true;
            break;
        }
    }
    // read() gives false at the end and on a fault alike; a fault keeps its own message and is not
    // reported as a missing header.
    if (m_error)
        return false;
    if (!found) {
        m_error = Error {m_name, 0, QString(), QStringLiteral("見出しの行がありません")};
        return false;
    }
    m_header.clear();
    m_header.reserve(m_row.fields.size());
    // The names are copied, since m_row is filled anew by the next read.
    for (const CsvStream::Field &field : m_row.fields)
        m_header.emplace_back(trimmed(field.bytes).toByteArray());
    for (const char *required : requiredColumns) {
        if (column(required) < 0) {
            m_error = Error {
                m_name, 0, QString::fromUtf8(required), QStringLiteral("必要な列がありません")};
            return false;
        }
    }
    return true;
}

int GtfsTable::column(QByteArrayView name) const
{
    // The first of two columns of one name counts, as a lookup by name would.
    for (size_t i = 0; i < m_header.size(); ++i) {
        // Compared byte by byte, so upper and lower case differ.
        if (m_header[i] == name)
            return static_cast<int>(i);
    }
    return -1;
}

bool GtfsTable::next()
{
    // Nothing is read after a fault or before a header is there, so a failed open() needs no
    // further check in the loop over the rows.
    if (m_error || m_header.empty())
        return false;
    while (read()) {
        if (!isEmptyRecord(m_row))
            return true;
    }
    return false;
}

QByteArrayView GtfsTable::field(int column) const
{
    // A column of -1, as column() gives for an absent one, and a row shorter than the header both
    // read as empty. Otherwise the view is of the current row and should not be kept past next().
    if (column < 0 || static_cast<size_t>(column) >= m_row.fields.size())
        return {};
    return trimmed(m_row.fields[static_cast<size_t>(column)].bytes);
}

GtfsTable::Error GtfsTable::errorAt(int column, const QString &message) const
{
    QString name;
    if (column >= 0 && static_cast<size_t>(column) < m_header.size())
        name = QString::fromUtf8(m_header[static_cast<size_t>(column)]);
    // The row's first line serves when the row has no such field. Otherwise the field's own line
    // counts, which is further down when a quoted value before it holds line breaks.
    qsizetype line = m_row.line;
    if (column >= 0 && static_cast<size_t>(column) < m_row.fields.size())
        line = m_row.fields[static_cast<size_t>(column)].line;
    return Error {m_name, line, name, message};
}
