#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

// Runs a built command-line tool in a folder of its own, as a user would
// from a shell, and keeps what it printed as bytes.
class ToolFixture : public ::testing::Test
{
protected:
    struct ToolRun
    {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;

        QString outText() const { return QString::fromUtf8(out); }
        QString errText() const { return QString::fromUtf8(err); }
    };

    // The tool's file name in the build folder, such as "kirevo-hy3".
    explicit ToolFixture(const QString &tool)
        : m_tool(QStringLiteral(KIREVO_BINARY_DIR "/") + tool)
    { }

    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // What the programs run with; a test that must keep the user's own
    // configuration out of reach gives them another.
    virtual QProcessEnvironment environment() const
    {
        return QProcessEnvironment::systemEnvironment();
    }

    QString path(const QString &name) const { return dir.filePath(name); }

    void writeFile(const QString &name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QByteArray readFile(const QString &name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    ToolRun run(const QStringList &arguments) const { return run(m_tool, arguments); }

    ToolRun run(const QString &program, const QStringList &arguments) const
    {
        QProcess process;
        process.setWorkingDirectory(dir.path());
        process.setProcessEnvironment(environment());
        if (!stdoutFile.isEmpty())
            process.setStandardOutputFile(stdoutFile);
        if (childSetup)
            process.setChildProcessModifier(childSetup);
        process.start(program, arguments);
        ToolRun result;
        if (!process.waitForFinished(60000)) {
            ADD_FAILURE() << "did not finish: " << program.toStdString() << ": "
                          << process.errorString().toStdString();
            process.kill();
            process.waitForFinished();
            return result;
        }
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
        return result;
    }

    QTemporaryDir dir;
    // Where the programs' standard output goes instead of being kept.
    QString stdoutFile;
    // Run in the child before the program starts, such as a limit to set.
    std::function<void()> childSetup;

private:
    QString m_tool;
};
