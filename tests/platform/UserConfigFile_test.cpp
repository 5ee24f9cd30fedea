/*
 * Checks UserConfigFile against real files: its settings must read what QSettings wrote, and
 * save() must write a form that QSettings reads back. The usual path is to put something at a file
 * name, construct the object, change a value through settings(), call save() and look at the
 * folder again. Where the name holds a pipe, a folder or an oversized file, the defaults apply and
 * a line goes to stderr. Work on a pipe runs on a second thread with a limit of 10 s, so a blocked
 * call turns into a failed test.
 */
#include "FullDisk.h"

#include <gtest/gtest.h>

#include "platform/UserConfigFile.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An unreadable file and an empty one both give no bytes, so a caller that compares contents has
// to check first that there are some.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a user's file holds today, written by QSettings itself.
void writeWithQSettings(const QString &path)
{
    QSettings settings(path, QSettings::IniFormat);
    settings.setValue(QStringLiteral("BoardView/factor"), 3);
    settings.setValue(QStringLiteral("BoardView/fullScreen"), true);
    settings.setValue(QStringLiteral("BoardView/screen"), QStringLiteral("画面 2, 左"));
    // The length is given because the second byte is NUL, at which a plain C string would end. The
    // bytes also need escaping in the INI form, the line break above all.
    settings.setValue(QStringLiteral("RouteList/geometry"), QByteArray("\x01\x00\xff=\n", 5));
    settings.sync();
}

void expectTheUsersValues(const QSettings &settings)
{
    EXPECT_EQ(settings.value(QStringLiteral("BoardView/factor")).toInt(), 3);
    EXPECT_EQ(
        settings.value(QStringLiteral("BoardView/fullScreen")).toString(), QStringLiteral("true"));
    EXPECT_EQ(settings.value(QStringLiteral("BoardView/screen")).toString(),
        QStringLiteral("画面 2, 左"));
    EXPECT_EQ(settings.value(QStringLiteral("RouteList/geometry")).toByteArray(),
        QByteArray("\x01\x00\xff=\n", 5));
}

} // namespace

TEST(UserConfigFileTest, AFileQSettingsWroteIsReadAndWrittenInTheSameForm)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("boardview.conf"));
    writeWithQSettings(path);
    {
        UserConfigFile file(path);
        expectTheUsersValues(file.settings());
        file.settings().setValue(QStringLiteral("BoardView/factor"), 4);
        ASSERT_TRUE(file.save().ok);
    }
    // QSettings reads back what was saved, and what was not touched is kept.
    QSettings back(path, QSettings::IniFormat);
    EXPECT_EQ(back.value(QStringLiteral("BoardView/factor")).toInt(), 4);
    EXPECT_EQ(
        back.value(QStringLiteral("BoardView/screen")).toString(), QStringLiteral("画面 2, 左"));
    // Hidden names are listed too, so a temporary file left beside the saved one would show up
    // here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
        QStringList {QStringLiteral("boardview.conf")});

    // A folder that does not exist yet is made.
    const QString deeper = dir.filePath(QStringLiteral("a/b/routelist.conf"));
    UserConfigFile fresh(deeper);
    EXPECT_TRUE(fresh.settings().allKeys().isEmpty());
    fresh.settings().setValue(QStringLiteral("RouteList/geometry"), QByteArray("xy"));
    ASSERT_TRUE(fresh.save().ok);
    EXPECT_EQ(QSettings(deeper, QSettings::IniFormat)
                  .value(QStringLiteral("RouteList/geometry"))
                  .toByteArray(),
        QByteArray("xy"));
}

TEST(UserConfigFileTest, WhatIsNotASaneRegularFileGivesTheDefaultsAndSaysSoOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case
    {
        const char *what;
        std::function<bool(const QString &)> make;
        const char *says;
    };
    const Case cases[] = {
        {"a named pipe no one writes",
            [](const QString &p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; },
            "not a regular file"},
        {"a folder", [](const QString &p) { return QDir().mkdir(p); }, "not a regular file"},
        {"a file of 200 MB",
            [](const QString &p) {
                QFile f(p);
                if (!f.open(QIODevice::WriteOnly))
                    return false;
                f.write("[BoardView]\nfactor=3\n");
                // Growing the file by resize writes no data for the added length, so 200 MB costs
                // little time and, where the file system keeps holes, little space.
                return f.resize(200LL * 1024 * 1024);
            },
            "larger than 1048576 bytes"},
        {"a file one byte too large",
            [](const QString &p) {
                QFile f(p);
                if (!f.open(QIODevice::WriteOnly))
                    return false;
                f.write("[BoardView]\nfactor=3\n");
                // The limit itself is allowed, so MaxBytes + 1 is the smallest size to be refused;
                // the file of exactly MaxBytes further down is read.
                return f.resize(UserConfigFile::MaxBytes + 1);
            },
            "larger than 1048576 bytes"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("case%1.conf").arg(++n));
        ASSERT_TRUE(c.make(path));
        ::testing::internal::CaptureStderr();
        // Off the test's thread, so that a read that waits fails the test
        // rather than hanging it.
        auto read = std::async(std::launch::async, [&path] {
            QStringList keys;
            // Two objects read the same path in turn, while the checks below allow the message
            // only once: the second must stay quiet.
            for (int i = 0; i < 2; ++i) {
                UserConfigFile file(path);
                keys += file.settings().allKeys();
            }
            return keys;
        });
        // std::launch::async matters here: a deferred task would not start during wait_for, and
        // the wait would report it as not ready.
        const bool done = read.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        if (!done) {
            // Lets a reader stuck on the pipe go: both ends open at once never wait.
            const int writer = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
            // The thread uses path by reference, so it has to end before this round of the loop
            // does.
            read.wait();
            ::close(writer);
        }
        // Capturing has to end before the check of done, since a failed ASSERT leaves the test and
        // would keep stderr captured.
        const std::string said = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(done) << "reading waited";
        EXPECT_TRUE(read.get().isEmpty());
        const std::string line = QStringLiteral("%1 is not read, the defaults are used: %2")
                                     .arg(QDir::toNativeSeparators(path), QLatin1String(c.says))
                                     .toStdString();
        const auto first = said.find(line);
        EXPECT_NE(first, std::string::npos) << said;
        EXPECT_EQ(said.find(line, first + 1), std::string::npos) << "said twice: " << said;
    }

    // A regular file just within the limit is read.
    const QString fits = dir.filePath(QStringLiteral("fits.conf"));
    {
        QFile f(fits);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray head = "[BoardView]\nfactor=3\n";
        // The head has 21 bytes and line breaks fill the rest, so the size is MaxBytes to the
        // byte. QFile buffers the write; the end of the block closes the file before it is read.
        f.write(head + QByteArray(UserConfigFile::MaxBytes - head.size(), '\n'));
    }
    UserConfigFile file(fits);
    EXPECT_EQ(file.settings().value(QStringLiteral("BoardView/factor")).toInt(), 3);
}

TEST(UserConfigFileTest, AFullDiskKeepsTheOldFile)
{
    SmallTmpfs disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason.toStdString();
    const QString path = disk.filePath(QStringLiteral("boardview.conf"));
    writeWithQSettings(path);
    const QByteArray old = readAll(path);
    ASSERT_FALSE(old.isEmpty());
    // Filling comes after the old file is in place, so the save finds no room for its longer text
    // of 3000 characters.
    ASSERT_TRUE(disk.fill());

    UserConfigFile file(path);
    file.settings().setValue(QStringLiteral("BoardView/screen"), QString(3000, u'x'));
    const WholeFile::Result saved = file.save();
    EXPECT_FALSE(saved.ok);
    EXPECT_EQ(saved.error, ENOSPC) << saved.reason.toStdString();
    EXPECT_EQ(readAll(path), old);
    EXPECT_EQ(disk.files(), QStringList {QStringLiteral("boardview.conf")});
}

TEST(UserConfigFileTest, APipeWithNoReaderIsNotWaitedForWhenSaving)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("speech.conf"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    ::testing::internal::CaptureStderr();
    // Constructor and save() both run on the second thread, since either could wait for the other
    // end of the pipe.
    auto save = std::async(std::launch::async, [&path] {
        UserConfigFile file(path);
        file.settings().setValue(QStringLiteral("voice/rate"), 2);
        return file.save().ok;
    });
    const bool done = save.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!done) {
        // Both ends open at once never wait, and let a stuck reader or writer go.
        const int reader = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        save.wait();
        ::close(reader);
    }
    ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(done) << "saving waited for a reader";
    EXPECT_FALSE(save.get());
    struct stat st = {};
    // lstat looks at the name itself, so a pipe replaced by a regular file or a link would be
    // noticed.
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}
