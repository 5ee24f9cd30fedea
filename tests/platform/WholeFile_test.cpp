/*
 * Exercises WholeFile::write on regular files, pipes, device nodes, descriptor paths and a folder.
 * A regular file given by name must end up with either its old bytes or the complete new ones, and
 * no temporary file may stay. Pipes and device nodes are written into and keep their kind.
 * Failures are brought about by a file object handed in through a factory, by a full file system
 * or by a replaced sync call, and the Result is checked for the matching errno value. The replaced
 * sync outlasts a single write, so it has to be set back before a later one can succeed.
 */
#include <gtest/gtest.h>

#include "FifoReader.h"
#include "FullDisk.h"

#include "platform/FileSync.h"
#include "platform/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

class WholeFileTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const QString &name) const { return dir.filePath(name); }

    void writeOld(const QString &name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    static QByteArray contents(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QStringList files() const
    {
        // QDir::System is what brings in pipes, device nodes and links that lead nowhere; without
        // it leftovers of those kinds would be missed.
        return QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    // A device node of the given kind, made only where the test may (root).
    bool makeNode(const QString &name, unsigned major, unsigned minor) const
    {
        return ::mknod(
                   QFile::encodeName(path(name)).constData(), S_IFCHR | 0666, makedev(major, minor))
            == 0;
    }

    static mode_t kind(const QString &file)
    {
        struct stat st
        { };
        // lstat does not follow links, so a link reports S_IFLNK and not the kind of its target. A
        // missing file gives 0, which matches no file kind.
        return ::lstat(QFile::encodeName(file).constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(WholeFileTest, ADiskThatFillsPartwayKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    const QByteArray old = "the old settings, byte for byte";
    const QByteArray fresh = QByteArray("new ").repeated(300);
    // The new contents have 4 * 300 = 1200 bytes, so the disk fills before the first byte, right
    // after it, halfway, and one byte short at 1199.
    for (qint64 room : {qint64(0), qint64(1), qint64(600), qint64(fresh.size() - 1)}) {
        SCOPED_TRACE(room);
        writeOld(QStringLiteral("out.bin"), old);
        const WholeFile::Result result
            = WholeFile::write(path(QStringLiteral("out.bin")), fresh, WholeFile::PipeReader::Wait,
                [room](const QString &p) { return std::make_unique<FullAfterSaveFile>(p, room); });
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error, ENOSPC);
        EXPECT_FALSE(result.opening);
        EXPECT_FALSE(result.reason.isEmpty());
        EXPECT_EQ(contents(path(QStringLiteral("out.bin"))), old);
        EXPECT_EQ(files(), QStringList {QStringLiteral("out.bin")});
    }

    // With room for every byte the file is replaced.
    const WholeFile::Result result
        = WholeFile::write(path(QStringLiteral("out.bin")), fresh, WholeFile::PipeReader::Wait,
            [&](const QString &p) { return std::make_unique<FullAfterSaveFile>(p, fresh.size()); });
    EXPECT_TRUE(result.ok) << result.reason.toStdString();
    EXPECT_EQ(contents(path(QStringLiteral("out.bin"))), fresh);
}

TEST_F(WholeFileTest, ARealFullFileSystemKeepsTheOldFile)
{
    SmallTmpfs disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason.toStdString();
    const QString file = disk.filePath(QStringLiteral("out.bin"));
    const QByteArray old(833, 'o');
    ASSERT_TRUE(WholeFile::write(file, old).ok);
    ASSERT_TRUE(disk.fill());

    // 900 bytes would fit in the memory page that the old 833 bytes already hold. ENOSPC thus
    // shows that the new bytes were to get a place of their own and were not written over the old
    // ones.
    const WholeFile::Result result = WholeFile::write(file, QByteArray(900, 'n'));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, ENOSPC);
    EXPECT_EQ(contents(file), old);
    EXPECT_EQ(disk.files(), QStringList {QStringLiteral("out.bin")});
}

TEST_F(WholeFileTest, AnOutputThatIsNotARegularFileIsWrittenIntoAndNeverReplaced)
{
    const QByteArray bytes = "bytes for the special file\n";

    // A named pipe, with a reader.
    const QString fifo = path(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The reader is there before the write, since opening a pipe for writing normally waits until
    // someone opens it for reading.
    FifoReader reader(fifo);
    ASSERT_TRUE(reader.isOpen());
    const WholeFile::Result piped = WholeFile::write(fifo, bytes);
    EXPECT_TRUE(piped.ok) << piped.reason.toStdString();
    EXPECT_EQ(reader.finish(), bytes);
    EXPECT_EQ(kind(fifo), mode_t(S_IFIFO));

    // A descriptor path: the bytes go into the descriptor, here a pipe's.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // The 27 bytes fit in the pipe's buffer, so the write can end although nobody reads yet.
    const WholeFile::Result described
        = WholeFile::write(QStringLiteral("/dev/fd/%1").arg(ends[1]), bytes);
    ::close(ends[1]);
    EXPECT_TRUE(described.ok) << described.reason.toStdString();
    QByteArray received(256, '\0');
    // The writing end is closed by now, so with nothing in the pipe the read would return 0
    // instead of waiting.
    received.resize(::read(ends[0], received.data(), received.size()));
    ::close(ends[0]);
    EXPECT_EQ(received, bytes);

    // A folder is refused and stays a folder.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    const WholeFile::Result folder = WholeFile::write(path(QStringLiteral("folder")), bytes);
    EXPECT_FALSE(folder.ok);
    EXPECT_EQ(folder.error, EISDIR);
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("folder"))).isDir());
}

TEST_F(WholeFileTest, DeviceNodesAndLinksToThemAreWrittenIntoAndKept)
{
    // Nodes of our own, so that the system's are never at stake.
    if (!makeNode(QStringLiteral("null"), 1, 3) || !makeNode(QStringLiteral("full"), 1, 7))
        GTEST_SKIP() << "cannot make device nodes here: " << std::strerror(errno);
    ASSERT_TRUE(QFile::link(path(QStringLiteral("full")), path(QStringLiteral("link-to-full"))));
    // The null device takes every byte, and the full one answers a write with ENOSPC. The link
    // must give the same error as its target, which shows that it was followed.
    struct Case
    {
        const char *name;
        bool ok;
        int error;
    } cases[] = {
        {"null", true, 0},
        {"full", false, ENOSPC},
        {"link-to-full", false, ENOSPC},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromUtf8(c.name));
        const mode_t before = kind(file);
        const WholeFile::Result result = WholeFile::write(file, QByteArray("x").repeated(100));
        EXPECT_EQ(result.ok, c.ok) << result.reason.toStdString();
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(kind(file), before);
    }
    EXPECT_EQ(kind(path(QStringLiteral("full"))), mode_t(S_IFCHR));
    // Two nodes and the link: no temporary file was left beside them.
    EXPECT_EQ(files().size(), 3);
}

TEST_F(WholeFileTest, APipeWithNoReaderIsGivenUpAtOnceWhenWaitingIsNotWanted)
{
    const QString fifo = path(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A non-blocking open of a pipe for writing fails with ENXIO when nobody has it open for
    // reading, and that error has to reach the caller.
    const WholeFile::Result result
        = WholeFile::write(fifo, QByteArray("x"), WholeFile::PipeReader::DoNotWait);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, ENXIO);
    EXPECT_EQ(kind(fifo), mode_t(S_IFIFO));
}

// A disk that takes every byte but then cannot make them stay (EIO from
// fsync) must not get a new file: the bytes may never reach it.
TEST_F(WholeFileTest, AFailedSyncIsAFailedWrite)
{
    struct FailingSync
    {
        // The handler takes the place of fsync and reports failure the same way, by -1 with errno
        // set.
        FailingSync()
        {
            FileSync::setHandler([](int) {
                errno = EIO;
                return -1;
            });
        }
        // An empty handler ends the failing. As the destructor does it, the guard needs a name and
        // a block of its own: it must be gone before the last write, which has to succeed.
        ~FailingSync() { FileSync::setHandler({}); }
    };
    const QByteArray old = "the old file";
    const QByteArray fresh = QByteArray("new ").repeated(50);

    // Replaced by name: the old file stays and no temporary file is left.
    writeOld(QStringLiteral("out.bin"), old);
    {
        const FailingSync failing;
        const WholeFile::Result result = WholeFile::write(path(QStringLiteral("out.bin")), fresh);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error, EIO);
        EXPECT_FALSE(result.reason.isEmpty());
    }
    EXPECT_EQ(contents(path(QStringLiteral("out.bin"))), old);
    EXPECT_EQ(files(), QStringList {QStringLiteral("out.bin")});

    // Written through a descriptor that stands for a regular file: the
    // bytes are in, but the caller must hear that they may not stay.
    const QString target = path(QStringLiteral("through-fd.bin"));
    const int fd = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    {
        const FailingSync failing;
        // A name under /dev/fd cannot be swapped for a new file, so the bytes go straight into the
        // target and only the error is checked here, not the contents.
        const WholeFile::Result result = WholeFile::write(QStringLiteral("/dev/fd/%1").arg(fd), fresh);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error, EIO);
    }
    ::close(fd);

    // With the disk well again the same write succeeds.
    EXPECT_TRUE(WholeFile::write(path(QStringLiteral("out.bin")), fresh).ok);
    EXPECT_EQ(contents(path(QStringLiteral("out.bin"))), fresh);
}
