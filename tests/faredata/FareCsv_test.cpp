/*
 * Checks the conversion between CSV text and fare records in both directions. Import takes UTF-8
 * or Shift-JIS bytes, may skip a header, and returns either records or an error with a line
 * number. Export takes the bytes of an HY3 file, built here with le16 and record, and returns
 * UTF-8 CSV or an error with a byte offset. A round trip through FareFile::write joins the two.
 * The header tests matter most when the import changes, because a stop mistaken for a header would
 * vanish without an error.
 */
#include <gtest/gtest.h>

#include "Hy3Bytes.h"

#include "faredata/FareCsv.h"
#include "platform/Cp932.h"

#include <QStringList>

namespace {

using Hy3Bytes::le16;
using Hy3Bytes::record;

// Joins n zeros with commas between them and none at either end, so callers add the separator
// before and after.
QString zeros(int n)
{
    QStringList fields;
    for (int i = 0; i < n; ++i)
        fields << QStringLiteral("0");
    return fields.join(QLatin1Char(','));
}

struct ExpectedStop
{
    QString name;
    qint16 ticketNo;
    std::vector<qint16> firstFares; // the rest must be 0
};

} // namespace

TEST(FareCsvImport, ReadsRowsInEveryAcceptedShape)
{
    struct Case
    {
        const char *what;
        QByteArray csv;
        std::vector<ExpectedStop> stops;
    };
    // Fares left out at the end of a row and blank fare cells both become 0. The row ",1,, 200
    // ,\t-5\t," has an empty name, ticket 1 and the fares 0, 200, -5 and 0. It is kept because it
    // holds values, whereas a row of commas alone is skipped.
    const Case cases[] = {
        {"plain rows, missing fares are 0", "緑橋,1,180\n青坂,2,200,180\n",
            {{QStringLiteral("緑橋"), 1, {180}}, {QStringLiteral("青坂"), 2, {200, 180}}}},
        {"BOM, CRLF and no final line end",
            "\xEF\xBB\xBF"
            "A,1,180\r\nB,2,-1",
            {{QStringLiteral("A"), 1, {180}}, {QStringLiteral("B"), 2, {-1}}}},
        {"header skipped", "停留所名,整理券番号,1,2\nA,1,180,0\n",
            {{QStringLiteral("A"), 1, {180}}}},
        {"header without a second field", "停留所\nA,1\n", {{QStringLiteral("A"), 1, {}}}},
        {"numeric first line is data", "A,1,180\n", {{QStringLiteral("A"), 1, {180}}}},
        {"blank lines and comma-only lines skipped", "\n\nA,1,180\n,,,\n\r\nB,2\n\n",
            {{QStringLiteral("A"), 1, {180}}, {QStringLiteral("B"), 2, {}}}},
        {"quoted comma, doubled quote and line break",
            "\"東,西\",1,180\n\"say \"\"hi\"\"\",2\n\"上\r\n下\",3,190\n",
            {{QStringLiteral("東,西"), 1, {180}}, {QStringLiteral("say \"hi\""), 2, {}},
                {QStringLiteral("上\r\n下"), 3, {190}}}},
        {"empty name, blank fare cells, blanks around numbers", ",1,, 200 ,\t-5\t,\n",
            {{QString(), 1, {0, 200, -5, 0}}}},
        {"quoted numbers and quoted empty name", "\"\",\"2\",\"180\"\n", {{QString(), 2, {180}}}},
        {"limits", "A,-32768,32767,-32768\n", {{QStringLiteral("A"), -32768, {32767, -32768}}}},
        {"nothing at all", "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const FareCsv::ImportResult result = FareCsv::importCsv(c.csv);
        // The assertions on ok and on the size end the test before the loop below could index
        // records that don't exist.
        ASSERT_TRUE(result.ok) << result.error.line << ": " << result.error.message.toStdString();
        ASSERT_EQ(result.records.size(), c.stops.size());
        for (size_t i = 0; i < c.stops.size(); ++i) {
            const FareRecord &got = result.records[i];
            EXPECT_EQ(got.name, c.stops[i].name);
            EXPECT_EQ(got.ticketNo, c.stops[i].ticketNo);
            // Starts at all zeros and takes the listed fares at the front, so the comparison also
            // proves that the remaining fares are 0. A case may list at most 150 fares, or the
            // copy would run past the array.
            std::array<qint16, 150> expected {};
            std::copy(c.stops[i].firstFares.begin(), c.stops[i].firstFares.end(), expected.begin());
            EXPECT_EQ(got.fares, expected);
        }
    }
}

TEST(FareCsvImport, AcceptsExactly150FaresAnd301Stops)
{
    // The 149 zeros and the final 620 make 150 fares, so 620 must land in the last slot, index
    // 149.
    const QByteArray full = "A,1," + zeros(149).toUtf8() + ",620\n";
    const FareCsv::ImportResult wide = FareCsv::importCsv(full);
    ASSERT_TRUE(wide.ok);
    EXPECT_EQ(wide.records[0].fares[149], 620);

    QByteArray many;
    for (int i = 1; i <= 301; ++i)
        many += "S" + QByteArray::number(i) + "," + QByteArray::number(i) + "\n";
    const FareCsv::ImportResult tall = FareCsv::importCsv(many);
    ASSERT_TRUE(tall.ok);
    EXPECT_EQ(tall.records.size(), 301u);
}

TEST(FareCsvImport, ErrorsNameTheLine)
{
    QByteArray tooMany;
    for (int i = 1; i <= 302; ++i)
        tooMany += "S,1\n";
    struct Case
    {
        const char *what;
        QByteArray csv;
        qsizetype line;
        const char *messagePart;
    };
    const Case cases[] = {
        {"151 fares", "A,1,180\nB,2," + zeros(150).toUtf8() + ",1\n", 2, "150"},
        {"fare not an integer", "A,1,180\nB,2,18a\n", 2, "18a"},
        {"fare with a decimal point", "A,1,1.5\n", 1, "1.5"},
        {"decimal ticket number on the first line is no header", "A,1.5,180\n", 1, "1.5"},
        {"fare above 16 bits", "A,1,32768\n", 1, "32768"},
        {"fare below 16 bits", "A,1,-32769\n", 1, "-32769"},
        {"huge number", "A,1,99999999999999999999999\n", 1, "99999999999999999999999"},
        {"full-width digits", "A,1,１８０\n", 1, "１８０"},
        {"ticket number not a number", "A,1\nB,x\n", 2, "整理券番号"},
        {"ticket number missing", "A,1\nB\n", 2, "整理券番号"},
        {"name Shift-JIS cannot hold", "A,1\nB,2\nバス😀,3\n", 3, "Shift-JIS"},
        {"302 stops", tooMany, 302, "301"},
        {"line counted through a quoted line break", "\"A\nB\nC\",1\nD,2,x\n", 4, "x"},
        {"unterminated quote names its opening line", "A,1\n\"B,2\nC,3\n", 2, "引用符"},
        {"text after a closing quote", "\"A\"x,1\n", 1, "引用符"},
        {"invalid UTF-8", QByteArray("A,1\nB\xFF,2\n"), 2, "UTF-8"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const FareCsv::ImportResult result = FareCsv::importCsv(c.csv);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error.line, c.line);
        EXPECT_TRUE(result.error.message.contains(QString::fromUtf8(c.messagePart)))
            << result.error.message.toStdString();
    }
}

TEST(FareCsvImport, MessagesQuoteAnExcerptOfALongValue)
{
    struct Case
    {
        const char *what;
        QByteArray csv;
        QString excerpt;
    };
    // An excerpt keeps 60 characters and adds an ellipsis. For the emoji name that means 60 whole
    // code points, which take 120 UTF-16 units, so the cut must not fall inside a surrogate pair.
    const Case cases[] = {
        {"a fare of 70 000 letters", "A,1," + QByteArray(70000, 'x') + "\n",
            u'"' + QString(60, u'x') + QStringLiteral("…\"")},
        {"a fare of 70 000 digits", "A,1," + QByteArray(70000, '9') + "\n",
            QString(60, u'9') + QStringLiteral("…")},
        {"a long name Shift-JIS cannot hold",
            QByteArray("\xF0\x9F\x98\x80").repeated(20000) + ",1\n",
            QString::fromUtf8(QByteArray("\xF0\x9F\x98\x80").repeated(60)) + QStringLiteral("…")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const FareCsv::ImportResult result = FareCsv::importCsv(c.csv);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.error.message.endsWith(c.excerpt))
            << result.error.message.left(200).toStdString();
        // QString::size() counts UTF-16 units, so the emoji excerpt alone uses 120 of the 200.
        EXPECT_LT(result.error.message.size(), 200);
    }
}

TEST(FareCsvExport, WritesOneLineOf152FieldsPerStop)
{
    // The file starts with its record count as a 16-bit number, followed by the records. The bytes
    // 82 A0 are the Shift-JIS form of あ, which export has to turn into UTF-8.
    const QByteArray hy3 = le16(3) + record("\x82\xA0", 1, {180, 0, -1}) // あ
        + record("a,\"b\"", 2, {200}) + record("", 3, {});
    // Bytes after the counted records must not affect the result.
    const FareCsv::ExportResult result = FareCsv::exportCsv(hy3 + "ignored");
    ASSERT_TRUE(result.ok) << result.error.message.toStdString();
    // Each line has a name, a ticket number and 150 fares. The first stop gives three fares, so
    // 147 zeros complete it, while the second needs 149 and the third 150.
    const QString expected = QStringLiteral("あ,1,180,0,-1,") + zeros(147) + u'\n'
        + QStringLiteral("\"a,\"\"b\"\"\",2,200,") + zeros(149) + u'\n' + QStringLiteral(",3,")
        + zeros(150) + u'\n';
    EXPECT_EQ(QString::fromUtf8(result.csv), expected);
    EXPECT_TRUE(FareCsv::exportCsv(le16(0)).ok);
    EXPECT_TRUE(FareCsv::exportCsv(le16(0)).csv.isEmpty());
}

TEST(FareCsvExport, QuotesOnlyWhatNeedsIt)
{
    // A space alone calls for no quotes. The comma, the quote, CR and LF each do, and a quote
    // inside the value is doubled as well.
    EXPECT_EQ(FareCsv::quoteField(QStringLiteral("緑 橋")), QStringLiteral("緑 橋"));
    EXPECT_EQ(FareCsv::quoteField(QStringLiteral("a,b")), QStringLiteral("\"a,b\""));
    EXPECT_EQ(FareCsv::quoteField(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
    EXPECT_EQ(FareCsv::quoteField(QStringLiteral("a\rb")), QStringLiteral("\"a\rb\""));
    EXPECT_EQ(FareCsv::quoteField(QStringLiteral("a\nb")), QStringLiteral("\"a\nb\""));
}

TEST(FareCsvExport, RefusesDamagedFilesWithTheirOffset)
{
    const QByteArray two = le16(2) + record("AB", 1, {180}) + record("C", 2, {190});
    struct Case
    {
        const char *what;
        QByteArray bytes;
        qsizetype offset;
    };
    // A record that is cut short is reported at its own start, and a name that can't be decoded at
    // the first byte of the name. A record takes 304 bytes plus its name, so after the 2-byte
    // count and "AB" the second record starts at 2 + 304 + 2 = 308. An impossible count is
    // reported at offset 0.
    const Case cases[] = {
        {"empty file", QByteArray(), 0},
        {"one byte", QByteArray(1, '\x01'), 0},
        {"count 302", le16(302) + record("A", 1, {}), 0},
        {"negative count", le16(-1), 0},
        {"cut in the second record", two.left(two.size() - 1), 2 + 304 + 2},
        {"cut in the first name", two.left(3), 2},
        {"name that is not Shift-JIS", le16(1) + record("A\xFF", 1, {}), 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const FareCsv::ExportResult result = FareCsv::exportCsv(c.bytes);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error.offset, c.offset);
        // Export errors are located by offset, and line stays 0 because the input is binary.
        EXPECT_EQ(result.error.line, 0);
        EXPECT_FALSE(result.error.message.isEmpty());
    }
    const QByteArray second = le16(2) + record("AB", 1, {}) + record("\x82", 2, {});
    // The second record starts at 308 and two bytes precede its name, so the bad name is at 310.
    EXPECT_EQ(FareCsv::exportCsv(second).error.offset, 2 + 306 + 2);
}

TEST(FareCsv, ExportThenImportGivesTheSameRecords)
{
    // Covers what could get lost on the way: a comma, a doubled quote, an empty name, and a CR LF
    // inside a name. The records are compared and not the CSV text, since export writes out all
    // 150 fares that the input may leave off.
    const QByteArray csv = "\"東,西\",1,180\n\"a\"\"b\",2,200,-1\n,3\n\"x\r\ny\",4,32767\n";
    const FareCsv::ImportResult first = FareCsv::importCsv(csv);
    ASSERT_TRUE(first.ok);
    const FareFile::WriteResult hy3 = FareFile::write(first.records);
    ASSERT_TRUE(hy3.ok());
    const FareCsv::ExportResult exported = FareCsv::exportCsv(hy3.bytes);
    ASSERT_TRUE(exported.ok);
    const FareCsv::ImportResult second = FareCsv::importCsv(exported.csv);
    ASSERT_TRUE(second.ok);
    ASSERT_EQ(second.records.size(), first.records.size());
    for (size_t i = 0; i < first.records.size(); ++i) {
        EXPECT_EQ(second.records[i].name, first.records[i].name);
        EXPECT_EQ(second.records[i].ticketNo, first.records[i].ticketNo);
        EXPECT_EQ(second.records[i].fares, first.records[i].fares);
    }
}

TEST(FareCsvImport, ReadsShiftJisWhenTheFileIsNotUtf8)
{
    const QString text
        = QStringLiteral("停留所名,整理券番号,運賃1\r\n緑橋,1,180\r\nｶﾀｶﾅ前,2,200\r\n");
    const QByteArray sjis = Cp932::encode(text);
    // If these bytes happened to be valid UTF-8, the import would have no reason to try Shift-JIS
    // and the test would prove nothing.
    ASSERT_FALSE(QByteArrayView(sjis).isValidUtf8());
    const FareCsv::ImportResult read = FareCsv::importCsv(sjis);
    ASSERT_TRUE(read.ok) << read.error.message.toStdString();
    EXPECT_EQ(read.encoding, FareCsv::Encoding::Cp932);
    ASSERT_EQ(read.records.size(), 2u);
    EXPECT_EQ(read.records[0].name, QStringLiteral("緑橋"));
    EXPECT_EQ(read.records[1].name, QStringLiteral("ｶﾀｶﾅ前"));
    EXPECT_EQ(read.records[1].fares[0], 200);
    EXPECT_EQ(FareCsv::encodingName(read.encoding), QStringLiteral("Shift-JIS (CP932)"));

    // The same text in UTF-8 must be reported as UTF-8, so the choice of encoding follows from the
    // bytes and not from the content.
    const FareCsv::ImportResult utf8 = FareCsv::importCsv(text.toUtf8());
    ASSERT_TRUE(utf8.ok);
    EXPECT_EQ(utf8.encoding, FareCsv::Encoding::Utf8);
    EXPECT_EQ(utf8.records[0].name, QStringLiteral("緑橋"));

    // An error in a Shift-JIS file names its line as in any other.
    const FareCsv::ImportResult wrong = FareCsv::importCsv(sjis + Cp932::encode(u"青坂,3,x\n"));
    EXPECT_FALSE(wrong.ok);
    EXPECT_EQ(wrong.error.line, 4);
}

TEST(FareCsvImport, BytesNeitherUtf8NorShiftJisAreRefused)
{
    struct Case
    {
        const char *what;
        QByteArray csv;
        qsizetype line;
    };
    // In the second case, 0x82 opens a two-byte character whose second byte is absent, so the
    // input is broken in both encodings. In each case the message must speak of UTF-8 and the line
    // is the one with the bad bytes.
    const Case cases[] = {
        {"a byte no encoding has", QByteArray("A,1\nB\xFF,2\n"), 2},
        {"a Shift-JIS lead byte at the end", QByteArray("A,1\nB,2\x82"), 2},
        // Most lines are UTF-8: a damaged UTF-8 file, not a Shift-JIS one,
        // though its bytes would pass as Shift-JIS.
        {"UTF-8 with one damaged line",
            QStringLiteral("アイ,1\nバス,2\n").toUtf8() + QByteArray("\x8a\xe4,3\n"), 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const FareCsv::ImportResult read = FareCsv::importCsv(c.csv);
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(read.error.line, c.line);
        EXPECT_TRUE(read.error.message.contains(QStringLiteral("UTF-8")))
            << read.error.message.toStdString();
    }
}

TEST(FareCsvImport, AFirstLineWithANumberIsAStopNotAHeader)
{
    struct Case
    {
        const char *what;
        QByteArray csv;
        bool ok;
        qsizetype stops; // when ok
        qsizetype line; // when not
        const char *messagePart;
    };
    // The first line passes as a header when its cells hold no number, or when the fare columns
    // are headed 1, 2, 3 in their own places. With "2,1" the numbers are out of place, so the line
    // is read as a stop and fails on its ticket number. Full-width digits and decimals count as
    // numbers for this choice, although neither is accepted as a fare. A number in the name cell
    // makes the line a stop too.
    const Case cases[] = {
        {"text only", "停留所名,整理券番号,運賃1\nA,1,180\n", true, 1, 0, ""},
        {"fare columns headed by their ticket numbers", "停留所名,整理券番号,1,2,3\nA,1,180\n",
            true, 1, 0, ""},
        {"a first stop without its ticket number", "木霊台,,180\nB,2,200\n", false, 0, 1,
            "整理券番号がありません"},
        {"a blank ticket number", "木霊台, ,180\n", false, 0, 1, "整理券番号がありません"},
        {"a ticket number in text", "A,一,180\n", false, 0, 1, "一"},
        {"headings numbered but not in their columns", "停留所名,整理券番号,2,1\nA,1\n", false, 0,
            1, "整理券番号"},
        {"numbers make it a stop, whatever its name", "停留所名,1,2\nA,2\n", true, 2, 0, ""},
        {"full-width digits", "A,x,１８０\n", false, 0, 1, "x"},
        {"a decimal fare", "A,x,1.5\n", false, 0, 1, "x"},
        {"a name that is a number", "12,x\n", false, 0, 1, "x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const FareCsv::ImportResult read = FareCsv::importCsv(c.csv);
        ASSERT_EQ(read.ok, c.ok) << read.error.message.toStdString();
        if (c.ok) {
            EXPECT_EQ(qsizetype(read.records.size()), c.stops);
            // The expected line and message belong to refused input, so an accepted case ends
            // here.
            continue;
        }
        EXPECT_EQ(read.error.line, c.line);
        EXPECT_TRUE(read.error.message.contains(QString::fromUtf8(c.messagePart)))
            << read.error.message.toStdString();
    }
}
