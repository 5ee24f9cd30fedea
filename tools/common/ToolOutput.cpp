/*
 * Gives the command line tools a common way to report errors, read an input file and write a
 * result. The methods that return an int return an exit code: 0 when all went well, otherwise a
 * code whose message is already on standard error, so a caller can return it without printing
 * more. On the input side files are refused by kind before their contents are used. On the output
 * side writeWhole sends "-" to writeStdout and hands other paths to WholeFile, once they are known
 * not to be an input.
 */
#include "ToolOutput.h"

#include "platform/WholeFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char NotRegular[] = "通常のファイルではありません (not a regular file)";
const char SameAsInput[] = "入力と同じファイルです (the same file as an input)";

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The same file by device and inode, so that a link or another spelling
// of the path counts too.
bool sameFile(const QString &a, const QString &b)
{
    struct stat sa
    { };
    struct stat sb
    { };
    // A path that cannot be looked up makes this false, so an output that does not exist yet never
    // counts as an input.
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0
        && ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev
        && sa.st_ino == sb.st_ino;
}

} // namespace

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
    // Passing the three texts in one call fills the places in a single pass, so a "%2" within a
    // file name is printed as it is.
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

// A negative limit reads the whole file. Otherwise at most that many bytes are read and a longer
// file is no error: with limit 10, a file of 25 bytes gives its first 10.
int ToolOutput::readFile(const QString &path, QByteArray &bytes, qint64 limit) const
{
    const QString cannotRead = QString::fromUtf8(m_cannotRead);
    auto failWith = [&](const QString &reason) {
        return fail(path, QStringLiteral("%1: %2").arg(cannotRead, reason));
    };
    // Opened without waiting, so that a named pipe with no writer is
    // refused at once instead of holding the tool.
    const int fd
        = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return failWith(systemReason(errno));
    struct stat st
    { };
    // The open descriptor is examined, not the path, so the file that was checked is the one that
    // is read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return failWith(QString::fromUtf8(NotRegular));
    }
    QFile file;
    // Once open succeeds, the QFile closes the descriptor. When it fails, the descriptor is still
    // ours to close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return failWith(file.errorString());
    }
    bytes = limit < 0 ? file.readAll() : file.read(limit);
    // A failed read can look like a short or empty file, and error() tells them apart.
    if (file.error() != QFileDevice::NoError)
        return failWith(file.errorString());
    return 0;
}

int ToolOutput::refuseSpecialInput(const QString &path) const
{
    struct stat st
    { };
    // A path that cannot be looked up passes, which leaves that error to the code that opens it. A
    // folder passes too.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || S_ISREG(st.st_mode)
        || S_ISDIR(st.st_mode))
        return 0;
    return fail(path,
        QStringLiteral("%1: %2").arg(
            QString::fromUtf8(m_cannotRead), QString::fromUtf8(NotRegular)));
}

int ToolOutput::writeWhole(
    const QString &path, const QByteArray &bytes, const QStringList &inputs) const
{
    if (path == QLatin1String("-"))
        return writeStdout(bytes);
    const QString cannotWrite = QString::fromUtf8(m_cannotWrite);
    // Compared before the write, which would otherwise replace the input.
    for (const QString &input : inputs) {
        if (sameFile(input, path))
            return fail(
                path, QStringLiteral("%1: %2").arg(cannotWrite, QString::fromUtf8(SameAsInput)));
    }
    const WholeFile::Result written = WholeFile::write(path, bytes);
    if (!written.ok)
        return fail(path, QStringLiteral("%1: %2").arg(cannotWrite, written.reason));
    return 0;
}

bool ToolOutput::isStandardOutput(const QString &path)
{
    if (path == QLatin1String("-"))
        return true;
    struct stat named
    { };
    struct stat out
    { };
    // Device and inode also recognise /dev/stdout, or the file that standard output was redirected
    // to.
    return ::stat(QFile::encodeName(path).constData(), &named) == 0
        && ::fstat(STDOUT_FILENO, &out) == 0 && named.st_dev == out.st_dev
        && named.st_ino == out.st_ino;
}

int ToolOutput::writeStdout(const QByteArray &bytes) const
{
    const auto size = static_cast<size_t>(bytes.size());
    // fwrite may only fill the buffer, so a full disk can first show when fflush empties it.
    if (std::fwrite(bytes.constData(), 1, size, stdout) != size || std::fflush(stdout) != 0)
        return fail(QStringLiteral("stdout"), QString::fromUtf8(m_cannotWrite));
    return 0;
}
