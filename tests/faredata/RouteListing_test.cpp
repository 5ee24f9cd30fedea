/*
 * Checks the list of fare data files in layers, from the bytes of one file up to the scanner that
 * runs scans one after another. Small fare files are built in memory or in temporary folders, then
 * read by readHead, ordered by plan and gathered by scan, and the results are held against
 * hand-written tables. Several tests also ask the panel's own code (RouteFiles and RouteSetting)
 * about the same file, so that the list never offers a route the panel would refuse. The tests
 * share no state: each makes its own folders and data, and the helpers at the top only build
 * bytes, names and files.
 */
#include "Hy3Bytes.h"

#include "faredata/RouteFiles.h"
#include "faredata/RouteListScanner.h"
#include "faredata/RouteListing.h"
#include "panel/RouteSetting.h"
#include "platform/Cp932.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <limits>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace RouteListing;

namespace {

// Stands for "use the number of names". Zero and negative counts are themselves test input (-2,
// for example), so the marker has to lie outside the range of a 16-bit count.
constexpr int StopCount = std::numeric_limits<int>::min();

// A fare data file of the given stop names (CP932), with `count` as its
// count (StopCount: the number of names) and the last `cut` bytes taken off.
QByteArray fareBytes(const QStringList &stops, int count = StopCount, int cut = 0)
{
    QByteArray out = Hy3Bytes::le16(count == StopCount ? int(stops.size()) : count);
    // Stops are numbered from 1. Each name goes in as CP932, so 母恋駅前 takes 8 bytes, and record
    // lengths differ with the names.
    for (qsizetype i = 0; i < stops.size(); ++i)
        out += Hy3Bytes::record(Cp932::encode(stops.at(i)), int(i + 1), {100, 200});
    // The cut comes last and leaves the count alone, so a shortened file still claims all its
    // stops. With cut 0 nothing is removed.
    out.chop(cut);
    return out;
}

// The names count from 1, so the last one carries n itself: a test can tell from 停留所30 that the
// thirtieth record was reached.
QStringList stopNames(int n)
{
    QStringList names;
    for (int i = 1; i <= n; ++i)
        names.append(QStringLiteral("停留所%1").arg(i));
    return names;
}

// Replaces a file that is already there, which the scan test uses to damage a route it wrote
// before. The function must return void for ASSERT to compile in it, and a failed ASSERT leaves
// only this helper: the calling test is marked failed but runs on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

} // namespace

// A damaged head still gives what could be read: the count, and the first stop if its record is
// whole. The last stop stays empty unless every record counted is there. With one byte cut from
// three stops, the count is 3, the first stop is known and the reason says 3件中2件. A file of a
// single stop has both names and is marked all the same, because a route needs two.
TEST(RouteListing, TheHeadOfAFareFileGivesItsStopsOrWhyItIsDamaged)
{
    // The middle stop has an empty name, so a name length of 0 must be stepped over like the
    // others to reach the third stop. The first name's 8 bytes also fix one cut below: 2 for the
    // count, 304 + 8 for the first record, and 1 byte of the next length.
    const QStringList three = {QStringLiteral("母恋駅前"), QString(), QStringLiteral("港南町")};
    struct Case
    {
        const char *what;
        QByteArray bytes;
        qint16 count;
        QString first;
        QString last;
        const char *damage; // a piece of the reason, or nullptr for a whole file
    } cases[] = {
        {"whole", fareBytes(three), 3, three[0], three[2], nullptr},
        {"bytes after the last record", fareBytes(three) + "junk", 3, three[0], three[2], nullptr},
        {"an empty file", QByteArray(), 0, {}, {}, "件数がありません"},
        {"one byte", QByteArray(1, '\x03'), 0, {}, {}, "件数がありません"},
        {"count 0", fareBytes({}), 0, {}, {}, "0件"},
        {"negative count", fareBytes(three, -2), -2, {}, {}, "負"},
        {"count above the table", fareBytes(three, 302), 302, {}, {}, "多すぎます"},
        {"count far above the table", fareBytes(three, 32767), 32767, {}, {}, "多すぎます"},
        {"cut in the last fares", fareBytes(three, StopCount, 1), 3, three[0], {}, "3件中2件"},
        {"cut in a name length", fareBytes(three).left(2 + 304 + 8 + 1), 3, three[0], {},
            "3件中1件"},
        {"counted more than it holds", fareBytes(three, 5), 5, three[0], {}, "5件中3件"},
        {"one stop", fareBytes({three[0]}), 1, three[0], three[0], "1件だけ"},
    };
    for (const Case &c : cases) {
        const FareHead head = readHead(c.bytes);
        EXPECT_EQ(head.count, c.count) << c.what;
        EXPECT_EQ(head.firstStop, c.first) << c.what;
        EXPECT_EQ(head.lastStop, c.last) << c.what;
        // The text is matched by a piece only, but a whole file must have no reason at all, since
        // an empty damage is what marks it as sound.
        if (c.damage)
            EXPECT_TRUE(head.damage.contains(QString::fromUtf8(c.damage)))
                << c.what << ": " << head.damage.toStdString();
        else
            EXPECT_EQ(head.damage, QString()) << c.what;
    }
}

TEST(RouteListing, OnlyTheNameLengthsAndTwoNamesAreRead)
{
    // Thirty stops of about 320 bytes each: the list needs some 60 bytes of
    // lengths and two names, never the fares.
    const QByteArray bytes = fareBytes(stopNames(30));
    qint64 read = 0;
    int calls = 0;
    // The reader gets its bytes through a callback, so the test can count every request and its
    // size. By the file's layout, 2 bytes of count, 30 lengths of 2 bytes and names of 7 and 8
    // bytes come to 77, well under the limit of 200.
    const FareHead head
        = readHead(bytes.size(), [&](qint64 offset, qsizetype length, QByteArray &out) {
              ++calls;
              read += length;
              out = bytes.mid(offset, length);
              // Near the end of the data mid() returns fewer bytes than asked for, and the false
              // result reports that short read.
              return out.size() == length;
          });
    EXPECT_EQ(head.damage, QString());
    EXPECT_EQ(head.lastStop, QStringLiteral("停留所30"));
    EXPECT_LT(read, 200) << "of " << bytes.size();
    EXPECT_EQ(calls, 2 + 30 + 1); // count, 30 lengths, two names (the first and the last)
}

TEST(RouteListing, TheListAndThePanelAgreeAtTheEdgeOfTheTable)
{
    // The table holds 301 rows: a file of 301 stops loads, one of 302 does not.
    for (const int count : {2, 300, 301, 302}) {
        // For 302 the file is nothing but its two count bytes, so the refusal has to come from the
        // count alone.
        const QByteArray bytes = count <= 301 ? fareBytes(stopNames(count)) : fareBytes({}, count);
        const FareHead head = readHead(bytes);
        const bool panelTakes
            = RouteSetting::checkCount(qint16(count), 1) == RouteSetting::Refusal::None;
        EXPECT_EQ(head.damage.isEmpty(), panelTakes)
            << count << " stops: " << head.damage.toStdString();
        EXPECT_EQ(panelTakes, count <= 301) << count;
        if (count <= 301) {
            EXPECT_EQ(head.lastStop, QStringLiteral("停留所%1").arg(count)) << count;
        }
    }
}

// Puts a folder, pipe, device, socket and several links under fare file names and checks that each
// is listed. An entry that is damaged must give its exact reason and must not be the file the
// panel opens; an entry that is ready must be that very file. The pairs 9 and 10 differ only in
// case, so the folder needs a case-sensitive file system.
TEST(RouteListing, EveryFareFileThatIsNoRegularFileIsListedWithWhy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto at = [&](const char *name) {
        return QFile::encodeName(dir.filePath(QString::fromLatin1(name)));
    };
    writeFile(dir.filePath(QStringLiteral("1.hy3")), fareBytes(stopNames(3)));
    // A listening socket where a file should be.
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray sockPath = at("5.hy3");
    // The strict comparison leaves room for the closing zero: address starts zeroed and memcpy
    // copies the path without its terminator.
    ASSERT_LT(size_t(sockPath.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, sockPath.constData(), size_t(sockPath.size()));
    // bind() is what creates the file 5.hy3, so that case below has nothing left to make.
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);

    struct Case
    {
        const char *file;
        std::function<bool()> make;
        const char *damage; // nullptr: a file the panel opens
    } cases[] = {
        {"2.hy3", [&] { return ::mkdir(at("2.hy3").constData(), 0700) == 0; },
            "通常のファイルではありません（フォルダー）"},
        // Opening it for reading would wait for a writer and hold the list.
        {"3.hy3", [&] { return ::mkfifo(at("3.hy3").constData(), 0600) == 0; },
            "通常のファイルではありません（名前付きパイプ）"},
        {"4.hy3", [&] { return ::symlink("/dev/zero", at("4.hy3").constData()) == 0; },
            "通常のファイルではありません（デバイス）"},
        {"5.hy3", [] { return true; }, "通常のファイルではありません（ソケット）"},
        {"6.hy3", [&] { return ::symlink("gone.hy3", at("6.hy3").constData()) == 0; },
            "リンク先がありません"},
        {"7.hy3", [&] { return ::symlink("7.hy3", at("7.hy3").constData()) == 0; },
            "リンクが循環しています"},
        {"8.hy3", [&] { return ::symlink("1.hy3", at("8.hy3").constData()) == 0; }, nullptr},
        // The panel opens the regular file of the other case.
        {"9.HY3", [&] { return ::mkfifo(at("9.HY3").constData(), 0600) == 0; },
            "通常のファイルではありません（名前付きパイプ）"},
        {"9.hy3", [&] { return ::symlink("1.hy3", at("9.hy3").constData()) == 0; }, nullptr},
        {"10.HY3", [&] { return ::mkdir(at("10.hy3").constData(), 0700) == 0; }, nullptr},
    };
    // The order of the table matters little here: link targets are given relative to the folder,
    // and 1.hy3 already exists.
    for (const Case &c : cases)
        ASSERT_TRUE(c.make()) << c.file;
    // Written after the loop, because the case for 10.HY3 only makes the folder 10.hy3 that stands
    // in its way.
    writeFile(dir.filePath(QStringLiteral("10.HY3")), fareBytes(stopNames(2)));

    QList<Entry> entries;
    scan(
        {dir.path(), dir.path()}, [] { return false; },
        [&](QList<Entry> &&batch) { entries += batch; });
    ::close(sock);
    for (const Case &c : cases) {
        const QString file = QString::fromLatin1(c.file);
        // The name is compared exactly, case included, as 9.HY3 and 9.hy3 are separate entries
        // with different outcomes.
        const auto found = std::find_if(
            entries.begin(), entries.end(), [&](const Entry &e) { return e.fileName == file; });
        ASSERT_NE(found, entries.end()) << c.file << " is not listed";
        const QString route = *RouteFiles::routeOfFileName(file);
        // Both files of a pair give the same route, so for 9.HY3 this finds 9.hy3, and the pipe is
        // never the one opened.
        const QString opened = RouteFiles::findFareFile(dir.path(), route);
        if (c.damage) {
            EXPECT_EQ(
                found->problem(), QStringLiteral("壊れています：") + QString::fromUtf8(c.damage))
                << c.file;
            EXPECT_EQ(found->state(), State::Damaged) << c.file;
            EXPECT_NE(opened, found->path) << c.file << ": the panel opens it";
        } else {
            EXPECT_EQ(found->state(), State::Ready)
                << c.file << ": " << found->problem().toStdString();
            EXPECT_EQ(opened, found->path) << c.file;
        }
    }
    // The folder 10.hy3 as well, beside the 10.HY3 the panel opens.
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                  [](const Entry &e) { return e.route == QStringLiteral("10"); }),
        2);
    // A missing file (gone between listing and reading) says so.
    EXPECT_TRUE(readHeadOfFile(dir.filePath(QStringLiteral("none.hy3")))
                    .damage.startsWith(QStringLiteral("読み込めません")));
}

TEST(RouteListing, OfNamesThatDifferInCaseOnlyThePanelsChoiceIsTheOneToSet)
{
    // No exact "12.hy3": the panel opens the first by name, whatever order
    // the folder hands them over in.
    const QStringList names
        = {QStringLiteral("12.hY3"), QStringLiteral("12.HY3"), QStringLiteral("12.Hy3")};
    QTemporaryDir dir;
    for (const QString &name : names)
        writeFile(dir.filePath(name), fareBytes(stopNames(3)));
    const QString opened
        = QFileInfo(RouteFiles::findFareFile(dir.path(), QStringLiteral("12"))).fileName();
    // Capitals sort before small letters, so the order by name is 12.HY3, 12.Hy3, 12.hY3.
    ASSERT_EQ(opened, QStringLiteral("12.HY3"));

    QStringList order = names;
    // next_permutation reaches all 6 orders only when it starts from the sorted one.
    std::sort(order.begin(), order.end());
    do {
        const Plan planned = plan(dir.path(), order, {});
        ASSERT_EQ(planned.entries.size(), 3);
        QStringList ready;
        for (const Entry &e : planned.entries) {
            // Exactly one of the three may be ready; the other two must name the file that is
            // opened in their place.
            if (e.state() == State::Ready)
                ready.append(e.fileName);
            else
                EXPECT_TRUE(e.entryProblem.contains(QStringLiteral("「12.HY3」")))
                    << e.fileName.toStdString() << ": " << e.entryProblem.toStdString();
        }
        EXPECT_EQ(ready, QStringList {opened}) << order.join(u' ').toStdString();
    } while (std::next_permutation(order.begin(), order.end()));
}

// Of the 13 names, 9 are listed. The readme, the name file, the backup and the bare .hy3 are left
// out. Order goes by number, not by text, so 12 comes before 99999 and names that are no number
// come last. 012 stands beside 12 but is not enterable, and it does not get the announcements of
// 12TP.CSV.
TEST(RouteListing, ThePlanListsFareFilesInRouteOrderAndMarksWhatThePanelCannotOpen)
{
    const QStringList fareFiles = {
        QStringLiteral("readme.txt"),
        QStringLiteral("12.hy3"),
        QStringLiteral("12.name.txt"),
        QStringLiteral("012.hy3"),
        QStringLiteral("2.HY3"),
        QStringLiteral("100000.hy3"),
        QStringLiteral("99999.hy3"),
        QStringLiteral("5.Hy3"),
        QStringLiteral("5.hy3"),
        QStringLiteral("route.hy3"),
        QStringLiteral(".hy3"),
        QStringLiteral("0.hy3"),
        QStringLiteral("7.hy3.bak"),
    };
    const QStringList tapeFiles
        = {QStringLiteral("12TP.CSV"), QStringLiteral("5tp.csv"), QStringLiteral("99999tp.txt")};
    const Plan planned = plan(QStringLiteral("/data"), fareFiles, tapeFiles);

    struct Row
    {
        const char *file;
        const char *route;
        bool announcements;
        const char *problem; // a piece of it, or nullptr when the panel opens it
    } expected[] = {
        {"0.hy3", "0", false, nullptr},
        {"2.HY3", "2", false, nullptr},
        {"5.Hy3", "5", true, "「5.hy3」"},
        {"5.hy3", "5", true, nullptr},
        {"12.hy3", "12", true, nullptr},
        {"012.hy3", "012", false, "「12.hy3」"},
        {"99999.hy3", "99999", false, nullptr},
        {"100000.hy3", "100000", false, "5桁"},
        {"route.hy3", "route", false, "系統番号ではありません"},
    };
    // Has to stop the test on a mismatch, because the loop indexes expected by the position in the
    // plan.
    ASSERT_EQ(planned.entries.size(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < planned.entries.size(); ++i) {
        const Entry &e = planned.entries.at(i);
        const Row &want = expected[i];
        EXPECT_EQ(e.fileName, QString::fromUtf8(want.file)) << i;
        EXPECT_EQ(e.path, QStringLiteral("/data/") + QString::fromUtf8(want.file)) << i;
        EXPECT_EQ(e.route, QString::fromUtf8(want.route)) << want.file;
        EXPECT_EQ(e.hasAnnouncements, want.announcements) << want.file;
        if (want.problem) {
            EXPECT_TRUE(e.entryProblem.contains(QString::fromUtf8(want.problem)))
                << want.file << ": " << e.entryProblem.toStdString();
            EXPECT_EQ(e.state(), State::NotEnterable) << want.file;
        } else {
            EXPECT_EQ(e.entryProblem, QString()) << want.file;
            EXPECT_EQ(e.state(), State::Ready) << want.file;
        }
    }
    EXPECT_EQ(planned.omitted, 0);
}

TEST(RouteListing, AScanReadsEachFileAndItsNameAndHandsThemOverInBatches)
{
    QTemporaryDir fare, tape;
    ASSERT_TRUE(fare.isValid() && tape.isValid());
    // Route n gets n + 1 stops, so a head put on the wrong entry shows: route 2, at index 1, must
    // have 3 stops and end at 停留所3.
    for (int route = 1; route <= 10; ++route)
        writeFile(
            fare.filePath(QStringLiteral("%1.hy3").arg(route)), fareBytes(stopNames(route + 1)));
    writeFile(fare.filePath(QStringLiteral("4.hy3")), fareBytes(stopNames(5), StopCount, 10));
    writeFile(fare.filePath(QStringLiteral("3.name.txt")), QStringLiteral("港南町循環\n").toUtf8());
    writeFile(fare.filePath(QStringLiteral("notes.txt")), "not a fare file");
    writeFile(tape.filePath(QStringLiteral("7tp.csv")), "x");
    ASSERT_TRUE(QDir(tape.path()).mkdir(QStringLiteral("8tp.csv"))); // a folder is no file

    QList<qsizetype> batches;
    QList<Entry> entries;
    const qsizetype omitted = scan(
        {fare.path(), tape.path()}, [] { return false; },
        [&](QList<Entry> &&batch) {
            batches.append(batch.size());
            entries += batch;
        },
        4);
    EXPECT_EQ(omitted, 0);
    // Ten entries in batches of at most 4: the last, part-filled batch must be handed over too.
    EXPECT_EQ(batches, (QList<qsizetype> {4, 4, 2}));
    ASSERT_EQ(entries.size(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(entries.at(i).route, QString::number(i + 1));
    EXPECT_EQ(entries.at(1).head.count, 3);
    EXPECT_EQ(entries.at(1).head.lastStop, QStringLiteral("停留所3"));
    EXPECT_EQ(entries.at(2).name, QStringLiteral("港南町循環"));
    EXPECT_EQ(entries.at(3).state(), State::Damaged);
    EXPECT_TRUE(entries.at(6).hasAnnouncements);
    EXPECT_FALSE(entries.at(7).hasAnnouncements);

    // A scan given up stops between two files.
    int delivered = 0;
    int asked = 0;
    // The check answers "go on" three times and gives up on the fourth. With batches of one entry,
    // two have been delivered by then, and nothing more may follow.
    scan(
        {fare.path(), tape.path()}, [&] { return ++asked > 3; },
        [&](QList<Entry> &&batch) { delivered += int(batch.size()); }, 1);
    EXPECT_EQ(delivered, 2);
}

// Starts a second scan while the batches of the first are still queued, and expects only the
// second folder's file to arrive. Full paths are collected because they tell the two scans apart.
TEST(RouteListScanner, ABatchOfAScanGivenUpIsNeverDelivered)
{
    QTemporaryDir first, second;
    ASSERT_TRUE(first.isValid() && second.isValid());
    for (int route = 1; route <= 6; ++route)
        writeFile(first.filePath(QStringLiteral("%1.hy3").arg(route)), fareBytes(stopNames(2)));
    writeFile(second.filePath(QStringLiteral("40.hy3")), fareBytes(stopNames(3)));

    RouteListScanner scanner;
    // One entry per batch gives the first scan six separate deliveries that could slip through.
    scanner.setBatchSize(1);
    QStringList delivered;
    QObject::connect(&scanner, &RouteListScanner::batchReady, [&](const QList<Entry> &entries) {
        for (const Entry &e : entries)
            delivered.append(e.path);
    });
    QSignalSpy finished(&scanner, &RouteListScanner::scanFinished);
    scanner.scan({first.path(), first.path()});
    // The first scan's batches wait in the event queue while it runs out;
    // then a second scan gives it up before the queue is served.
    QThread::msleep(300);
    scanner.scan({second.path(), second.path()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !scanner.isScanning(); }, 5000));
    // Runs the event loop a little longer, so that a stale batch still queued would arrive and
    // fail the check below.
    QTest::qWait(50);
    EXPECT_EQ(delivered, QStringList {second.filePath(QStringLiteral("40.hy3"))});
    // Counted over both scans: the one given up must not announce an end of its own.
    EXPECT_EQ(finished.count(), 1);
}
