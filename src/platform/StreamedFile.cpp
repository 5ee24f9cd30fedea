/*
 * Gives a writer a path to fill and then either publishes or removes the result. open() must
 * succeed first, as it settles the write path; the writer fills that path, and commit() syncs it
 * and renames it over the final one. m_done marks the object as finished, so the discard() in the
 * destructor removes only a temporary file that was never committed. In direct mode the write path
 * is the final path, and nothing is synced, renamed or removed.
 */
#include "platform/StreamedFile.h"

#include "platform/UniqueFd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Opens the path anew because the writer had its own descriptor; fsync() flushes the file's data
// whoever wrote it.
bool syncPath(const QString &path, int flags, QString *reason)
{
    const UniqueFd fd(::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC));
    if (!fd.valid() || ::fsync(fd.get()) != 0) {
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
{ }

StreamedFile::~StreamedFile()
{
    discard();
}

bool StreamedFile::open(QString *reason)
{
    if (m_direct) {
        m_writePath = m_finalPath;
        return true;
    }
    // A link is kept: the file it names is the one replaced.
    const QFileInfo linked(m_finalPath);
    // A dangling link is not followed, so the later rename() replaces the link itself.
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
    // The same folder means the same file system, which rename() needs. "/v/ride.mp4" gives
    // "/v/.ride.mp4.XXXXXX", and mkstemp() fills in the X's in place.
    QByteArray pattern
        = QFile::encodeName(info.dir().filePath(QLatin1Char('.') + info.fileName() + ".XXXXXX"));
    const UniqueFd fd(::mkstemp(pattern.data()));
    if (!fd.valid()) {
        if (reason)
            *reason = systemReason(errno);
        return false;
    }
    // mkstemp makes the file for its owner alone; a finished video is as
    // readable as any other file the user saves.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd.get(), 0666 & ~mask);
    m_writePath = QFile::decodeName(pattern);
    return true;
}

bool StreamedFile::commit(QString *reason)
{
    // Refuses without setting a reason when open() has not succeeded or the object is already
    // finished.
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
    if (::rename(
            QFile::encodeName(m_writePath).constData(), QFile::encodeName(m_finalPath).constData())
        != 0) {
        // errno is read before discard(), whose unlink() could overwrite it.
        if (reason)
            *reason = systemReason(errno);
        discard();
        return false;
    }
    m_done = true;
    // The new name is safe only once the folder itself is on the disk.
    syncPath(QFileInfo(m_finalPath).absolutePath(), O_RDONLY | O_DIRECTORY, nullptr);
    // A failed folder sync is not reported, since the file already has its final name.
    return true;
}

void StreamedFile::discard()
{
    if (m_done || m_writePath.isEmpty())
        return;
    m_done = true;
    if (!m_direct)
        ::unlink(QFile::encodeName(m_writePath).constData());
}
