#include "platform/StreamedFile.h"

#include "platform/UniqueFd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

StreamedFile::SyncHandler &syncHandler()
{
    static StreamedFile::SyncHandler handler;
    return handler;
}

int syncFd(int fd)
{
    return syncHandler() ? syncHandler()(fd) : ::fsync(fd);
}

bool syncPath(const QString &path, int flags, QString *reason)
{
    const UniqueFd fd(::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC));
    if (!fd.valid() || syncFd(fd.get()) != 0) {
        if (reason)
            *reason = systemReason(errno);
        return false;
    }
    return true;
}

} // namespace

StreamedFile::StreamedFile(QString finalPath, Mode mode)
    : m_finalPath(std::move(finalPath))
    , m_direct(mode == Mode::Straight)
    , m_fresh(mode == Mode::Fresh)
{ }

StreamedFile::~StreamedFile()
{
    discard();
}

void StreamedFile::setSyncHandler(SyncHandler handler)
{
    syncHandler() = std::move(handler);
}

bool StreamedFile::open(QString *reason)
{
    if (m_direct) {
        m_writePath = m_finalPath;
        return true;
    }
    // A link is kept: the file it names is the one replaced.
    const QFileInfo linked(m_finalPath);
    if (linked.isSymLink() && linked.exists())
        m_finalPath = linked.canonicalFilePath();
    struct stat st
    { };
    const QByteArray final = QFile::encodeName(m_finalPath);
    if (::stat(final.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) {
            if (reason)
                *reason = systemReason(EISDIR);
            return false;
        }
        m_direct = true;
        m_writePath = m_finalPath;
        return true;
    }
    const QFileInfo info(m_finalPath);
    QByteArray pattern
        = QFile::encodeName(info.dir().filePath(QLatin1Char('.') + info.fileName() + ".XXXXXX"));
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        if (reason)
            *reason = systemReason(errno);
        return false;
    }
    // mkstemp makes the file for its owner alone; a finished video is as
    // readable as any other file the user saves.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    // The lock goes with this process, however it ends.
    ::flock(fd, LOCK_EX | LOCK_NB);
    m_lock = fd;
    m_writePath = QFile::decodeName(pattern);
    return true;
}

bool StreamedFile::isTemporaryName(const QString &fileName, const QString &outputName)
{
    // mkstemp's six characters are letters and digits.
    constexpr int Suffix = 6;
    if (outputName.isEmpty() || fileName.size() != outputName.size() + 2 + Suffix
        || !fileName.startsWith(QLatin1Char('.'))
        || QStringView(fileName).mid(1, outputName.size()) != outputName
        || fileName[outputName.size() + 1] != QLatin1Char('.'))
        return false;
    for (const QChar c : QStringView(fileName).last(Suffix)) {
        if (!(c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))))
            return false;
    }
    return true;
}

int StreamedFile::claimAbandoned(const QString &path, struct stat *status)
{
    // Not followed: a link of that name is nothing a writer made.
    const int fd = ::open(
        QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st
    { };
    // A file being written holds the lock until its process ends.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()
        || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    if (status)
        *status = st;
    return fd;
}

int StreamedFile::removeAbandoned(const QString &finalPath)
{
    // The temporary goes where open() puts it: beside the file a link names.
    QString output = finalPath;
    const QFileInfo linked(output);
    if (linked.isSymLink() && linked.exists())
        output = linked.canonicalFilePath();
    const QFileInfo info(output);
    const QString outputName = info.fileName();
    QDir dir = info.dir();
    int removed = 0;
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!isTemporaryName(name, outputName))
            continue;
        const QString path = dir.filePath(name);
        struct stat held
        { };
        const UniqueFd fd(claimAbandoned(path, &held));
        if (!fd.valid())
            continue;
        // Only the very file looked at goes, not one put in its place since.
        struct stat now
        { };
        const QByteArray encoded = QFile::encodeName(path);
        if (::lstat(encoded.constData(), &now) == 0 && now.st_dev == held.st_dev
            && now.st_ino == held.st_ino && ::unlink(encoded.constData()) == 0)
            ++removed;
    }
    return removed;
}

bool StreamedFile::giveName(QString *reason)
{
    const QByteArray from = QFile::encodeName(m_writePath);
    if (!m_fresh) {
        if (::rename(from.constData(), QFile::encodeName(m_finalPath).constData()) == 0)
            return true;
        if (reason)
            *reason = systemReason(errno);
        return false;
    }
    // A new link fails on a name that is taken, where a rename would replace it.
    const QString wanted = m_finalPath;
    for (int n = 1; n < 1000; ++n) {
        const QString candidate = n == 1 ? wanted
            : m_alternative             ? m_alternative(wanted, n)
                                        : wanted + QLatin1Char('.') + QString::number(n);
        if (::link(from.constData(), QFile::encodeName(candidate).constData()) == 0) {
            ::unlink(from.constData());
            m_finalPath = candidate;
            return true;
        }
        // A disk without links (FAT): the name is looked at, then taken.
        if ((errno == EPERM || errno == EOPNOTSUPP) && !QFileInfo::exists(candidate)) {
            if (::rename(from.constData(), QFile::encodeName(candidate).constData()) == 0) {
                m_finalPath = candidate;
                return true;
            }
        }
        if (errno != EEXIST && errno != EPERM && errno != EOPNOTSUPP) {
            if (reason)
                *reason = systemReason(errno);
            return false;
        }
    }
    if (reason)
        *reason = systemReason(EEXIST);
    return false;
}

bool StreamedFile::commit(QString *reason)
{
    if (m_done || m_writePath.isEmpty())
        return false;
    if (m_direct) {
        m_done = true;
        return true;
    }
    if (!syncPath(m_writePath, O_RDONLY, reason)) {
        discard();
        return false;
    }
    if (!giveName(reason)) {
        discard();
        return false;
    }
    m_done = true;
    if (m_lock >= 0)
        ::close(std::exchange(m_lock, -1));
    // The new name is safe only once the folder itself is on the disk.
    syncPath(QFileInfo(m_finalPath).absolutePath(), O_RDONLY | O_DIRECTORY, nullptr);
    return true;
}

void StreamedFile::discard()
{
    if (m_done || m_writePath.isEmpty())
        return;
    m_done = true;
    if (!m_direct)
        ::unlink(QFile::encodeName(m_writePath).constData());
    if (m_lock >= 0)
        ::close(std::exchange(m_lock, -1));
}
