#include "faredata/FareCsv.h"

#include "faredata/CsvReader.h"
#include "faredata/DataIo.h"
#include "platform/Cp932.h"
#include "platform/TextExcerpt.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace {

struct Field
{
    QString text;
    qsizetype line = 0;
    bool quoted = false;
};

struct Row
{
    std::vector<Field> fields;
    qsizetype line = 0;
};

FareCsv::Error lineError(qsizetype line, const QString &message)
{
    return FareCsv::Error {message, line, -1};
}

// Reads every row before any is checked, so that a fault of the CSV's
// shape is reported before a fault of its values.
std::optional<FareCsv::Error> splitRows(QByteArrayView csv, std::vector<Row> &rows)
{
    CsvReader reader(csv);
    CsvReader::Row read;
    while (reader.next(read)) {
        Row row;
        row.line = read.line;
        row.fields.reserve(read.fields.size());
        for (const CsvReader::Field &field : read.fields)
            row.fields.push_back(Field {QString::fromUtf8(field.bytes), field.line, field.quoted});
        rows.push_back(std::move(row));
    }
    if (const auto &error = reader.error())
        return lineError(error->line, error->message);
    return std::nullopt;
}

// Whether a field holds a number of any form a spreadsheet writes: a sign,
// digits of any script and at most one decimal point, blanks around them.
bool readsAsNumber(QStringView text)
{
    text = text.trimmed();
    qsizetype i = 0;
    if (i < text.size()
        && (text.at(i) == u'-' || text.at(i) == u'+' || text.at(i) == u'－' || text.at(i) == u'＋'))
        ++i;
    bool digits = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isDigit()) {
            digits = true;
        } else if ((c == u'.' || c == u'．') && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digits;
}

// A header names its columns and holds no values: a number anywhere in the
// first line makes it a stop, which is then checked as one, so that a first
// stop without its ticket number is reported instead of skipped. Fare
// columns may be headed by the ticket number they are for, as the sample
// route is, when the ticket-number column is headed by a text.
bool isHeader(const Row &row)
{
    if (row.fields.size() < 2)
        return !readsAsNumber(row.fields.front().text);
    const QString ticketHeading = row.fields[1].text.trimmed();
    const bool textHeading = !ticketHeading.isEmpty() && !readsAsNumber(ticketHeading);
    for (size_t c = 0; c < row.fields.size(); ++c) {
        const QString text = row.fields[c].text.trimmed();
        if (!readsAsNumber(text))
            continue;
        if (textHeading && c >= 2 && text == QString::number(c - 1))
            continue;
        return false;
    }
    return true;
}

// The CP932 reading of a CSV that is not valid UTF-8, when it is one: every
// byte decodes, and there are not more lines that read as UTF-8 with
// characters beyond ASCII than lines that do not, which would be a UTF-8
// file with a damaged line rather than a Shift-JIS one.
std::optional<QByteArray> asCp932(QByteArrayView csv)
{
    const QString text = Cp932::decode(csv);
    if (text.contains(QChar::ReplacementCharacter))
        return std::nullopt;
    qsizetype utf8Lines = 0;
    qsizetype otherLines = 0;
    qsizetype start = 0;
    while (start < csv.size()) {
        qsizetype end = csv.indexOf('\n', start);
        if (end < 0)
            end = csv.size();
        const QByteArrayView line = csv.sliced(start, end - start);
        const bool ascii
            = std::all_of(line.begin(), line.end(), [](char c) { return (c & 0x80) == 0; });
        if (!ascii)
            ++(line.isValidUtf8() ? utf8Lines : otherLines);
        start = end + 1;
    }
    if (utf8Lines > otherLines)
        return std::nullopt;
    return text.toUtf8();
}

bool isBlank(const Row &row)
{
    for (const Field &field : row.fields) {
        if (field.quoted || !field.text.isEmpty())
            return false;
    }
    return true;
}

enum class NumberCheck { Ok, NotInteger, OutOfRange };

// A decimal integer with optional sign and surrounding blanks.
NumberCheck parseInt16(QStringView text, qint16 &value)
{
    text = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    if (i >= text.size())
        return NumberCheck::NotInteger;
    qint64 number = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return NumberCheck::NotInteger;
        if (number <= 100000) // beyond this it is out of range anyway
            number = number * 10 + (c - u'0');
    }
    if (negative)
        number = -number;
    if (number < std::numeric_limits<qint16>::min() || number > std::numeric_limits<qint16>::max())
        return NumberCheck::OutOfRange;
    value = static_cast<qint16>(number);
    return NumberCheck::Ok;
}

std::optional<FareCsv::Error> numberError(
    NumberCheck check, const Field &field, const QString &what)
{
    switch (check) {
    case NumberCheck::Ok: return std::nullopt;
    case NumberCheck::NotInteger:
        return lineError(field.line,
            QStringLiteral("%1が整数ではありません: %2")
                .arg(what, TextExcerpt::quoted(field.text)));
    case NumberCheck::OutOfRange:
        return lineError(field.line,
            QStringLiteral("%1が範囲（-32768～32767）の外です: %2")
                .arg(what, TextExcerpt::cut(field.text.trimmed())));
    }
    return std::nullopt;
}

} // namespace

namespace FareCsv {

ImportResult importCsv(QByteArrayView csv)
{
    ImportResult result;
    csv = CsvReader::withoutBom(csv);
    // CP932 keeps every byte below 0x80 as ASCII, so lines and fields stand
    // where they stood in the file.
    QByteArray decoded;
    if (const qsizetype bad = CsvReader::firstBadUtf8Line(csv)) {
        std::optional<QByteArray> cp932 = asCp932(csv);
        if (!cp932) {
            result.error = lineError(bad,
                QStringLiteral(
                    "UTF-8 として読めない文字があります（Shift-JIS としても読めません）"));
            return result;
        }
        decoded = std::move(*cp932);
        csv = decoded;
        result.encoding = Encoding::Cp932;
    }
    std::vector<Row> rows;
    if (auto error = splitRows(csv, rows)) {
        result.error = *error;
        return result;
    }

    bool first = true;
    for (const Row &row : rows) {
        if (isBlank(row))
            continue;
        const bool header = first && isHeader(row);
        first = false;
        if (header)
            continue;

        if (result.records.size() >= static_cast<size_t>(DataIo::RowCount)) {
            result.error = lineError(
                row.line, QStringLiteral("停留所が%1件を超えています").arg(DataIo::RowCount));
            return result;
        }
        if (row.fields.size() > static_cast<size_t>(DataIo::ColumnCount)) {
            result.error = lineError(row.fields[DataIo::ColumnCount].line,
                QStringLiteral("運賃が%1個を超えています（%2個）")
                    .arg(DataIo::FareCount)
                    .arg(row.fields.size() - 2));
            return result;
        }

        FareRecord record;
        const Field &name = row.fields[0];
        bool encoded = false;
        const QByteArray nameBytes = Cp932::encode(name.text, &encoded);
        if (!encoded) {
            result.error = lineError(name.line,
                QStringLiteral("停留所名に Shift-JIS で表せない文字があります: %1")
                    .arg(TextExcerpt::cut(name.text)));
            return result;
        }
        if (nameBytes.size() > FareFile::MaxNameBytes) {
            result.error = lineError(name.line,
                QStringLiteral("停留所名が長すぎます（最大65535バイト）: %1バイト")
                    .arg(nameBytes.size()));
            return result;
        }
        record.name = name.text;

        if (row.fields.size() < 2 || row.fields[1].text.trimmed().isEmpty()) {
            result.error = lineError(row.fields.size() < 2 ? row.line : row.fields[1].line,
                QStringLiteral("整理券番号がありません"));
            return result;
        }
        if (auto error = numberError(parseInt16(row.fields[1].text, record.ticketNo), row.fields[1],
                QStringLiteral("整理券番号"))) {
            result.error = *error;
            return result;
        }
        for (size_t c = 2; c < row.fields.size(); ++c) {
            const Field &field = row.fields[c];
            qint16 &fare = record.fares[c - 2];
            // A blank cell, as spreadsheets write them, is a fare of 0.
            if (field.text.trimmed().isEmpty())
                continue;
            if (auto error = numberError(parseInt16(field.text, fare), field,
                    QStringLiteral("整理券%1の運賃").arg(c - 1))) {
                result.error = *error;
                return result;
            }
        }
        result.records.push_back(std::move(record));
    }
    result.ok = true;
    return result;
}

QString encodingName(Encoding encoding)
{
    return encoding == Encoding::Cp932 ? QStringLiteral("Shift-JIS (CP932)")
                                       : QStringLiteral("UTF-8");
}

QString quoteField(const QString &field)
{
    const bool needsQuotes = field.contains(u',') || field.contains(u'"') || field.contains(u'\r')
        || field.contains(u'\n');
    if (!needsQuotes)
        return field;
    QString quoted = field;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

ExportResult exportCsv(QByteArrayView hy3)
{
    ExportResult result;
    auto fail = [&](qsizetype offset, const QString &message) {
        result.error = Error {message, 0, offset};
        return result;
    };
    const FareFile::ReadResult data = FareFile::read(hy3);
    if (!data.hasCount)
        return fail(0, QStringLiteral("件数（2バイト）がありません"));
    if (data.count < 0)
        return fail(0, QStringLiteral("件数が負の数です: %1").arg(data.count));
    if (data.count > DataIo::RowCount)
        return fail(
            0, QStringLiteral("件数が%1を超えています: %2").arg(DataIo::RowCount).arg(data.count));
    if (data.truncated)
        return fail(data.endOffset,
            QStringLiteral("停留所%1の記録が途中で切れています（%2件中%3件が完全）")
                .arg(data.records.size() + 1)
                .arg(data.count)
                .arg(data.records.size()));

    QString out;
    qsizetype offset = FareFile::CountBytes;
    for (const FareRecord &record : data.records) {
        // The records are complete, so the length at each record start is there.
        const auto nameLength = static_cast<qsizetype>(
            static_cast<quint8>(hy3[offset]) | (static_cast<quint8>(hy3[offset + 1]) << 8));
        if (record.name.contains(QChar::ReplacementCharacter))
            return fail(offset + 2, QStringLiteral("停留所名が Shift-JIS として正しくありません"));
        out += quoteField(record.name);
        out += u',';
        out += QString::number(record.ticketNo);
        for (const qint16 fare : record.fares) {
            out += u',';
            out += QString::number(fare);
        }
        out += u'\n';
        offset += FareFile::FixedRecordBytes + nameLength;
    }
    result.csv = out.toUtf8();
    result.ok = true;
    return result;
}

} // namespace FareCsv
