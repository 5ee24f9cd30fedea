/*
 * Commits sets of file changes with WholeFileSet and checks that they go in whole or not at all.
 * Folder lays out the old files, builds a set of three writes and one removal, and tells whether
 * the old state is still there. One test commits it plainly, one makes a chosen step fail through
 * the callback given to commit(), and one runs into a disk that is really full. After a failure
 * the result names the file at fault, and the old contents and the folder's listing must be as
 * before.
 */
#include <gtest/gtest.h>

#include "FullDisk.h"
#include "platform/WholeFileSet.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>

#include <sys/stat.h>

namespace {

using Step = WholeFileSet::Step;

// The text (none) keeps a missing file apart from an empty one.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

// A failed ASSERT leaves only this helper, not the test that called it, so the test runs on but is
// marked as failed.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Three files as an import writes them: two replace old ones, the third
// (between them) is new, and a fourth old one goes.
struct Folder
{
    QString path;
    QString fare() const { return path + QStringLiteral("/12.hy3"); }
    QString name() const { return path + QStringLiteral("/12.name.txt"); }
    QString tape() const { return path + QStringLiteral("/12tp.csv"); }
    QString gone() const { return path + QStringLiteral("/12.old.txt"); }

    // One old file gets 0640, so that a new file with the usual default permission bits can be
    // told from one that took over the old mode.
    void writeOld() const
    {
        writeBytes(fare(), "old fare");
        writeBytes(tape(), "old tape");
        writeBytes(gone(), "old extra");
        ::chmod(QFile::encodeName(fare()).constData(), 0640);
    }
    // The order of the calls is the numbering that commit() hands to its callback: fare 0, name 1,
    // tape 2, gone 3. Reordering them would break the table of failing steps.
    WholeFileSet set(const QByteArray &fareBytes = "new fare") const
    {
        WholeFileSet files;
        files.add(fare(), fareBytes);
        files.add(name(), "new name\n");
        files.add(tape(), "new tape");
        files.remove(gone());
        return files;
    }
    // The listing finds what the single checks do not: a leftover temporary file or second name,
    // hidden ones included.
    void expectOld() const
    {
        EXPECT_EQ(readAll(fare()), "old fare");
        EXPECT_FALSE(QFile::exists(name()));
        EXPECT_EQ(readAll(tape()), "old tape");
        EXPECT_EQ(readAll(gone()), "old extra");
        EXPECT_EQ(entries(path),
            (QStringList {QStringLiteral("12.hy3"), QStringLiteral("12.old.txt"),
                QStringLiteral("12tp.csv")}));
    }
};

} // namespace

TEST(WholeFileSet, WritesEveryFileKeepingTheOldModesAndLeavesNothingBeside)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const Folder folder {dir.path()};
    folder.writeOld();
    const WholeFileSet::Result result = folder.set().commit();
    ASSERT_TRUE(result.ok) << result.failure.reason.toStdString();
    EXPECT_EQ(readAll(folder.fare()), "new fare");
    EXPECT_EQ(readAll(folder.name()), "new name\n");
    EXPECT_EQ(readAll(folder.tape()), "new tape");
    EXPECT_FALSE(QFile::exists(folder.gone()));
    EXPECT_EQ(entries(folder.path),
        (QStringList {
            QStringLiteral("12.hy3"), QStringLiteral("12.name.txt"), QStringLiteral("12tp.csv")}));
    struct stat st
    { };
    ASSERT_EQ(::stat(QFile::encodeName(folder.fare()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(WholeFileSet, AFailureAtAnyStepOfAnyFileChangesNoOldFile)
{
    // The number is the file's index in the set. Step::Keep is tried for 0 and 3, which both have
    // an old file; the one at 1 has none to keep. When Replace fails at 2, files 0 and 1 come
    // earlier in the set and must still end up as they were.
    const struct
    {
        const char *name;
        Step step;
        qsizetype file;
        const char *failedFile;
    } cases[] = {
        {"writing the first", Step::Write, 0, "12.hy3"},
        {"writing the second", Step::Write, 1, "12.name.txt"},
        {"syncing the third", Step::Sync, 2, "12tp.csv"},
        {"keeping the first", Step::Keep, 0, "12.hy3"},
        {"keeping the one that goes", Step::Keep, 3, "12.old.txt"},
        {"replacing the first", Step::Replace, 0, "12.hy3"},
        {"replacing the second", Step::Replace, 1, "12.name.txt"},
        {"replacing the third", Step::Replace, 2, "12tp.csv"},
        {"removing the fourth", Step::Replace, 3, "12.old.txt"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const Folder folder {dir.path()};
        folder.writeOld();
        // The callback gives 0 to let a step go ahead and an errno value to make it fail, so with
        // Replace and 2 just the third file's replacing fails, with ENOSPC.
        const WholeFileSet::Result result = folder.set().commit([&](Step step, qsizetype file) {
            return step == c.step && file == c.file ? ENOSPC : 0;
        });
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.path, dir.filePath(QString::fromLatin1(c.failedFile)));
        EXPECT_EQ(result.failure.error, ENOSPC);
        EXPECT_FALSE(result.failure.reason.isEmpty());
        EXPECT_TRUE(result.notRestored.isEmpty());
        folder.expectOld();
        struct stat st
        { };
        ASSERT_EQ(::stat(QFile::encodeName(folder.fare()).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u);
    }
}

TEST(WholeFileSet, AFullDiskAtTheThirdFileChangesNoOldFile)
{
    SmallTmpfs disk("size=64k,nr_inodes=64,mode=0700");
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason.toStdString();
    const Folder folder {disk.path()};
    folder.writeOld();
    // The first two fit; the third finds the disk full part way.
    QByteArray large(40 * 1024, 'x');
    WholeFileSet files;
    files.add(folder.fare(), "new fare");
    files.add(folder.name(), "new name\n");
    files.add(folder.tape(), large);
    files.remove(folder.gone());
    {
        QFile filler(disk.filePath(QStringLiteral(".filler")));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        // Of the 16 pages, the old files hold 3; leave 4, room for the two
        // small new files (the old files' second names are links, no room).
        for (int i = 0; i < 16 - 3 - 4; ++i)
            ASSERT_EQ(filler.write(block), block.size());
    }
    // Of the four free pages of 4096 bytes the small files take two, and the two left hold 8 KiB
    // of the 40 KiB wanted, so the tape file fails.
    const WholeFileSet::Result result = files.commit();
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.path, folder.tape());
    EXPECT_EQ(result.failure.error, ENOSPC);
    QStringList left = entries(folder.path);
    left.removeAll(QStringLiteral(".filler"));
    EXPECT_EQ(left,
        (QStringList {
            QStringLiteral("12.hy3"), QStringLiteral("12.old.txt"), QStringLiteral("12tp.csv")}));
    EXPECT_EQ(readAll(folder.fare()), "old fare");
    EXPECT_FALSE(QFile::exists(folder.name()));
    EXPECT_EQ(readAll(folder.tape()), "old tape");
    EXPECT_EQ(readAll(folder.gone()), "old extra");

    // With the room back, the same set goes in whole.
    QFile::remove(disk.filePath(QStringLiteral(".filler")));
    // A failed commit leaves the set usable. Old and new data exist side by side for a while: 3
    // old pages, 2 for the small files and 10 for the large one make 15 of the 16.
    ASSERT_TRUE(files.commit().ok);
    EXPECT_EQ(readAll(folder.tape()), large);
    EXPECT_EQ(readAll(folder.fare()), "new fare");
}
