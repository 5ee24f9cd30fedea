/*
 * Tests the reader of announcement lists on bytes held in memory, from a single line up to a whole
 * file, and then the lookup of a route's list in a folder. The line cases run through one table,
 * where each row gives raw bytes, the entry expected and whether parsing should succeed. The
 * whole-file tests look at entries, line count and error line together, since an error makes the
 * first two differ. The lookup test adds its files to a temporary folder step by step, so its
 * checks depend on their order.
 */
#include <gtest/gtest.h>

#include "platform/Cp932.h"
#include "speech/TapeFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QByteArray sjis(const QString &text)
{
    return Cp932::encode(text);
}

// One row of the parsing table. Rows for good lines leave ok at its default of true; failing rows
// give an empty entry, which is not compared.
struct LineCase
{
    const char *name;
    QByteArray line;
    TapeEntry expected;
    bool ok = true;
};

} // namespace

TEST(TapeFileTest, ReadsEachFormOfLine)
{
    // Flags run from -32768 to 32767, so 32768 and -32769 are the first values refused on either
    // side. In the trail byte row 表 and ソ both end in 0x5C, the ASCII backslash, and ソ stands
    // right before the closing quote: a reader taking that byte for an escape would run past the
    // quote. In the last row the text is just a, so b lands in the step flag and fails as a
    // number.
    const LineCase cases[] = {
        {"three items", "abc,1,2", {QStringLiteral("abc"), 1, 2}},
        {"quoted text with commas", "\"a,b,c\",0,3", {QStringLiteral("a,b,c"), 0, 3}},
        {"blanks around items", "  abc  ,  1 , -2  ", {QStringLiteral("abc"), 1, -2}},
        {"blanks kept inside quotes", "\" a \",1,1", {QStringLiteral(" a "), 1, 1}},
        {"doubled quote inside quotes", "\"say \"\"hi\"\"\",0,0",
            {QStringLiteral("say \"hi\""), 0, 0}},
        {"signs", "x,+1,-0", {QStringLiteral("x"), 1, 0}},
        {"text only", "abc", {QStringLiteral("abc"), 0, 0}},
        {"text and step flag", "abc,1", {QStringLiteral("abc"), 1, 0}},
        {"empty flags", "abc,,", {QStringLiteral("abc"), 0, 0}},
        {"items past the third ignored", "abc,1,2,zzz,9", {QStringLiteral("abc"), 1, 2}},
        {"blank line", "", {QString(), 0, 0}},
        {"edges of the range", "x,-32768,32767", {QStringLiteral("x"), -32768, 32767}},
        {"many leading zeros", "x,0000000000000000001,0", {QStringLiteral("x"), 1, 0}},
        {"Shift-JIS text", sjis(QStringLiteral("次は市役所前です,1,2")),
            {QStringLiteral("次は市役所前です"), 1, 2}},
        {"Shift-JIS trail byte 0x5C", sjis(QStringLiteral("\"表示、ソ\",0,1")),
            {QStringLiteral("表示、ソ"), 0, 1}},
        {"step flag above the range", "x,32768,0", {}, false},
        {"sound flag below the range", "x,0,-32769", {}, false},
        {"a flag with endless digits", "x,99999999999999999999999,0", {}, false},
        {"a flag that is not a number", "x,one,0", {}, false},
        {"a sign without digits", "x,-,0", {}, false},
        {"unclosed quote", "\"abc,1,2", {}, false},
        {"comma in an unquoted text pushes text into a flag", "a,b,1,2", {}, false},
    };
    for (const LineCase &c : cases) {
        TapeEntry entry;
        QString error;
        const bool ok = TapeFile::parseLine(c.line, false, entry, error);
        EXPECT_EQ(ok, c.ok) << c.name << ": " << error.toStdString();
        // A wrong outcome is already reported above, and a failed parse promises nothing about the
        // entry.
        if (c.ok && ok) {
            EXPECT_EQ(entry, c.expected) << c.name << ": " << entry.Text.toStdString();
        }
        if (!c.ok) {
            EXPECT_FALSE(error.isEmpty()) << c.name;
        }
    }
}

TEST(TapeFileTest, EveryLineIsOneEntryWhateverItsEnding)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        // Expected for the line count and the number of entries alike. A last line without an end
        // still counts, an end at the last byte starts no further line, and CR LF is one end: two
        // pairs give 2 lines, not 4.
        qsizetype lines;
    } cases[] = {
        {"empty file", "", 0},
        {"one line without an end", "a,0,0", 1},
        {"one line with its end", "a,0,0\n", 1},
        {"CR LF", "a,0,0\r\nb,0,0\r\n", 2},
        {"lone CR", "a\rb\r", 2},
        {"blank lines in the middle and the end", "a\n\nb\n\n", 4},
        {"only line ends", "\r\n\r\n", 2},
    };
    for (const Case &c : cases) {
        const TapeFile::Result r = TapeFile::read(c.bytes);
        EXPECT_TRUE(r.ok()) << c.name;
        EXPECT_EQ(r.lineCount, c.lines) << c.name;
        EXPECT_EQ(r.entries.size(), c.lines) << c.name;
        EXPECT_EQ(TapeFile::countLines(c.bytes), c.lines) << c.name;
    }
}

TEST(TapeFileTest, AnErrorNamesItsLineAndKeepsTheEntriesBeforeIt)
{
    const TapeFile::Result r = TapeFile::read("one,1,1\r\ntwo,70000,0\r\nthree,0,0\r\n");
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.errorLine, 2);
    EXPECT_EQ(r.lineCount, 3);
    ASSERT_EQ(r.entries.size(), 1);
    EXPECT_EQ(r.entries[0].Text, QStringLiteral("one"));
}

TEST(TapeFileTest, RefusesAFileLargerThanOneMebibyte)
{
    // With no line end in it, the content is one text-only line, which is valid at exactly the
    // limit; size alone decides here.
    const QByteArray big(TapeFile::MaxFileBytes + 1, 'a');
    const TapeFile::Result r = TapeFile::read(big);
    EXPECT_FALSE(r.ok());
    // Lines count from 1, so 0 says that the failure belongs to the file as a whole.
    EXPECT_EQ(r.errorLine, 0);
    EXPECT_EQ(r.lineCount, 0);
    EXPECT_TRUE(TapeFile::read(QByteArray(TapeFile::MaxFileBytes, 'a')).ok());
}

TEST(TapeFileTest, AByteOrderMarkReadsTheFileAsUtf8)
{
    const TapeFile::Result r
        = TapeFile::read(QByteArray("\xEF\xBB\xBF") + QStringLiteral("終点です,0,1").toUtf8());
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.entries.size(), 1);
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(r.entries[0], (TapeEntry {QStringLiteral("終点です"), 0, 1}));
}

TEST(TapeFileTest, FindsTheExactNameFirstThenOneThatDiffersInCase)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + QLatin1Char('/');
    EXPECT_EQ(TapeFile::findFile(folder, QStringLiteral("1")), QString());

    const auto touch = [&](const QString &name) {
        QFile f(folder + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    touch(QStringLiteral("1Tp.CSV"));
    // The path comes back with the name as it is spelled on disk, not as it was asked for.
    EXPECT_EQ(TapeFile::findFile(folder, QStringLiteral("1")), folder + QStringLiteral("1Tp.CSV"));
    // 11tp.csv is another route, not a match for route 1.
    touch(QStringLiteral("11tp.csv"));
    EXPECT_EQ(TapeFile::findFile(folder, QStringLiteral("1")), folder + QStringLiteral("1Tp.CSV"));
    // Both spellings now stand side by side, which needs a file system that tells case apart.
    touch(QStringLiteral("1tp.csv"));
    EXPECT_EQ(TapeFile::findFile(folder, QStringLiteral("1")), folder + QStringLiteral("1tp.csv"));
    // A folder of that name is not a file.
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("2tp.csv")));
    EXPECT_EQ(TapeFile::findFile(folder, QStringLiteral("2")), QString());
}
