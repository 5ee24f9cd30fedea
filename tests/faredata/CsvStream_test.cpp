/*
 * Checks that CsvStream, which pulls its input through a read callback, yields the same rows and
 * errors as CsvReader does on the whole bytes. A fake source hands out its bytes in pieces of a
 * chosen size, counts them, and can fail at the end. Rows from both readers go through one
 * formatter, so their string lists can be compared directly. Further tests cover the caps on value
 * and row size, how far the stream reads before refusing, and a failing read.
 */
#include <gtest/gtest.h>

#include "faredata/CsvReader.h"
#include "faredata/CsvStream.h"

#include <QStringList>

#include <algorithm>

namespace {

// Serves bytes at most piece at a time and counts what it gave.
struct Source
{
    QByteArray bytes;
    qsizetype piece = CsvStream::PieceBytes;
    qsizetype given = 0;
    bool failAtEnd = false;

    // The callback captures this, so the Source must stay in place and outlive the stream that
    // reads from it. The count in given advances with each call, which makes a Source good for one
    // pass.
    CsvStream::Read read()
    {
        return [this](char *data, qint64 size) -> qint64 {
            // With 5 bytes and a piece of 2, successive calls return 2, 2, 1 and then 0, which
            // marks the end of the input.
            const qsizetype count = std::min({qsizetype(size), piece, bytes.size() - given});
            // The failure appears once the bytes have run out, in place of the 0 that would mean a
            // normal end.
            if (count == 0 && failAtEnd)
                return -1;
            std::copy_n(bytes.constData() + given, count, data);
            given += count;
            return count;
        };
    }
};

// The auto parameter lets one function format the fields of both CsvReader and CsvStream, so a
// difference in the tests comes from the readers and not from the formatting.
QString rowText(qsizetype line, const auto &fields)
{
    QStringList out;
    for (const auto &field : fields) {
        const QString text = QString::fromUtf8(field.bytes);
        out << (field.quoted ? u'[' + text + u']' : text);
    }
    return QStringLiteral("%1:%2").arg(line).arg(out.join(u'|'));
}

// Every row as "line:field|field|...", then "error line:message" at a fault.
QStringList streamAll(Source &source, qsizetype bufferBytes = CsvStream::PieceBytes)
{
    CsvStream stream(source.read(), bufferBytes);
    CsvStream::Row row;
    QStringList rows;
    while (stream.next(row))
        rows << rowText(row.line, row.fields);
    if (const auto &error = stream.error())
        rows << QStringLiteral("error %1:%2").arg(error->line).arg(error->message);
    return rows;
}

QStringList readerAll(QByteArrayView bytes)
{
    // The byte order mark is removed by hand here, while streamAll passes it on, so the comparison
    // also shows that the stream drops it itself.
    CsvReader reader(CsvReader::withoutBom(bytes));
    CsvReader::Row row;
    QStringList rows;
    while (reader.next(row))
        rows << rowText(row.line, row.fields);
    if (const auto &error = reader.error())
        rows << QStringLiteral("error %1:%2").arg(error->line).arg(error->message);
    return rows;
}

} // namespace

// Whatever the pieces, the rows are those the reader of whole bytes finds.
TEST(CsvStream, SplitsRowsAsTheReaderOfWholeBytesDoesAcrossAnyPieces)
{
    const QByteArray inputs[] = {
        "a,b\r\nc\rd,e\nf",
        ",x,\n,\n",
        "\"a\"\"b\",\"c\"\"\"\"d\",\"plain\",\"\"\"\"\n",
        "\"x\r\ny\",1\n\"p\nq\rr\",2\nz\n",
        "",
        "\xEF\xBB\xBFstop_id,stop_name\r\nA,\"駅,前\"\r\n",
        "\xEF\xBB",
        "a,",
        "\"\"",
        "a\nb,\"c\nd\ne",
        "a\n\"b\"c,d\n",
        "x\r",
        "\"q\"\r\n\"r\"\r",
    };
    for (const QByteArray &input : inputs) {
        SCOPED_TRACE(input.toStdString());
        const QStringList expected = readerAll(input);
        // Small pieces put the boundary inside CR LF pairs, doubled quotes, multi-byte characters
        // and the byte order mark. The largest delivers each input in a single read.
        for (const qsizetype piece : {1, 2, 3, 5, 64 * 1024}) {
            SCOPED_TRACE(piece);
            Source source {input, piece};
            // A buffer of a few bytes as well: a field then spans many refills.
            EXPECT_EQ(streamAll(source), expected);
            // A second Source is needed because the first one has already given all its bytes.
            Source small {input, piece};
            EXPECT_EQ(streamAll(small, 4), expected);
        }
    }
}

TEST(CsvStream, RefusesAValueOrARowBeyondItsCapWithoutReadingOn)
{
    const qsizetype cap = CsvStream::MaxFieldBytes;
    struct Case
    {
        const char *what;
        QByteArray csv;
        QStringList rows; // the last is the error
        // Syntax stands here for a case that expects no error, and the checks of kind and field
        // are skipped for it.
        CsvStream::Error::Kind kind;
        int field;
    };
    const QByteArray full(cap, '0');
    // Field indexes start at 0. In the row of many values each value and its comma take 1001
    // bytes, so 261 of them make 261261 bytes and the 256 KiB limit of 262144 falls inside field
    // 261. With commas alone, the field index equals the number of commas read.
    const Case cases[] = {
        {"a value at the cap passes", "h\n" + full + "\nnext\n",
            {"1:h", "2:" + QString::fromLatin1(full), "3:next"}, CsvStream::Error::Kind::Syntax,
            -1},
        {"one byte beyond", "h\nx," + full + "0\n",
            {"1:h", "error 2:値が長すぎます（64 KiB まで）"}, CsvStream::Error::Kind::FieldTooLong,
            1},
        {"quoted, on a later line of its row", "h\n\"a\nb\",\"" + full + "0\"\n",
            {"1:h", "error 3:値が長すぎます（64 KiB まで）"}, CsvStream::Error::Kind::FieldTooLong,
            1},
        {"doubled quotes count once", "\"" + QByteArray(cap, '"').replace("\"", "\"\"") + "\"\n",
            {"1:[" + QString(cap, u'"') + "]"}, CsvStream::Error::Kind::Syntax, -1},
        {"a row of many values", (QByteArray(1000, 'v') + ',').repeated(300),
            {"error 1:行が長すぎます（256 KiB まで）"}, CsvStream::Error::Kind::RowTooLong, 261},
        {"a row of commas alone", QByteArray(CsvStream::MaxRowBytes + 1, ','),
            {"error 1:行が長すぎます（256 KiB まで）"}, CsvStream::Error::Kind::RowTooLong,
            int(CsvStream::MaxRowBytes) + 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Source source {c.csv};
        CsvStream stream(source.read());
        CsvStream::Row row;
        QStringList rows;
        while (stream.next(row))
            rows << rowText(row.line, row.fields);
        if (stream.error())
            rows << QStringLiteral("error %1:%2")
                        .arg(stream.error()->line)
                        .arg(stream.error()->message);
        EXPECT_EQ(rows, c.rows);
        if (c.kind != CsvStream::Error::Kind::Syntax) {
            ASSERT_TRUE(stream.error());
            EXPECT_EQ(stream.error()->kind, c.kind);
            EXPECT_EQ(stream.error()->field, c.field);
        }
    }

    // A table of nothing but '0' is refused after about one cap of it.
    Source endless {QByteArray(8 * cap, '0')};
    CsvStream stream(endless.read());
    CsvStream::Row row;
    EXPECT_FALSE(stream.next(row));
    ASSERT_TRUE(stream.error());
    EXPECT_EQ(stream.error()->kind, CsvStream::Error::Kind::FieldTooLong);
    // The stream may overshoot the cap by at most one piece, although the source holds eight times
    // the cap. The next check puts the same bound on the row's own storage.
    EXPECT_LE(endless.given, cap + CsvStream::PieceBytes);
    EXPECT_LE(row.data.capacity(), cap + CsvStream::PieceBytes);
}

TEST(CsvStream, AFailedReadEndsTheStream)
{
    Source source {"a,b\nc", 2};
    source.failAtEnd = true;
    CsvStream stream(source.read());
    CsvStream::Row row;
    EXPECT_TRUE(stream.next(row)); // "a,b" ends at its line break
    // The reads give "a,", "b\n", "c" and then -1. The unfinished row is withheld, since nothing
    // shows that "c" was complete.
    EXPECT_FALSE(stream.next(row)); // "c" is cut off by the failure
    ASSERT_TRUE(stream.error());
    EXPECT_EQ(stream.error()->kind, CsvStream::Error::Kind::ReadFailed);
    // A further call must not resume or deliver the leftover "c".
    EXPECT_FALSE(stream.next(row));
}
