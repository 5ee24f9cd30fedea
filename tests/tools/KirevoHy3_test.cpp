/*
 * Runs the kirevo-hy3 command-line tool against small files and checks its exit code, both output
 * streams and the bytes it writes. Import turns CSV lines of stop name, ticket number and fares
 * into a binary file that opens with a two-byte stop count followed by one record per stop, and
 * export prints such a file as CSV. Expected binaries are put together with le16 and record, so a
 * layout change shows up as a byte difference. Exit code 1 stands for input or output that cannot
 * be used, 2 for a wrong command line. Failure cases also check that an output file already there
 * keeps its content.
 */
#include <gtest/gtest.h>

#include "Hy3Bytes.h"
#include "ToolFixture.h"

#include <QFile>
#include <QStringList>

namespace {

using Hy3Bytes::le16;
using Hy3Bytes::record;

class KirevoHy3Test : public ToolFixture
{
protected:
    KirevoHy3Test()
        : ToolFixture(QStringLiteral("kirevo-hy3"))
    { }
};

} // namespace

TEST_F(KirevoHy3Test, ImportWritesTheExpectedBytes)
{
    // The byte order mark and the heading line must both vanish: two stops are expected from three
    // lines. The quoted name holds a comma that must not split the field, and the rows differ in
    // length because stops have different numbers of fares.
    writeFile(QStringLiteral("route.csv"),
        "\xEF\xBB\xBF停留所名,整理券番号,1,2\r\n"
        "あい,1,180\r\n"
        "\"A,B\",2,200,180\r\n");
    const ToolRun result
        = run({QStringLiteral("import"), QStringLiteral("route.csv"), QStringLiteral("out.hy3")});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(result.err.isEmpty());
    // Names are stored as Shift-JIS although the CSV was UTF-8, so あい takes the four bytes 82 A0
    // 82 A2.
    const QByteArray expected
        = le16(2) + record("\x82\xA0\x82\xA2", 1, {180}) + record("A,B", 2, {200, 180});
    EXPECT_EQ(readFile(QStringLiteral("out.hy3")), expected);
}

TEST_F(KirevoHy3Test, ExportPrintsTheCsv)
{
    // The second stop covers a quote inside a name, a negative fare and 32767, the largest value a
    // signed 16-bit number holds.
    writeFile(QStringLiteral("7.hy3"),
        le16(2) + record("\x82\xA0", 1, {180}) + record("a\"b", 2, {-1, 32767}));
    const ToolRun result = run({QStringLiteral("export"), QStringLiteral("7.hy3")});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    QByteArray expected = "あ,1,180";
    // Export prints all 150 fare columns even if a record sets fewer. This stop has one fare, so
    // the loop adds 149 zeros; the next stop has two and gets 148.
    for (int k = 2; k <= 150; ++k)
        expected += ",0";
    expected += "\n\"a\"\"b\",2,-1,32767";
    for (int k = 3; k <= 150; ++k)
        expected += ",0";
    expected += "\n";
    EXPECT_EQ(result.out, expected);
    EXPECT_TRUE(result.err.isEmpty());
}

TEST_F(KirevoHy3Test, ImportErrorsNameFileAndLineAndLeaveTheOutputAlone)
{
    struct Case
    {
        const char *what;
        QByteArray csv; // empty: the input file does not exist
        QString where; // what the one stderr line must hold
    };
    const Case cases[] = {
        {"fare not a number", "A,1,180\nB,2,abc\n", QStringLiteral("in.csv:2:")},
        {"fare out of range", "A,1,40000\n", QStringLiteral("in.csv:1:")},
        {"151 fares", "A,1" + QByteArray(",1").repeated(151) + "\n", QStringLiteral("in.csv:1:")},
        {"name Shift-JIS cannot hold", "A,1\n\"😀\",2\n", QStringLiteral("in.csv:2:")},
        {"302 stops", QByteArray("S,1\n").repeated(302), QStringLiteral("in.csv:302:")},
        {"open quote", "A,1\n\"B,2\n", QStringLiteral("in.csv:2:")},
        {"missing input", QByteArray(), QStringLiteral("in.csv:")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the last case would find the CSV of the case before it, and the input would
        // not be missing.
        QFile::remove(path(QStringLiteral("in.csv")));
        if (!c.csv.isEmpty())
            writeFile(QStringLiteral("in.csv"), c.csv);
        // Put back before each run, so the comparison at the end of the loop shows that this very
        // case left the output untouched.
        writeFile(QStringLiteral("out.hy3"), "previous route");
        const ToolRun result
            = run({QStringLiteral("import"), QStringLiteral("in.csv"), QStringLiteral("out.hy3")});
        EXPECT_EQ(result.exitCode, 1);
        // Exactly one newline, and that at the end, means the message is a single complete line.
        EXPECT_EQ(result.err.count('\n'), 1) << result.err.toStdString();
        EXPECT_TRUE(result.err.endsWith('\n'));
        EXPECT_TRUE(QString::fromUtf8(result.err).contains(c.where)) << result.err.toStdString();
        EXPECT_TRUE(result.out.isEmpty());
        EXPECT_EQ(readFile(QStringLiteral("out.hy3")), QByteArray("previous route"));
    }
}

TEST_F(KirevoHy3Test, ImportIntoAFolderThatDoesNotExistNamesTheOutput)
{
    // The CSV is valid here, so the failure can only come from the output side, and the message
    // has to name the output path rather than the input.
    writeFile(QStringLiteral("in.csv"), "A,1\n");
    const ToolRun result = run(
        {QStringLiteral("import"), QStringLiteral("in.csv"), QStringLiteral("no/such/out.hy3")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err.count('\n'), 1);
    EXPECT_TRUE(result.err.contains("no/such/out.hy3")) << result.err.toStdString();
}

TEST_F(KirevoHy3Test, ExportErrorsNameFileAndOffset)
{
    const QByteArray two = le16(2) + record("AB", 1, {180}) + record("C", 2, {});
    struct Case
    {
        const char *what;
        QByteArray bytes;
        const char *where;
    };
    // Errors in the count are reported at offset 0, where the count stands. The 302 case does
    // carry one record, yet the offset must still be 0: the count is refused for itself, not
    // because later records are absent. The last case has one byte where the count needs two.
    const Case cases[] = {
        {"truncated", two.left(two.size() - 10), "in.hy3: バイト位置 308:"},
        {"count above 301", le16(302) + record("A", 1, {}), "in.hy3: バイト位置 0:"},
        {"negative count", le16(-3), "in.hy3: バイト位置 0:"},
        {"no count", QByteArray(1, '\x02'), "in.hy3: バイト位置 0:"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(QStringLiteral("in.hy3"), c.bytes);
        const ToolRun result = run({QStringLiteral("export"), QStringLiteral("in.hy3")});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err.count('\n'), 1) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(c.where)) << result.err.toStdString();
        // Nothing may reach standard output on failure, not even the stops before the damaged one,
        // or a redirected export would leave a partial CSV.
        EXPECT_TRUE(result.out.isEmpty());
    }
    // A file that cannot be opened has no offset to report, so only its name is looked for.
    const ToolRun missing = run({QStringLiteral("export"), QStringLiteral("none.hy3")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains("none.hy3:")) << missing.err.toStdString();
}

TEST_F(KirevoHy3Test, UsageAndHelp)
{
    const ToolRun help = run({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("kirevo-hy3 import [--kind KIND] ROUTE.csv OUT.hy3"));
    EXPECT_TRUE(help.err.isEmpty());

    // In turn: no command at all, import without its output, export without its input, and a
    // command that does not exist. Each must print the usage on standard error, whereas --help
    // prints it on standard output with exit code 0.
    const QStringList wrong[]
        = {{}, {QStringLiteral("import"), QStringLiteral("only.csv")}, {QStringLiteral("export")},
            {QStringLiteral("convert"), QStringLiteral("a"), QStringLiteral("b")}};
    for (const QStringList &arguments : wrong) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const ToolRun result = run(arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.err.contains("kirevo-hy3 export [--kind KIND] IN.hy3"));
        EXPECT_TRUE(result.out.isEmpty());
    }
}

TEST_F(KirevoHy3Test, ExportThenImportGivesTheSameFile)
{
    // The values are picked for what a round trip could lose: a name with a comma, an empty name,
    // a fare of -1 and a zero standing before a later fare. Export fills unset fares with 0, so
    // import must write those zeros back as the same bytes.
    const QByteArray original = le16(3) + record("\x96\xD8", 1, {180})
        + record("x,y", 2, {200, 180}) + record("", 3, {-1, 0, 620});
    writeFile(QStringLiteral("a.hy3"), original);
    const ToolRun exported = run({QStringLiteral("export"), QStringLiteral("a.hy3")});
    ASSERT_EQ(exported.exitCode, 0);
    // The export goes back in unchanged. It has no heading, so import must take its first line as
    // a stop and not skip it.
    writeFile(QStringLiteral("a.csv"), exported.out);
    const ToolRun imported
        = run({QStringLiteral("import"), QStringLiteral("a.csv"), QStringLiteral("b.hy3")});
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    EXPECT_EQ(readFile(QStringLiteral("b.hy3")), original);
}

TEST_F(KirevoHy3Test, CommittedDemoRouteIsTheImportOfItsCsv)
{
    // KIREVO_SOURCE_DIR has to be a string literal defined by the build, since it is joined to the
    // path at compile time. After a change to route1.csv or to the written format, 1.hy3 must be
    // imported again or this test fails.
    const QString demo = QStringLiteral(KIREVO_SOURCE_DIR "/demo/");
    const ToolRun result = run(
        {QStringLiteral("import"), demo + QStringLiteral("route1.csv"), QStringLiteral("1.hy3")});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    QFile committed(demo + QStringLiteral("1.hy3"));
    ASSERT_TRUE(committed.open(QIODevice::ReadOnly));
    const QByteArray bytes = committed.readAll();
    EXPECT_EQ(bytes, readFile(QStringLiteral("1.hy3")));
    // Fourteen stops, so that the bundled route is worth stepping through.
    EXPECT_EQ(bytes.left(2), le16(14));
}

TEST_F(KirevoHy3Test, ImportSaysHowManyStopsWentWhereAndHowTheCsvWasRead)
{
    struct Case
    {
        const char *what;
        QByteArray csv;
        const char *encoding;
    };
    const Case cases[] = {
        {"UTF-8", "停留所名,整理券番号\n緑橋,1,180\n青坂,2,200\n", "UTF-8"},
        // "緑橋" and "青坂" as a spreadsheet saves them in Japan.
        {"Shift-JIS",
            "\x92\xe2\x97\xaf\x8f\x8a\x96\xbc,\x90\xae\x97\x9d\x8c\x94\x94\xd4\x8d\x86\n"
            "\x97\xce\x8b\xb4,1,180\n\x90\xc2\x8d\xe2,2,200\n",
            "Shift-JIS (CP932)"},
    };
    // One expected result serves both cases: the encoding of the CSV may change the report but not
    // a byte of the file.
    const QByteArray expected
        = le16(2) + record("\x97\xce\x8b\xb4", 1, {180}) + record("\x90\xc2\x8d\xe2", 2, {200});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(QStringLiteral("route.csv"), c.csv);
        const ToolRun result
            = run({QStringLiteral("import"), QStringLiteral("route.csv"), QStringLiteral("5.hy3")});
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
        EXPECT_EQ(readFile(QStringLiteral("5.hy3")), expected);
        EXPECT_EQ(QString::fromUtf8(result.out),
            QStringLiteral(
                "5.hy3: 停留所 2 件を書き込みました（route.csv を %1 として読みました）\n")
                .arg(QString::fromUtf8(c.encoding)));
        EXPECT_TRUE(result.err.isEmpty());

        // With the fare data on standard output the line goes to standard error.
        const ToolRun piped
            = run({QStringLiteral("import"), QStringLiteral("route.csv"), QStringLiteral("-")});
        ASSERT_EQ(piped.exitCode, 0) << piped.err.toStdString();
        EXPECT_EQ(piped.out, expected);
        EXPECT_TRUE(piped.err.contains("停留所 2 件")) << piped.err.toStdString();
    }
}

TEST_F(KirevoHy3Test, AFirstStopWithoutItsTicketNumberIsReportedNotSkipped)
{
    // The first line may be a heading, and a missing ticket number must not make this stop pass
    // for one. Skipping it would import a route that is short by its first stop.
    writeFile(QStringLiteral("route.csv"), "緑橋,,180\n青坂,2,200\n");
    writeFile(QStringLiteral("out.hy3"), "previous route");
    const ToolRun result
        = run({QStringLiteral("import"), QStringLiteral("route.csv"), QStringLiteral("out.hy3")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(QString::fromUtf8(result.err),
        QStringLiteral("kirevo-hy3: route.csv:1: 整理券番号がありません\n"));
    EXPECT_EQ(readFile(QStringLiteral("out.hy3")), QByteArray("previous route"));
}

TEST_F(KirevoHy3Test, AKindGoesToItsFileBesideTheFareDataAndComesBackFromIt)
{
    writeFile(QStringLiteral("cash.csv"), "A,1\nB,2,200\n");
    writeFile(QStringLiteral("ic.csv"), "A,1\nB,2,198\n");
    writeFile(QStringLiteral("child.csv"), "A,1\nB,2,100\n");
    ASSERT_EQ(run({QStringLiteral("import"), QStringLiteral("cash.csv"), QStringLiteral("12.hy3")})
                  .exitCode,
        0);
    // Kept from before the other kinds are imported, to compare with the cash file afterwards.
    const QByteArray cash = readFile(QStringLiteral("12.hy3"));
    // The output is named as 12.hy3, but the kind is put before the extension and the data goes to
    // 12.ic.hy3. The two imports also cover both spellings of the option, before and after the
    // file names.
    const ToolRun ic = run({QStringLiteral("import"), QStringLiteral("--kind"), QStringLiteral("ic"),
        QStringLiteral("ic.csv"), QStringLiteral("12.hy3")});
    EXPECT_EQ(ic.exitCode, 0) << ic.err.toStdString();
    EXPECT_TRUE(ic.out.contains("12.ic.hy3")) << ic.out.toStdString();
    const ToolRun child = run({QStringLiteral("import"), QStringLiteral("child.csv"),
        QStringLiteral("12.hy3"), QStringLiteral("--kind=child")});
    EXPECT_EQ(child.exitCode, 0) << child.err.toStdString();
    // The cash file stays as it was, byte for byte.
    EXPECT_EQ(readFile(QStringLiteral("12.hy3")), cash);
    EXPECT_EQ(readFile(QStringLiteral("12.ic.hy3")),
        le16(2) + record("A", 1, {}) + record("B", 2, {198}));
    EXPECT_EQ(readFile(QStringLiteral("12.child.hy3")),
        le16(2) + record("A", 1, {}) + record("B", 2, {100}));

    struct Case
    {
        QStringList args;
        QByteArray startOfSecondLine;
    };
    // Each kind has its own fare for stop B (200, 198, 100), so the printed fare tells which file
    // was read. No kind and --kind=cash must give the same result. The comma after the fare keeps
    // 200 from matching a longer number.
    const Case cases[] = {
        {{QStringLiteral("export"), QStringLiteral("12.hy3")}, "B,2,200,"},
        {{QStringLiteral("export"), QStringLiteral("--kind=cash"), QStringLiteral("12.hy3")},
            "B,2,200,"},
        {{QStringLiteral("export"), QStringLiteral("12.hy3"), QStringLiteral("--kind"),
             QStringLiteral("ic")},
            "B,2,198,"},
        {{QStringLiteral("export"), QStringLiteral("--kind"), QStringLiteral("child"),
             QStringLiteral("12.hy3")},
            "B,2,100,"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const ToolRun exported = run(c.args);
        EXPECT_EQ(exported.exitCode, 0) << exported.err.toStdString();
        EXPECT_TRUE(exported.out.contains("\n" + c.startOfSecondLine)) << exported.out.toStdString();
    }
}

TEST_F(KirevoHy3Test, AKindThatDoesNotFitTheFareDataOrIsNoKindIsRefused)
{
    // The later imports are measured against this route: two stops with ticket numbers 1 and 2.
    writeFile(QStringLiteral("cash.csv"), "A,1\nB,2,200\n");
    ASSERT_EQ(run({QStringLiteral("import"), QStringLiteral("cash.csv"), QStringLiteral("12.hy3")})
                  .exitCode,
        0);
    struct Case
    {
        const char *what;
        QByteArray csv;
        QStringList kind;
        int exitCode;
        QString said;
    };
    // The first two cases name real kinds but disagree with the cash route, by a third stop and by
    // ticket number 3 in place of 2, so they end with 1. The other two are command line errors and
    // end with 2; in the last, --kind is the final argument and has no value after it.
    const Case cases[] = {
        {"a stop too many", "A,1\nB,2,1\nC,3,1,1\n", {QStringLiteral("--kind=ic")}, 1,
            QStringLiteral("in.csv: ")},
        {"another ticket number", "A,1\nB,3,1\n", {QStringLiteral("--kind=childic")}, 1,
            QStringLiteral("整理券番号")},
        {"no such kind", "A,1\nB,2,1\n", {QStringLiteral("--kind=adult")}, 2,
            QStringLiteral("adult")},
        {"no kind given", "A,1\nB,2,1\n", {QStringLiteral("--kind")}, 2,
            QStringLiteral("--kind")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(QStringLiteral("in.csv"), c.csv);
        const ToolRun result = run(QStringList {QStringLiteral("import"), QStringLiteral("in.csv"),
                                       QStringLiteral("12.hy3")}
            + c.kind);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_TRUE(result.err.contains(c.said.toUtf8())) << result.err.toStdString();
        // The first two cases would have created one of these files each, so a refusal has to come
        // before anything is left on disk.
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("12.ic.hy3"))));
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("12.childic.hy3"))));
    }
}
