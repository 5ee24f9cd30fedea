/*
 * Runs the tools that read or write whole files on awkward paths, such as pipes, devices, folders,
 * links and full disks, and checks what becomes of the files. Writer and Reader hold command lines
 * with a placeholder for the path under test, which is filled in just before each run. SetUp makes
 * the inputs that the writers need, and reference gives the bytes a plain output file receives, to
 * compare with what the other kinds of output get. A refused or failed run must end with exit code
 * 1 and one error line naming the file, and must leave earlier contents as they were.
 */
#include <gtest/gtest.h>

#include "FifoReader.h"
#include "FullDisk.h"
#include "GtfsFixture.h"
#include "PluginFixture.h"
#include "ToolFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

using GtfsFixture::table;

// The placeholders are replaced wherever they occur inside an argument, so no ordinary argument
// may contain this text.
const QString Out = QStringLiteral("@OUT");
const QString In = QStringLiteral("@IN");

// One command of a tool that writes a whole file, with what it reads made
// beforehand in the test's folder.
struct Writer
{
    const char *name;
    // Serves both as the program's file name under KIREVO_BINARY_DIR and as the prefix expected on
    // its error line.
    const char *tool;
    QStringList arguments; // Out stands for the output
    QString input; // the file it reads, if any, relative to the folder
};

// One command of a tool that reads a file given on its command line.
struct Reader
{
    const char *name;
    const char *tool;
    QStringList arguments; // In stands for the input
    bool ownReader; // the program's own reader, which words its refusal itself
};

// Completes a draw command, so that a refused run is about the file and not about the command
// line.
const QStringList TicketOptions = {QStringLiteral("--route"), QStringLiteral("12"),
    QStringLiteral("--ticket"), QStringLiteral("7"), QStringLiteral("--stop"), QStringLiteral("3"),
    QStringLiteral("--name"), QStringLiteral("中央"), QStringLiteral("--date"),
    QStringLiteral("05-01-2024"), QStringLiteral("--time"), QStringLiteral("08:15:00")};

// An entry with an empty input is passed over by the test that writes onto the input: hy3-gtfs
// reads a folder and tape-say takes its text from the command line. A new entry must also give
// more than 100 bytes of output, or the test with the file size limit sees it succeed.
std::vector<Writer> writers()
{
    return {
        {"hy3-import", "kirevo-hy3", {QStringLiteral("import"), QStringLiteral("in.csv"), Out},
            QStringLiteral("in.csv")},
        {"hy3-gtfs", "kirevo-hy3",
            {QStringLiteral("gtfs"), QStringLiteral("feed"), QStringLiteral("--route"),
                QStringLiteral("R1"), Out},
            QString()},
        {"in4-make", "kirevo-in4", {QStringLiteral("make"), QStringLiteral("s.txt"), Out},
            QStringLiteral("s.txt")},
        {"ticket-draw", "kirevo-ticket",
            QStringList {QStringLiteral("draw"), QStringLiteral("p.4SP"), Out} + TicketOptions,
            QStringLiteral("p.4SP")},
        {"tape-say", "kirevo-tape",
            {QStringLiteral("say"), QStringLiteral("--text"), QStringLiteral("次は中央です"), Out},
            QString()},
    };
}

class ToolFilesTest : public ToolFixture
{
protected:
    // The base takes one tool's name, but the runs in these tests each give the full path of their
    // own program.
    ToolFilesTest()
        : ToolFixture(QStringLiteral("kirevo-hy3"))
    { }

    void SetUp() override
    {
        ToolFixture::SetUp();
        if (HasFatalFailure())
            return;
        writeFile(QStringLiteral("in.csv"), "A,1,180\nB,2,200,180\n");
        writeFile(QStringLiteral("s.txt"), "Combo3 = 4\n");
        ASSERT_TRUE(PluginFixture::write(
            path(QStringLiteral("p.4SP")), PluginFixture::bytes(PluginFixture::withBarcode())));
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("feed")));
        // One trip of route R1 goes from P1 in zone Z1 to P2 in zone Z2, and fare f180 covers that
        // pair of zones for 180 yen. The ids have to agree across the tables, and R1 is also the
        // route that the hy3-gtfs writer asks for.
        const GtfsFixture::Tables feed {
            {QStringLiteral("agency.txt"),
                table({"agency_id,agency_name,agency_url,agency_timezone",
                    "A1,市営バス,https://bus.invalid/,Asia/Tokyo"})},
            {QStringLiteral("stops.txt"),
                table({"stop_id,stop_name,zone_id", "P1,中央,Z1", "P2,終点,Z2"})},
            {QStringLiteral("routes.txt"),
                table({"route_id,agency_id,route_short_name,route_long_name,route_type",
                    "R1,A1,10,中央～終点,3"})},
            {QStringLiteral("trips.txt"),
                table({"route_id,service_id,trip_id,direction_id", "R1,平日,t1,0"})},
            {QStringLiteral("stop_times.txt"),
                table({"trip_id,arrival_time,departure_time,stop_id,stop_sequence",
                    "t1,07:00:00,07:00:00,P1,1", "t1,07:05:00,07:05:00,P2,2"})},
            {QStringLiteral("fare_attributes.txt"),
                table(
                    {"fare_id,price,currency_type,payment_method,transfers", "f180,180,JPY,0,0"})},
            {QStringLiteral("fare_rules.txt"),
                table({"fare_id,route_id,origin_id,destination_id", "f180,R1,Z1,Z2"})},
        };
        for (const auto &[name, bytes] : feed)
            writeFile(QStringLiteral("feed/") + name, bytes);
        // The voice's settings come from a configuration folder of the test's own.
        QDir(dir.path()).mkpath(QStringLiteral("config"));
        // Without autospawn the sound client does not start a sound server for the test. The file
        // takes effect through PULSE_CLIENTCONFIG in environment.
        writeFile(QStringLiteral("pulse.conf"), "enable-shm = no\nautospawn = no\n");
    }

    QProcessEnvironment environment() const override
    {
        QProcessEnvironment env = ToolFixture::environment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        // The voice library's sound client makes a large shared-memory file
        // of its own, which a file size limit would turn into a second line.
        env.insert(QStringLiteral("PULSE_CLIENTCONFIG"), path(QStringLiteral("pulse.conf")));
        return env;
    }

    // The output path is passed on exactly as given, relative or not, because the error line is
    // expected to repeat it in the same spelling.
    ToolRun runWriter(const Writer &w, const QString &out)
    {
        QStringList arguments = w.arguments;
        arguments.replaceInStrings(Out, out);
        return run(QStringLiteral(KIREVO_BINARY_DIR "/") + QString::fromUtf8(w.tool), arguments);
    }

    // What the command writes into a plain new file: the bytes every other
    // kind of output must get too.
    QByteArray reference(const Writer &w)
    {
        const ToolRun made = runWriter(w, path(QStringLiteral("reference.out")));
        EXPECT_EQ(made.exitCode, 0) << made.errText().toStdString();
        const QByteArray bytes = readFile(QStringLiteral("reference.out"));
        // Removed so that the next writer again starts with no file at that path.
        QFile::remove(path(QStringLiteral("reference.out")));
        // An empty reference would let the later comparisons pass even if an output got nothing.
        EXPECT_FALSE(bytes.isEmpty());
        return bytes;
    }

    static mode_t kind(const QString &file)
    {
        struct stat st
        { };
        // With lstat a link is reported as a link and not as its target, so a node replaced by a
        // link is noticed. A path that cannot be looked up gives 0, which equals none of the kinds
        // compared with.
        return ::lstat(QFile::encodeName(file).constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
    }

    // A device node of our own, so that the system's are never at stake.
    bool makeNode(const QString &name, unsigned major, unsigned minor) const
    {
        // Making a device node takes a privilege that an ordinary user lacks, so false is a normal
        // answer and the caller has to do without the node.
        return ::mknod(
                   QFile::encodeName(path(name)).constData(), S_IFCHR | 0666, makedev(major, minor))
            == 0;
    }

    // The one error line, which names the file.
    static void expectOneLineNaming(const ToolRun &r, const Writer &w, const QString &file)
    {
        EXPECT_EQ(r.exitCode, 1) << r.errText().toStdString();
        EXPECT_EQ(r.err.count('\n'), 1) << r.errText().toStdString();
        // For the writer hy3-import and the file old.out the line has to begin with "kirevo-hy3:
        // old.out: ".
        EXPECT_TRUE(r.errText().startsWith(
            QString::fromUtf8(w.tool) + QStringLiteral(": ") + file + QStringLiteral(": ")))
            << r.errText().toStdString();
    }
};

} // namespace

TEST_F(ToolFilesTest, OutputsThatAreNotRegularFilesAreWrittenIntoAndKept)
{
    // On Linux, character device 1,3 is the null device and 1,7 the one that is always full. Both
    // are needed, so if the first cannot be made the second is not tried.
    const bool nodes
        = makeNode(QStringLiteral("null"), 1, 3) && makeNode(QStringLiteral("full"), 1, 7);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("pipe"))).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    for (const Writer &w : writers()) {
        SCOPED_TRACE(w.name);
        const QByteArray bytes = reference(w);

        // The dash is a name the tool itself has to know, while /dev/stdout is a path that the
        // system resolves. Both have to deliver the same bytes.
        for (const QString &out : {QStringLiteral("-"), QStringLiteral("/dev/stdout")}) {
            SCOPED_TRACE(out.toStdString());
            const ToolRun r = runWriter(w, out);
            EXPECT_EQ(r.exitCode, 0) << r.errText().toStdString();
            EXPECT_EQ(r.out, bytes);
        }

        const QString fifo = path(QStringLiteral("pipe"));
        // The reading end is opened before the tool starts, since opening a pipe for writing
        // normally waits until somebody reads.
        FifoReader reader(fifo);
        ASSERT_TRUE(reader.isOpen());
        const ToolRun piped = runWriter(w, fifo);
        EXPECT_EQ(piped.exitCode, 0) << piped.errText().toStdString();
        EXPECT_EQ(reader.finish(), bytes);
        // Had the tool written a new file and renamed it over the path, the bytes might be right
        // but the pipe would now be a regular file.
        EXPECT_EQ(kind(fifo), mode_t(S_IFIFO));

        const QString folder = path(QStringLiteral("folder"));
        expectOneLineNaming(runWriter(w, folder), w, folder);
        EXPECT_EQ(kind(folder), mode_t(S_IFDIR));

        if (nodes) {
            const ToolRun null = runWriter(w, path(QStringLiteral("null")));
            EXPECT_EQ(null.exitCode, 0) << null.errText().toStdString();
            EXPECT_EQ(kind(path(QStringLiteral("null"))), mode_t(S_IFCHR));
            const ToolRun full = runWriter(w, path(QStringLiteral("full")));
            expectOneLineNaming(full, w, path(QStringLiteral("full")));
            // The expected reason is worded by this process, so the tool has to run in a locale
            // that gives the same text.
            EXPECT_TRUE(full.errText().contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
                << full.errText().toStdString();
            EXPECT_EQ(kind(path(QStringLiteral("full"))), mode_t(S_IFCHR));
        }
    }
    // The skip comes after the loop, so the checks on standard output, the pipe and the folder
    // have run and their failures still count.
    if (!nodes)
        GTEST_SKIP() << "the other kinds were shown; device nodes cannot be made here";
}

TEST_F(ToolFilesTest, AnOutputThatIsTheInputIsRefusedAndTheInputKept)
{
    for (const Writer &w : writers()) {
        if (w.input.isEmpty())
            continue;
        SCOPED_TRACE(w.name);
        const QByteArray input = readFile(w.input);
        // Both names still lead to the previous writer's input, and link refuses a name that
        // exists. In the first round there is nothing to remove.
        QFile::remove(path(QStringLiteral("hard")));
        QFile::remove(path(QStringLiteral("soft")));
        ASSERT_EQ(::link(QFile::encodeName(path(w.input)).constData(),
                      QFile::encodeName(path(QStringLiteral("hard"))).constData()),
            0);
        // The link holds the bare file name, which is resolved from the folder the link is in, so
        // it leads to the input beside it.
        ASSERT_TRUE(QFile::link(w.input, path(QStringLiteral("soft"))));
        // Comparing the path texts would catch just the first of these. The others are a second
        // spelling, a second name for the same inode and a link that has to be followed.
        for (const QString &out : {w.input, QStringLiteral("./") + w.input, QStringLiteral("hard"),
                 QStringLiteral("soft")}) {
            SCOPED_TRACE(out.toStdString());
            const ToolRun r = runWriter(w, out);
            expectOneLineNaming(r, w, out);
            EXPECT_TRUE(r.errText().contains(QStringLiteral("the same file as an input")))
                << r.errText().toStdString();
            // Read again after each run, so that a damaged input is reported under the spelling
            // that caused it.
            EXPECT_EQ(readFile(w.input), input);
        }
    }
}

TEST_F(ToolFilesTest, AWriteThatFailsPartwayKeepsTheOldOutput)
{
    // Past 100 bytes the kernel refuses to make the file larger, as a
    // device that fills after that many bytes would.
    childSetup = [] {
        // By default this signal ends the process when the limit is passed. Ignored, which lasts
        // across exec, it lets the write fail with EFBIG, so the tool can report the error itself.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit {100, 100};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    };
    for (const Writer &w : writers()) {
        SCOPED_TRACE(w.name);
        // Written afresh for each writer, so one that damages the file does not make the next one
        // fail too.
        writeFile(QStringLiteral("old.out"), "the previous output");
        const ToolRun r = runWriter(w, QStringLiteral("old.out"));
        expectOneLineNaming(r, w, QStringLiteral("old.out"));
        EXPECT_TRUE(r.errText().contains(QString::fromLocal8Bit(std::strerror(EFBIG))))
            << r.errText().toStdString();
        EXPECT_EQ(readFile(QStringLiteral("old.out")), QByteArray("the previous output"));
        // The dot at the end matters: it matches a leftover temporary file such as old.out.x1 but
        // not old.out itself. Hidden files are listed as well, in case the temporary name begins
        // with a dot.
        EXPECT_FALSE(QDir(dir.path())
                         .entryList(QDir::Files | QDir::Hidden)
                         .join(u' ')
                         .contains(QStringLiteral("old.out.")));
    }
}

TEST_F(ToolFilesTest, ARealFullDiskKeepsTheOldOutput)
{
    SmallTmpfs disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason.toStdString();
    const QString old = disk.filePath(QStringLiteral("old.out"));
    {
        // The block closes the file, and so writes out its 19 bytes, before the disk is filled.
        // Later they might find no room.
        QFile file(old);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write("the previous output"), 19);
    }
    ASSERT_TRUE(disk.fill());
    for (const Writer &w : writers()) {
        SCOPED_TRACE(w.name);
        const ToolRun r = runWriter(w, old);
        expectOneLineNaming(r, w, old);
        EXPECT_TRUE(r.errText().contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
            << r.errText().toStdString();
        QFile file(old);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("the previous output"));
        // Besides the old contents, this shows that no half-written temporary file stays behind on
        // the full disk.
        EXPECT_EQ(disk.files(), QStringList {QStringLiteral("old.out")});
    }
}

TEST_F(ToolFilesTest, InputsThatAreNotRegularFilesAreRefusedAtOnce)
{
    // The output names o.hy3, o.in4 and o.png are the ones looked for after each run, so a reader
    // with another output name needs a check of its own.
    const Reader readers[] = {
        {"hy3-import", "kirevo-hy3", {QStringLiteral("import"), In, QStringLiteral("o.hy3")},
            false},
        {"hy3-export", "kirevo-hy3", {QStringLiteral("export"), In}, false},
        {"hy3-gtfs", "kirevo-hy3", {QStringLiteral("gtfs"), In, QStringLiteral("--list")}, false},
        {"in4-make", "kirevo-in4", {QStringLiteral("make"), In, QStringLiteral("o.in4")}, false},
        {"in4-dump", "kirevo-in4", {QStringLiteral("dump"), In}, false},
        {"tape-check", "kirevo-tape", {QStringLiteral("check"), In}, false},
        {"ticket-check", "kirevo-ticket", {QStringLiteral("check"), In}, true},
        {"ticket-draw", "kirevo-ticket",
            QStringList {QStringLiteral("draw"), In, QStringLiteral("o.png")} + TicketOptions,
            true},
    };
    // Nobody opens this pipe for writing, so a tool that opened it in the usual way would wait
    // without end instead of refusing it.
    const QString fifo = path(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A link to the null device needs no privilege, unlike a node made with makeNode, and shows
    // that a link is judged by what it leads to.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), path(QStringLiteral("device"))));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    for (const Reader &r : readers) {
        SCOPED_TRACE(r.name);
        for (const QString &input :
            {QStringLiteral("pipe"), QStringLiteral("device"), QStringLiteral("folder")}) {
            // A folder is a feed as good as a .zip.
            if (input == QLatin1String("folder") && QLatin1String(r.name) == "hy3-gtfs")
                continue;
            SCOPED_TRACE(input.toStdString());
            QStringList arguments = r.arguments;
            arguments.replaceInStrings(In, input);
            const ToolRun result
                = run(QStringLiteral(KIREVO_BINARY_DIR "/") + QString::fromUtf8(r.tool), arguments);
            EXPECT_EQ(result.exitCode, 1) << result.errText().toStdString();
            EXPECT_EQ(result.err.count('\n'), 1) << result.errText().toStdString();
            // Just the colon is required after the name, without the blank that
            // expectOneLineNaming asks for.
            EXPECT_TRUE(result.errText().startsWith(
                QString::fromUtf8(r.tool) + QStringLiteral(": ") + input + QStringLiteral(":")))
                << result.errText().toStdString();
            if (!r.ownReader) {
                EXPECT_TRUE(result.errText().contains(QStringLiteral("not a regular file")))
                    << result.errText().toStdString();
            }
            // A refusal may not leave partial results either, neither on standard output nor as a
            // file.
            EXPECT_TRUE(result.out.isEmpty());
            EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("o.hy3"))));
            EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("o.in4"))));
            EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("o.png"))));
        }
    }
    // After all the refused runs the pipe itself must still be in place.
    EXPECT_EQ(kind(fifo), mode_t(S_IFIFO));
}
