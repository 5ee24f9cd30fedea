#include "ToolOutput.h"

#include <QFile>
#include <QSaveFile>

void ToolOutput::printText(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

void ToolOutput::printLine(std::FILE *stream, const QString &text)
{
    printText(stream, text + QLatin1Char('\n'));
}

bool ToolOutput::asksForHelp(const QStringList &args)
{
    return args.size() == 1
        && (args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h"));
}

void ToolOutput::error(const QString &text) const
{
    printLine(stderr, QStringLiteral("%1: %2").arg(QString::fromUtf8(m_name), text));
}

int ToolOutput::fail(const QString &place, const QString &message) const
{
    printLine(stderr, QStringLiteral("%1: %2: %3").arg(QString::fromUtf8(m_name), place, message));
    return ExitFailure;
}

int ToolOutput::usage(const QString &reason) const
{
    if (!reason.isEmpty())
        error(reason);
    std::fputs(m_usage, stderr);
    return ExitUsage;
}

int ToolOutput::help() const
{
    std::fputs(m_usage, stdout);
    return 0;
}

int ToolOutput::readFile(const QString &path, QByteArray &bytes, qint64 limit) const
{
    const QString cannotRead = QString::fromUtf8(m_cannotRead);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(path, QStringLiteral("%1: %2").arg(cannotRead, file.errorString()));
    bytes = limit < 0 ? file.readAll() : file.read(limit);
    if (file.error() != QFileDevice::NoError)
        return fail(path, QStringLiteral("%1: %2").arg(cannotRead, file.errorString()));
    return 0;
}

int ToolOutput::writeWhole(const QString &path, const QByteArray &bytes) const
{
    const QString cannotWrite = QString::fromUtf8(m_cannotWrite);
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return fail(path, QStringLiteral("%1: %2").arg(cannotWrite, out.errorString()));
    if (out.write(bytes) != bytes.size() || !out.commit()) {
        // Cancelling would put its own words in place of the reason.
        const QString reason = out.errorString();
        out.cancelWriting();
        return fail(path, QStringLiteral("%1: %2").arg(cannotWrite, reason));
    }
    return 0;
}

int ToolOutput::writeStdout(const QByteArray &bytes) const
{
    const auto size = static_cast<size_t>(bytes.size());
    if (std::fwrite(bytes.constData(), 1, size, stdout) != size || std::fflush(stdout) != 0)
        return fail(QStringLiteral("stdout"), QString::fromUtf8(m_cannotWrite));
    return 0;
}
