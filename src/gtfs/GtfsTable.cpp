#include "gtfs/GtfsTable.h"

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArrayView trimmed(QByteArrayView bytes)
{
    while (!bytes.isEmpty() && isBlank(bytes.front()))
        bytes = bytes.sliced(1);
    while (!bytes.isEmpty() && isBlank(bytes.back()))
        bytes.chop(1);
    return bytes;
}

bool isEmptyRecord(const CsvReader::Row &row)
{
    return row.fields.size() == 1 && !row.fields[0].quoted
        && trimmed(row.fields[0].bytes).isEmpty();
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

GtfsTable::GtfsTable(const QString &name, QByteArrayView bytes)
    : m_name(name)
    , m_bytes(CsvReader::withoutBom(bytes))
    , m_reader(m_bytes)
{ }

bool GtfsTable::open(std::initializer_list<const char *> requiredColumns)
{
    if (const qsizetype bad = CsvReader::firstBadUtf8Line(m_bytes)) {
        m_error
            = Error {m_name, bad, QString(), QStringLiteral("UTF-8 として読めない文字があります")};
        return false;
    }
    // Empty lines before the header are no header.
    bool found = false;
    while (m_reader.next(m_row)) {
        if (!isEmptyRecord(m_row)) {
            found = true;
            break;
        }
    }
    if (const auto &error = m_reader.error()) {
        m_error = Error {m_name, error->line, QString(), error->message};
        return false;
    }
    if (!found) {
        m_error = Error {m_name, 0, QString(), QStringLiteral("見出しの行がありません")};
        return false;
    }
    m_header.clear();
    m_header.reserve(m_row.fields.size());
    for (const CsvReader::Field &field : m_row.fields)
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
        if (m_header[i] == name)
            return static_cast<int>(i);
    }
    return -1;
}

bool GtfsTable::next()
{
    if (m_error || m_header.empty())
        return false;
    while (m_reader.next(m_row)) {
        if (!isEmptyRecord(m_row))
            return true;
    }
    if (const auto &error = m_reader.error())
        m_error = Error {m_name, error->line, QString(), error->message};
    return false;
}

QByteArrayView GtfsTable::field(int column) const
{
    if (column < 0 || static_cast<size_t>(column) >= m_row.fields.size())
        return {};
    return trimmed(m_row.fields[static_cast<size_t>(column)].bytes);
}

GtfsTable::Error GtfsTable::errorAt(int column, const QString &message) const
{
    QString name;
    if (column >= 0 && static_cast<size_t>(column) < m_header.size())
        name = QString::fromUtf8(m_header[static_cast<size_t>(column)]);
    qsizetype line = m_row.line;
    if (column >= 0 && static_cast<size_t>(column) < m_row.fields.size())
        line = m_row.fields[static_cast<size_t>(column)].line;
    return Error {m_name, line, name, message};
}
