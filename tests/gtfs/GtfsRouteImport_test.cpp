/*
 * Checks how a GTFS route becomes a set of numbered files: which number is proposed, which name
 * the route gets, and how fares, name and tape are written together. The tests that write follow
 * one path: filesFor() turns two folders and a number into paths, a Prepared carries the contents,
 * and write() returns an empty string on success or a message on failure. They work on real files
 * in temporary folders.
 */
#include <gtest/gtest.h>

#include "gtfs/GtfsRouteImport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>

TEST(GtfsRouteImport, TheShortNameIsTheNumberWhenItIsFreeElseTheFirstFreeOne)
{
    // 3 is the lowest number from 1 up that is not in this set, so the rows expecting 3 are those
    // whose short name cannot be used: 10 is taken, 0 and 100000 are out of range although 99999
    // is accepted, and 12A is not a number as a whole. Full-width digits, a leading zero and outer
    // spaces do not stop a number from being read.
    const std::set<int> taken {1, 2, 10, 4};
    const struct
    {
        const char *shortName;
        int expected;
    } cases[] = {
        {"12", 12},
        {"０１２", 12},
        {" 7 ", 7},
        {"10", 3},
        {"急行", 3},
        {"", 3},
        {"0", 3},
        {"100000", 3},
        {"99999", 99999},
        {"12A", 3},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GtfsRouteImport::proposeNumber(QString::fromUtf8(c.shortName), taken), c.expected)
            << c.shortName;
}

TEST(GtfsRouteImport, TheRouteKeepsItsLongNameElseItsShortNameAndHeadsign)
{
    GtfsFeed::Route route;
    GtfsFeed::Pattern pattern;
    pattern.headsign = QStringLiteral("祝津行き");
    route.shortName = QStringLiteral("10");
    EXPECT_EQ(GtfsRouteImport::routeName(route, pattern), QStringLiteral("10 祝津行き"));
    route.longName = QStringLiteral("中央駅～祝津");
    EXPECT_EQ(GtfsRouteImport::routeName(route, pattern), QStringLiteral("中央駅～祝津"));
    // With neither long name nor headsign the short name stands alone, with no trailing space.
    route.longName.clear();
    pattern.headsign.clear();
    EXPECT_EQ(GtfsRouteImport::routeName(route, pattern), QStringLiteral("10"));
}

TEST(GtfsRouteImport, AWriteThatFailsAtAnyFileLeavesEveryOldFile)
{
    GtfsRouteImport::Prepared prepared;
    prepared.fare = "new fares";
    prepared.name = QStringLiteral("本線");
    prepared.tape = "new tape";
    // 0 is the fare file, 1 the name and 2 the tape, the order in which the expected path is
    // looked up below.
    for (qsizetype failing : {0, 1, 2}) {
        for (const WholeFileSet::Step step :
            {WholeFileSet::Step::Write, WholeFileSet::Step::Replace}) {
            SCOPED_TRACE(failing);
            SCOPED_TRACE(int(step));
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            const GtfsRouteImport::Files files
                = GtfsRouteImport::filesFor(dir.path(), dir.path(), 12);
            const QString name = dir.filePath(QStringLiteral("12.name.txt"));
            for (const auto &[path, bytes] : {std::pair {files.fare, "old fares"},
                     {name, "old name\n"}, {files.tape, "old tape"}}) {
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(bytes);
            }
            // The hook answers with an error code, and 0 lets the step go on. For Replace at file
            // 2 it lets files 0 and 1 be replaced, yet their old bytes must be there afterwards.
            const QString failure = GtfsRouteImport::write(
                files, prepared, [&](WholeFileSet::Step at, qsizetype file) {
                    return at == step && file == failing ? EIO : 0;
                });
            const QString failed = QStringList {files.fare, name, files.tape}.at(failing);
            EXPECT_TRUE(failure.startsWith(failed + QStringLiteral(": 書き込めません: ")))
                << failure.toStdString();
            EXPECT_TRUE(failure.endsWith(QStringLiteral("どのファイルも元のままです")));
            for (const auto &[path, bytes] : {std::pair {files.fare, "old fares"},
                     {name, "old name\n"}, {files.tape, "old tape"}}) {
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                EXPECT_EQ(file.readAll(), bytes) << path.toStdString();
            }
        }
    }
    QTemporaryDir dir;
    const GtfsRouteImport::Files files = GtfsRouteImport::filesFor(dir.path(), dir.path(), 12);
    EXPECT_EQ(GtfsRouteImport::write(files, prepared), QString());
    QFile name(dir.filePath(QStringLiteral("12.name.txt")));
    ASSERT_TRUE(name.open(QIODevice::ReadOnly));
    // The stored name is UTF-8 and ends with a newline that prepared.name does not have.
    EXPECT_EQ(name.readAll(), QStringLiteral("本線\n").toUtf8());
}

TEST(GtfsRouteImport, AnImportReplacesTheFilesItAsksAboutWhateverTheirCase)
{
    // Copied from another system: the panel reads these, so the import
    // must replace them rather than put 12.hy3 and 12tp.csv beside them.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fare = dir.filePath(QStringLiteral("12.HY3"));
    const QString tape = dir.filePath(QStringLiteral("12TP.CSV"));
    for (const QString &path : {fare, tape}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    EXPECT_EQ(GtfsRouteImport::existingFiles(dir.path(), dir.path(), 12, true),
        (QStringList {fare, tape}));
    const GtfsRouteImport::Files files = GtfsRouteImport::filesFor(dir.path(), dir.path(), 12);
    EXPECT_EQ(files.fare, fare);
    EXPECT_EQ(files.tape, tape);

    GtfsRouteImport::Prepared prepared;
    prepared.fare = "new fares";
    prepared.tape = "new tape";
    ASSERT_EQ(GtfsRouteImport::write(files, prepared), QString());
    // Comparing the whole listing also shows that an empty prepared.name leaves no 12.name.txt.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
        (QStringList {QStringLiteral("12.HY3"), QStringLiteral("12TP.CSV")}));
    QFile written(fare);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "new fares");
}
