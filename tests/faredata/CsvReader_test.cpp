/*
 * Checks that CsvReader cuts a byte buffer into rows and fields, counts physical lines, and stops
 * at malformed quoting. A helper drains the reader into strings such as "1:[x]|y", so the tests
 * compare line number, quoting and content in one go. The static helpers for the byte order mark
 * and for UTF-8 validity are tested directly, without a reader.
 */
#include <gtest/gtest.h>

#include "faredata/CsvReader.h"

#include <QStringList>

namespace {

// Every row as "line:field|field|...", quoted fields in brackets.
QStringList readAll(QByteArrayView bytes, std::optional<CsvReader::Error> *error = nullptr)
{
    CsvReader reader(bytes);
    CsvReader::Row row;
    QStringList rows;
    // The field bytes are turned into QString before the next call to next(), because the same row
    // object is filled again on each pass.
    while (reader.next(row)) {
        QStringList fields;
        for (const CsvReader::Field &field : row.fields) {
            const QString text = QString::fromUtf8(field.bytes);
            fields << (field.quoted ? u'[' + text + u']' : text);
        }
        rows << QStringLiteral("%1:%2").arg(row.line).arg(fields.join(u'|'));
    }
    // next() returns false both at the end of the input and at a fault, so the error has to be
    // read after the loop to tell them apart.
    if (error)
        *error = reader.error();
    return rows;
}

} // namespace

TEST(CsvReader, SplitsRowsOneAtATime)
{
    struct Case
    {
        const char *what;
        QByteArray csv;
        QStringList rows;
    };
    const Case cases[] = {
        {"LF, CR LF and a lone CR", "a,b\r\nc\rd,e\nf", {"1:a|b", "2:c", "3:d|e", "4:f"}},
        {"empty fields and a trailing comma", ",x,\n,\n", {"1:|x|", "2:|"}},
        // Several fields with doubled quotes in one row: each view must hold
        // after the copies of the later ones have been made.
        {"doubled quotes in several fields", "\"a\"\"b\",\"c\"\"\"\"d\",\"plain\",\"\"\"\"\n",
            {"1:[a\"b]|[c\"\"d]|[plain]|[\"]"}},
        {"line breaks inside quotes keep counting lines", "\"x\r\ny\",1\n\"p\nq\rr\",2\nz\n",
            {"1:[x\r\ny]|1", "3:[p\nq\rr]|2", "6:z"}},
        {"nothing", "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<CsvReader::Error> error;
        EXPECT_EQ(readAll(c.csv, &error), c.rows);
        EXPECT_FALSE(error);
    }
}

TEST(CsvReader, StopsAtAFaultWithItsLine)
{
    struct Case
    {
        const char *what;
        QByteArray csv;
        qsizetype rowsBefore;
        qsizetype line;
        const char *messagePart;
    };
    const Case cases[] = {
        {"quote never closed names the line it opened on", "a\nb,\"c\nd\ne", 1, 2,
            "閉じていません"},
        {"text after a closing quote", "a\n\"b\"c,d\n", 1, 2, "閉じた引用符"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<CsvReader::Error> error;
        EXPECT_EQ(readAll(c.csv, &error).size(), c.rowsBefore);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->line, c.line);
        EXPECT_TRUE(error->message.contains(QString::fromUtf8(c.messagePart)));
    }
}

TEST(CsvReader, FindsTheFirstLineThatIsNotUtf8)
{
    EXPECT_EQ(CsvReader::firstBadUtf8Line("あ\nb\n"), 0);
    EXPECT_EQ(CsvReader::firstBadUtf8Line(QByteArray("a\nb\nc\xE3\x81\n")), 3);
    EXPECT_EQ(CsvReader::firstBadUtf8Line(QByteArray("\xFF")), 1);
    EXPECT_EQ(CsvReader::withoutBom("\xEF\xBB\xBF"
                                    "a"),
        QByteArrayView("a"));
    EXPECT_EQ(CsvReader::withoutBom("\xEF\xBB"
                                    "a"),
        QByteArrayView("\xEF\xBB"
                       "a"));
}
