/*
 * Writes real files in a temporary folder and checks how a streamed file gets from its temporary
 * path to its final name. Each test opens a StreamedFile, puts bytes at writePath() as an outside
 * writer would, then calls commit() and inspects the folder. The fixture installs a sync handler
 * that logs each flush in place of a real one, so the order of flush and rename can be checked and
 * a disk error simulated.
 */
#include "platform/StreamedFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder of its own, and a record of every flush to the disk, which the
// test can make fail.
class StreamedFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Runs at each flush. The /proc link turns the bare descriptor into the path it has at
        // that moment, and both lists are filled before the result is chosen, so a failing flush
        // is logged too.
        StreamedFile::setSyncHandler([this](int fd) {
            char target[4096] {};
            const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
            const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
            synced.append(n > 0 ? QFile::decodeName(QByteArray(target, int(n))) : QString());
            finalExistedAtSync.append(QFileInfo::exists(dir.filePath(QStringLiteral("out.webm"))));
            if (syncFails) {
                errno = EIO;
                return -1;
            }
            return 0;
        });
    }
    // The handler captures this fixture, so it must be cleared before the fixture is destroyed.
    void TearDown() override { StreamedFile::setSyncHandler({}); }

    QStringList files() const
    {
        // Hidden and system entries are included so that a leftover temporary file shows up even
        // if its name starts with a dot.
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    static void fill(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    QStringList synced;
    // Entry i belongs to synced[i] and tells whether out.webm existed when that flush ran.
    QList<bool> finalExistedAtSync;
    bool syncFails = false;
};

} // namespace

TEST_F(StreamedFileTest, TheFinishedFileIsFlushedBeforeItsNameAndReadableAsAnyOther)
{
    const QString out = dir.filePath(QStringLiteral("out.webm"));
    // Fixes the mask while open() runs, so the mode expected below does not depend on the
    // caller's: 0666 without 022 is 0644.
    const mode_t mask = ::umask(022);
    StreamedFile file(out);
    QString reason;
    ASSERT_TRUE(file.open(&reason)) << reason.toStdString();
    ::umask(mask);
    EXPECT_NE(file.writePath(), out);
    fill(file.writePath(), "video");
    ASSERT_TRUE(file.commit(&reason)) << reason.toStdString();
    EXPECT_EQ(read(out), QByteArray("video"));
    EXPECT_EQ(files(), QStringList {QStringLiteral("out.webm")});
    // The file itself is on the disk before it takes the name, then the folder.
    ASSERT_GE(synced.size(), 1);
    EXPECT_EQ(synced[0], file.writePath());
    EXPECT_FALSE(finalExistedAtSync[0]);
    ASSERT_EQ(synced.size(), 2);
    EXPECT_EQ(synced[1], dir.path());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(out).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(StreamedFileTest, AFailureToFinishLeavesTheOldFileAndNoTemporaryOne)
{
    struct Case
    {
        const char *what;
        bool syncFails;
        bool nameBlocked;
    };
    for (const Case c : {Case {"flush fails", true, false}, Case {"rename fails", false, true}}) {
        SCOPED_TRACE(c.what);
        const QString out = dir.filePath(QStringLiteral("out.webm"));
        // The name may be held by a folder or by a file, and each needs its own call to remove it.
        QDir(out).removeRecursively();
        QFile::remove(out);
        fill(out, "old");
        StreamedFile file(out);
        QString reason;
        ASSERT_TRUE(file.open(&reason)) << reason.toStdString();
        fill(file.writePath(), "new");
        syncFails = c.syncFails;
        if (c.nameBlocked) {
            // A folder that is not empty takes the name while the file is written.
            ASSERT_TRUE(QFile::remove(out));
            ASSERT_TRUE(QDir().mkpath(out + QStringLiteral("/inside")));
        }
        // With the name blocked, the flush succeeds and the rename fails, because a plain file
        // cannot replace a directory.
        EXPECT_FALSE(file.commit(&reason));
        EXPECT_FALSE(reason.isEmpty());
        if (!c.nameBlocked) {
            EXPECT_EQ(read(out), QByteArray("old"));
        }
        EXPECT_FALSE(QFileInfo::exists(file.writePath()));
        // The listing holds files only, so the blocking folder does not appear and the expected
        // list is empty.
        EXPECT_EQ(files(), c.nameBlocked ? QStringList() : QStringList {QStringLiteral("out.webm")});
        syncFails = false;
    }
}

TEST_F(StreamedFileTest, AFreshFileNeverReplacesOneThatHasItsName)
{
    const QString out = dir.filePath(QStringLiteral("out.webm"));
    fill(out, "first");
    // Cuts the five characters of ".webm" and puts the number before them: "out.webm" with 2 gives
    // "out-2.webm".
    auto numbered = [](const QString &path, int n) {
        return path.left(path.size() - 5) + QLatin1Char('-') + QString::number(n)
            + QStringLiteral(".webm");
    };
    QStringList taken;
    for (const char *bytes : {"second", "third"}) {
        StreamedFile file(out, StreamedFile::Mode::Fresh);
        file.setAlternative(numbered);
        QString reason;
        ASSERT_TRUE(file.open(&reason));
        fill(file.writePath(), bytes);
        ASSERT_TRUE(file.commit(&reason)) << reason.toStdString();
        // The name is read after commit(), since it can differ from the one requested: the second
        // round finds out.webm and out-2.webm taken and ends at out-3.webm.
        taken.append(QFileInfo(file.finalPath()).fileName());
        EXPECT_EQ(read(file.finalPath()), QByteArray(bytes));
    }
    EXPECT_EQ(taken, QStringList({QStringLiteral("out-2.webm"), QStringLiteral("out-3.webm")}));
    EXPECT_EQ(read(out), QByteArray("first"));
    EXPECT_EQ(files().size(), 3);
}
