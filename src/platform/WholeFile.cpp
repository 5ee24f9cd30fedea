#include "platform/WholeFile.h"

#include "platform/FileSync.h"
#include "platform/UniqueFd.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Result = WholeFile::Result;

Result systemFailure(int error, bool opening)
{
    return Result::failure(error, opening, QString::fromLocal8Bit(std::strerror(error)));
}

// The descriptor that /dev/stdout, /dev/stderr, /dev/fd/N or
// /proc/self/fd/N stand for, or -1. Such a path is written through the
// descriptor itself: reopened, a redirection to a file would lose its
// offset or its append mode, and replacing it would write where the
// shell no longer looks.
int descriptorOf(const QString &path)
{
    if (path == QLatin1String("/dev/stdout"))
        return STDOUT_FILENO;
    if (path == QLatin1String("/dev/stderr"))
        return STDERR_FILENO;
    static const QRegularExpression numbered(QStringLiteral("^/(?:dev|proc/self)/fd/(\\d{1,9})$"));
    const QRegularExpressionMatch match = numbered.match(path);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

Result writeAll(int fd, QByteArrayView bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return systemFailure(n < 0 ? errno : EIO, false);
        done += qsizetype(n);
    }
    return {};
}

// A file of the same kind as its descriptor: a regular file's bytes must
// reach the disk, the others have no disk to reach.
Result syncIfRegular(int fd)
{
    struct stat st
    { };
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && FileSync::sync(fd) != 0)
        return systemFailure(errno, false);
    return {};
}

Result writeIntoDescriptor(int fd, QByteArrayView bytes)
{
    if (::fcntl(fd, F_GETFD) < 0)
        return systemFailure(EBADF, true);
    if (Result written = writeAll(fd, bytes); !written.ok)
        return written;
    return syncIfRegular(fd);
}

Result writeInto(const QString &path, QByteArrayView bytes, bool pipe, WholeFile::PipeReader reader)
{
    // No O_TRUNC: a device or a pipe has nothing to cut, and the file
    // stays what it is.
    int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY;
    const bool noWait = pipe && reader == WholeFile::PipeReader::DoNotWait;
    if (noWait)
        flags |= O_NONBLOCK; // ENXIO at once when no one reads
    const QByteArray name = QFile::encodeName(path);
    int fd = -1;
    do
        fd = ::open(name.constData(), flags);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return systemFailure(errno, true);
    const UniqueFd opened(fd);
    // Once a reader is there, a full pipe is waited for, not given up on.
    if (noWait && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        return systemFailure(errno, true);
    return writeIntoDescriptor(fd, bytes);
}

Result saveFileFailure(QSaveFile &file, bool opening)
{
    const int error = errno;
    // Cancelling would put its own words in place of the reason.
    const QString reason = file.errorString();
    file.cancelWriting();
    return Result::failure(error, opening, reason);
}

} // namespace

WholeFile::Result WholeFile::Result::failure(int error, bool opening, const QString &reason)
{
    Result r;
    r.ok = false;
    r.error = error;
    r.opening = opening;
    r.reason = reason;
    return r;
}

WholeFile::Result WholeFile::write(const QString &path, QByteArrayView bytes, PipeReader pipeReader,
    const SaveFileFactory &openSaveFile)
{
    if (const int fd = descriptorOf(path); fd >= 0)
        return writeIntoDescriptor(fd, bytes);

    struct stat st
    { };
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode))
            return systemFailure(EISDIR, true);
        return writeInto(path, bytes, S_ISFIFO(st.st_mode), pipeReader);
    }

    const std::unique_ptr<QSaveFile> file
        = openSaveFile ? openSaveFile(path) : std::make_unique<QSaveFile>(path);
    errno = 0;
    // Unbuffered, so that each write's result is the disk's answer; a
    // buffered write fails only inside commit(), which still replaces the
    // old file with the cut one.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return saveFileFailure(*file, true);
    qsizetype done = 0;
    while (done < bytes.size()) {
        errno = 0;
        const qint64 n = file->write(bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            return saveFileFailure(*file, false);
        done += qsizetype(n);
    }
    errno = 0;
    if (!file->flush() || file->error() != QFileDevice::NoError)
        return saveFileFailure(*file, false);
    // commit() syncs too, but does not say whether that worked.
    if (FileSync::sync(int(file->handle())) != 0) {
        const int error = errno;
        file->cancelWriting();
        return systemFailure(error, false);
    }
    errno = 0;
    if (!file->commit())
        return saveFileFailure(*file, false);
    return {};
}
