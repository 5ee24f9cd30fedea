#include "FullDisk.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <QElapsedTimer>

#include <csignal>

#include <sys/mount.h>

namespace {

const QString Program = QStringLiteral("KirevoVoz4");

// The built program, run from a small tmpfs as if installed there: the
// executable is bound onto a file of the disk, so the program finds its
// folder, and writes its settings file, on that disk.
class ProgramOnSmallDisk
{
public:
    ProgramOnSmallDisk()
    {
        if (!disk.mounted()) {
            skipReason = disk.skipReason;
            return;
        }
        QFile placeholder(disk.filePath(Program));
        if (!placeholder.open(QIODevice::WriteOnly)) {
            skipReason = placeholder.errorString();
            return;
        }
        placeholder.close();
        m_bound
            = ::mount(KIREVO_BINARY_DIR "/KirevoVoz4",
                  QFile::encodeName(disk.filePath(Program)).constData(), nullptr, MS_BIND, nullptr)
            == 0;
        if (!m_bound)
            skipReason = QStringLiteral("cannot bind the program onto the disk");
    }
    ~ProgramOnSmallDisk()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
        if (m_bound)
            ::umount2(QFile::encodeName(disk.filePath(Program)).constData(), MNT_DETACH);
    }
    ProgramOnSmallDisk(const ProgramOnSmallDisk &) = delete;
    ProgramOnSmallDisk &operator=(const ProgramOnSmallDisk &) = delete;

    bool ready() const { return m_bound; }

    // Starts the program and waits until it listens for requests to end.
    bool start()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(home.path());
        process.start(disk.filePath(Program), {});
        if (!process.waitForStarted(10000))
            return false;
        // The handler for SIGTERM is in place once the kernel says it is caught.
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 60000 && process.state() == QProcess::Running) {
            if (catchesTermination())
                return true;
            QThread::msleep(20);
        }
        return false;
    }

    void send(int number) const { ::kill(pid_t(process.processId()), number); }

    // Whether the program ended within `ms`.
    bool endsWithin(int ms)
    {
        const bool ended = process.waitForFinished(ms);
        errors += QString::fromUtf8(process.readAllStandardError());
        return ended;
    }

    QByteArray settings() const
    {
        QFile file(disk.filePath(Program + QStringLiteral(".in4")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    SmallTmpfs disk;
    QTemporaryDir home;
    QProcess process;
    QString skipReason;
    QString errors;

    // Waits until the kernel has stopped the program.
    bool isStopped() const
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10000) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(process.processId()));
            if (!stat.open(QIODevice::ReadOnly))
                return false;
            const QByteArray line = stat.readAll();
            // The state follows the command's name, which is in parentheses.
            const qsizetype close = line.lastIndexOf(')');
            if (close > 0 && line.mid(close + 2, 1) == "T")
                return true;
            QThread::msleep(5);
        }
        return false;
    }

private:
    bool catchesTermination() const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(process.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("SigCgt:"))
                return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
        }
        return false;
    }

    bool m_bound = false;
};

} // namespace

TEST(ProgramSignalsTest, ATerminationOnAFullDiskSaysSoOnStandardErrorAndEndsWithAFailure)
{
    ProgramOnSmallDisk run;
    if (!run.ready())
        GTEST_SKIP() << run.skipReason.toStdString();

    // With room, the settings are written and the program ends well.
    ASSERT_TRUE(run.start());
    run.send(SIGTERM);
    ASSERT_TRUE(run.endsWithin(30000));
    EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.process.exitCode(), 0);
    const QByteArray old = run.settings();
    ASSERT_FALSE(old.isEmpty());

    // With none, no one is there to answer a box: it ends at once, says
    // which file and why, and keeps the old file.
    ASSERT_TRUE(run.disk.fill());
    ASSERT_TRUE(run.start());
    run.send(SIGTERM);
    ASSERT_TRUE(run.endsWithin(30000)) << "the program waits after SIGTERM";
    EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(run.process.exitCode(), 0);
    const QString file = run.disk.filePath(Program + QStringLiteral(".in4"));
    // The reason is in the words of Qt's Japanese translation where it is installed.
    const QString reason = run.errors.contains(QStringLiteral("デバイスに空き容量がありません"))
        ? QStringLiteral("デバイスに空き容量がありません")
        : QStringLiteral("No space left on device");
    EXPECT_TRUE(run.errors.contains(
        QStringLiteral("KirevoVoz4: 設定ファイルを書き込めませんでした：%1（理由：%2）")
            .arg(file, reason)))
        << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(
        QStringLiteral("(the settings file could not be written: %1: %2)\n").arg(file, reason)))
        << run.errors.toStdString();
    EXPECT_EQ(run.settings(), old);
    EXPECT_EQ(run.disk.files(), (QStringList {Program, Program + QStringLiteral(".in4")}));
}

TEST(ProgramSignalsTest, ASecondRequestToEndEndsTheProgramAtOnce)
{
    ProgramOnSmallDisk run;
    if (!run.ready())
        GTEST_SKIP() << run.skipReason.toStdString();
    ASSERT_TRUE(run.start());
    // Both requests wait while the program is stopped, so the second one
    // arrives before the first one's orderly end could have finished.
    run.send(SIGSTOP);
    ASSERT_TRUE(run.isStopped());
    run.send(SIGTERM);
    run.send(SIGINT);
    run.send(SIGCONT);
    ASSERT_TRUE(run.endsWithin(10000));
    EXPECT_EQ(run.process.exitStatus(), QProcess::CrashExit);
    EXPECT_TRUE(run.settings().isEmpty());
}
