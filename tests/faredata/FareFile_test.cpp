/*
 * Checks how FareFile turns fare data into bytes and back. The helpers build the expected bytes
 * independently of FareFile's own writer: a 16-bit record count, then for each record a name
 * length, the name in CP932, a ticket number and 150 fares. A record therefore takes 304 bytes
 * plus its name. The read tests feed such bytes, whole, cut short or with odd counts, to the
 * reader; the write tests compare the writer's output with them and read it back. The last test
 * goes through real paths on disk.
 */
#include <gtest/gtest.h>

#include "Hy3Bytes.h"

#include "faredata/FareFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <vector>

namespace {

using Hy3Bytes::le16;

// A record described field by field; the name is given as its CP932 bytes
// so that the test says exactly what is on disk.
struct RecordLayout
{
    QByteArray nameBytes;
    qint16 ticketNo = 0;
    std::vector<std::pair<int, qint16>> fares; // (ticket number 1..150, fare); the rest are 0
    // Any value from 0 up replaces the length field, so a forced length of 0 is possible too; a
    // negative value means the real size.
    int nameLengthOverride = -1; // writes this length instead of the real one
};

QByteArray recordBytes(const RecordLayout &layout)
{
    QByteArray out = le16(
        layout.nameLengthOverride >= 0 ? layout.nameLengthOverride : int(layout.nameBytes.size()));
    // The name bytes go out whole even when the length is overridden, so only the length field
    // lies about them.
    out += layout.nameBytes;
    out += le16(layout.ticketNo);
    std::array<qint16, 150> fares {};
    // Ticket numbers start at 1 and array slots at 0: {2, 250} lands in fares[1]. A number outside
    // 1 to 150 would write outside the array.
    for (const auto &[k, fare] : layout.fares)
        fares[size_t(k - 1)] = fare;
    for (qint16 fare : fares)
        out += le16(fare);
    return out;
}

QByteArray fileBytes(
    int count, const std::vector<RecordLayout> &records, const QByteArray &tail = {})
{
    // The count is written as given, not taken from records, so a test can claim more or fewer
    // records than follow.
    QByteArray out = le16(count);
    for (const RecordLayout &layout : records)
        out += recordBytes(layout);
    return out + tail;
}

// Each stop gets values that depend on its number, at both ends of the fare table, so a reader
// that slips by a few bytes shows up. Stop 3 is named S3, with ticket number 3, first fare 103 and
// last fare -3.
std::vector<RecordLayout> numberedStops(int n)
{
    std::vector<RecordLayout> layouts;
    for (int i = 1; i <= n; ++i)
        layouts.push_back(
            {"S" + QByteArray::number(i), qint16(i), {{1, qint16(100 + i)}, {150, qint16(-i)}}});
    return layouts;
}

} // namespace

TEST(FareFileRead, ReadsCountedRecordsForEveryCount)
{
    // The reader takes whatever count the file has; refusing 302 is the caller's job.
    for (const int count : {0, 3, 301, 302}) {
        SCOPED_TRACE(count);
        const FareFile::ReadResult result = FareFile::read(fileBytes(count, numberedStops(count)));
        EXPECT_TRUE(result.hasCount);
        EXPECT_EQ(result.count, count);
        EXPECT_FALSE(result.truncated);
        // Stops the test on a wrong size, because back() on an empty vector is undefined.
        ASSERT_EQ(result.records.size(), size_t(count));
        if (count > 0) {
            const FareRecord &last = result.records.back();
            EXPECT_EQ(last.name, QStringLiteral("S%1").arg(count));
            EXPECT_EQ(last.ticketNo, count);
            EXPECT_EQ(last.fares[0], 100 + count);
            EXPECT_EQ(last.fares[1], 0);
            EXPECT_EQ(last.fares[149], -count);
        }
    }
}

TEST(FareFileRead, NameLengthCountsBytesAndEmptyNamesAreEmpty)
{
    // "あい" is four CP932 bytes; a reader counting characters would misplace the next record.
    const QByteArray bytes = fileBytes(3,
        {{"\x82\xA0\x82\xA2", 7, {{2, 250}}}, {"", 8, {{1, 180}}},
            {"\x96\xD8\x83\x6F\x83\x58", 9, {{3, 320}}}});
    const FareFile::ReadResult result = FareFile::read(bytes);
    ASSERT_EQ(result.records.size(), 3u);
    EXPECT_EQ(result.records[0].name, QStringLiteral("あい"));
    EXPECT_EQ(result.records[0].ticketNo, 7);
    EXPECT_EQ(result.records[0].fares[1], 250);
    EXPECT_TRUE(result.records[1].name.isEmpty());
    EXPECT_EQ(result.records[1].fares[0], 180);
    EXPECT_EQ(result.records[2].name, QStringLiteral("木バス"));
    EXPECT_EQ(result.records[2].fares[2], 320);
    // The three names take 4, 0 and 6 bytes, so the end is at 2 + 308 + 304 + 310 = 924.
    EXPECT_EQ(result.endOffset, bytes.size());
}

TEST(FareFileRead, BytesAfterTheLastRecordAreIgnored)
{
    const QByteArray bytes = fileBytes(1, {{"A", 1, {}}}, QByteArray("trailing junk\xFF", 14));
    const FareFile::ReadResult result = FareFile::read(bytes);
    ASSERT_EQ(result.records.size(), 1u);
    EXPECT_FALSE(result.truncated);
    // The end offset is 307, just after the one-byte name's record, and does not include the 14
    // bytes of tail.
    EXPECT_EQ(result.endOffset, 2 + 304 + 1);
}

TEST(FareFileRead, NameLengthAbove32767IsUnsigned)
{
    // 40000 would be -25536 in a signed 16-bit field, so a signed reading of the length could not
    // give this name back.
    const QByteArray longName(40000, 'N');
    const FareFile::ReadResult result = FareFile::read(fileBytes(1, {{longName, 5, {{1, 190}}}}));
    ASSERT_EQ(result.records.size(), 1u);
    EXPECT_EQ(result.records[0].name.size(), 40000);
    EXPECT_EQ(result.records[0].ticketNo, 5);
    EXPECT_EQ(result.records[0].fares[0], 190);
}

TEST(FareFileRead, EveryCutKeepsTheCompleteRecordsAndStopsAtTheEnd)
{
    const QByteArray whole
        = fileBytes(3, {{"\x82\xA0", 1, {{1, 180}}}, {"BB", 2, {}}, {"C", 3, {}}});
    // The count and a record with a two-byte name end at 308; the second record, also with a
    // two-byte name, ends at 614.
    const qsizetype firstEnd = 2 + 304 + 2;
    const qsizetype secondEnd = firstEnd + 304 + 2;
    // The whole file is left out, since it is the one length that is not truncated.
    for (qsizetype cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        // A copy of exactly cut bytes, so that the sanitizer sees any read past it.
        const QByteArray bytes = whole.left(cut);
        const FareFile::ReadResult result = FareFile::read(bytes);
        EXPECT_EQ(result.hasCount, cut >= 2);
        // A record counts only once its last byte is there: a cut at 307 gives none, a cut at 308
        // gives one.
        const size_t complete = cut >= secondEnd ? 2 : cut >= firstEnd ? 1 : 0;
        EXPECT_EQ(result.records.size(), complete);
        // With fewer than two bytes there is no count to fall short of, so the result reports
        // hasCount false rather than truncated.
        EXPECT_EQ(result.truncated, cut >= 2);
        EXPECT_EQ(result.endOffset,
            complete == 2       ? secondEnd
                : complete == 1 ? firstEnd
                                : (cut >= 2 ? 2 : 0));
    }
}

TEST(FareFileRead, UntrustedCountsReadOnlyWhatIsThere)
{
    // A name length that runs past the end, a huge count and a negative one.
    const FareFile::ReadResult pastEnd = FareFile::read(fileBytes(1, {{"AB", 1, {}, 65535}}));
    EXPECT_TRUE(pastEnd.truncated);
    EXPECT_TRUE(pastEnd.records.empty());

    const FareFile::ReadResult huge = FareFile::read(fileBytes(32767, {{"A", 1, {}}}));
    EXPECT_EQ(huge.count, 32767);
    EXPECT_EQ(huge.records.size(), 1u);
    EXPECT_TRUE(huge.truncated);

    const FareFile::ReadResult negative = FareFile::read(fileBytes(-1, {{"A", 1, {}}}));
    // The count is signed, unlike the name length. A negative one yields no records and is not
    // truncation, even though a record's bytes follow.
    EXPECT_EQ(negative.count, -1);
    EXPECT_TRUE(negative.records.empty());
    EXPECT_FALSE(negative.truncated);
}

TEST(FareFileWrite, WritesTheLayoutByteForByte)
{
    std::vector<FareRecord> records(3);
    records[0].name = QStringLiteral("あい");
    records[0].ticketNo = 7;
    records[0].fares[1] = 250;
    records[1].ticketNo = -2; // an empty name
    records[1].fares[0] = -1;
    records[2].name = QStringLiteral("木バス");
    records[2].ticketNo = 9;
    records[2].fares[149] = 32767;

    const FareFile::WriteResult written = FareFile::write(records);
    ASSERT_TRUE(written.ok()) << written.error.toStdString();
    // Comparing with hand-built bytes comes before the round trip, which alone would miss a
    // mistake shared by reader and writer.
    EXPECT_EQ(written.bytes,
        fileBytes(3,
            {{"\x82\xA0\x82\xA2", 7, {{2, 250}}}, {"", -2, {{1, -1}}},
                {"\x96\xD8\x83\x6F\x83\x58", 9, {{150, 32767}}}}));

    const FareFile::ReadResult back = FareFile::read(written.bytes);
    ASSERT_EQ(back.records.size(), 3u);
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(back.records[i].name, records[i].name);
        EXPECT_EQ(back.records[i].ticketNo, records[i].ticketNo);
        EXPECT_EQ(back.records[i].fares, records[i].fares);
    }
    // No records still make a file: the two bytes of a zero count.
    EXPECT_EQ(FareFile::write({}).bytes, le16(0));
}

TEST(FareFileWrite, RefusesNamesTheFormatCannotHold)
{
    struct Case
    {
        QString name;
        const char *messagePart;
    };
    // The limit is on encoded bytes, not characters: 32768 two-byte characters would fit as a
    // character count but need 65536 bytes.
    const Case cases[] = {
        {QStringLiteral("バス😀"), "Shift-JIS"}, {QString(65536, QLatin1Char('A')), "65535"},
        {QString(32768, QChar(0x3042)), "65535"}, // 65536 bytes as CP932
    };
    for (const Case &c : cases) {
        // The bad name sits in the second record, so failedRecord must be its index, 1, and the
        // valid first record must not leave partial output behind.
        std::vector<FareRecord> records(2);
        records[1].name = c.name;
        const FareFile::WriteResult written = FareFile::write(records);
        EXPECT_FALSE(written.ok());
        EXPECT_EQ(written.failedRecord, 1);
        EXPECT_TRUE(written.error.contains(QLatin1String(c.messagePart)))
            << written.error.toStdString();
        EXPECT_TRUE(written.bytes.isEmpty());
    }
    std::vector<FareRecord> longest(1);
    // The longest name a 16-bit length can hold is still accepted.
    longest[0].name = QString(65535, QLatin1Char('A'));
    EXPECT_TRUE(FareFile::write(longest).ok());
}

TEST(FareFileRead, ReadFileReportsUnreadableFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_FALSE(FareFile::readFile(dir.filePath(QStringLiteral("missing.hy3"))).ok());
    // A directory exists but is no fare file, so it must fail as the missing path does.
    EXPECT_FALSE(FareFile::readFile(dir.path()).ok());

    const QString path = dir.filePath(QStringLiteral("1.hy3"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(fileBytes(2, numberedStops(2)));
    // Closing flushes the buffered bytes, so that readFile finds the complete file.
    file.close();
    const FareFile::FileResult loaded = FareFile::readFile(path);
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(loaded.data.records.size(), 2u);

    // A FIFO is refused at once instead of blocking the open for ever.
    const QString fifo = dir.filePath(QStringLiteral("2.hy3"));
    // Mode 0600 lets the owner read it, so the refusal comes from the kind of file and not from
    // its permissions.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(FareFile::readFile(fifo).ok());
}
