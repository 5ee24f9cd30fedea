/*
 * Runs the built program in a temporary folder on a test desktop and ends it again. The
 * constructor puts the executable in the folder, start() launches it and waits for its panel's
 * window, and stop() asks it to end and judges how it did. The folder outlives single runs, so
 * settings written by one run are there for the next.
 */
#include "DesktopProgram.h"

#include <QFile>

#include <unistd.h>

namespace {

const QString Program = QStringLiteral("KirevoVoz4");

} // namespace

DesktopProgram::DesktopProgram(const DesktopSession &desktop)
    : m_desktop(desktop)
    // In the build folder, so that a hard link to the executable can be made.
    , m_folder(QStringLiteral(KIREVO_BINARY_DIR "/desktop-test-XXXXXX"))
{
    // m_prepared stays false here, which prepared() reports to the caller.
    if (!m_folder.isValid())
        return;
    const QByteArray from = QFile::encodeName(QStringLiteral(KIREVO_BINARY_DIR "/") + Program);
    const QByteArray to = QFile::encodeName(m_folder.filePath(Program));
    // A symbolic link would not do: the program finds its folder through
    // the executable's real path.
    m_prepared = ::link(from.constData(), to.constData()) == 0
        || QFile::copy(QFile::decodeName(from), QFile::decodeName(to));
}

DesktopProgram::~DesktopProgram()
{
    // A program still running is killed without a chance to write its settings; only stop() ends
    // it gently.
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}

QString DesktopProgram::start()
{
    m_process = std::make_unique<QProcess>();
    QProcessEnvironment env = m_desktop.environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    m_process->setProcessEnvironment(env);
    m_process->setWorkingDirectory(m_folder.path());
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->start(m_folder.filePath(Program), {});
    if (!m_process->waitForStarted(10000))
        return {};
    // An empty string means that the program did not start or that no panel appeared within 30
    // seconds. In the second case it may still be running.
    return m_desktop.findWindow(pid(), QStringLiteral("^集中操作盤$"), 30000).value_or(QString());
}

bool DesktopProgram::stop()
{
    if (!m_process)
        return false;
    m_process->terminate();
    const bool ended = m_process->waitForFinished(30000);
    // The output is added to that of earlier runs, not put in its place.
    m_output += QString::fromLocal8Bit(m_process->readAll());
    if (!ended) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
    return ended && m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0;
}

qint64 DesktopProgram::pid() const
{
    // Gives 0 before the first start, and QProcess also reports 0 once the program has ended.
    return m_process ? m_process->processId() : 0;
}

QString DesktopProgram::settingsPath() const
{
    return m_folder.filePath(Program + QStringLiteral(".in4"));
}

QByteArray DesktopProgram::settings() const
{
    QFile file(settingsPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool DesktopProgram::addFile(const QString &name, const QByteArray &bytes) const
{
    QFile file(m_folder.filePath(name));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}
