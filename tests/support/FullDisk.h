#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

// A file being saved whose disk runs out after `room` bytes: from then on
// its descriptor is /dev/full's, so the kernel itself answers ENOSPC,
// whether the bytes are written at once or held in a buffer until commit.
class FullAfterSaveFile : public QSaveFile
{
public:
    FullAfterSaveFile(const QString &path, qint64 room)
        : QSaveFile(path)
        , m_room(room)
    { }

protected:
    qint64 writeData(const char *data, qint64 len) override
    {
        // What fits is taken, as a disk does; only the next write meets the
        // full disk, or the flush, when the bytes wait in a buffer.
        if (m_room > 0) {
            const qint64 done = QSaveFile::writeData(data, std::min(len, m_room));
            if (done > 0)
                m_room -= done;
            return done;
        }
        fillUp();
        return QSaveFile::writeData(data, len);
    }

private:
    void fillUp()
    {
        if (m_full)
            return;
        const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        if (full >= 0) {
            ::dup2(full, handle());
            ::close(full);
        }
        m_full = true;
    }

    qint64 m_room;
    bool m_full = false;
};

// A real, small tmpfs in a folder of its own, mounted for one test and
// unmounted after it. Mounting needs the right to (root, outside a
// container that forbids it); without it `skipReason` says why.
class SmallTmpfs
{
public:
    explicit SmallTmpfs(const char *options = "size=64k,nr_inodes=64,mode=0700")
    {
        if (!m_dir.isValid()) {
            skipReason = QStringLiteral("no temporary folder");
            return;
        }
        if (::mount("kirevo-test", QFile::encodeName(m_dir.path()).constData(), "tmpfs",
                MS_NOSUID | MS_NODEV | MS_NOEXEC, options)
            != 0) {
            skipReason = QStringLiteral("cannot mount a tmpfs here: %1")
                             .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_mounted = true;
    }
    ~SmallTmpfs()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    SmallTmpfs(const SmallTmpfs &) = delete;
    SmallTmpfs &operator=(const SmallTmpfs &) = delete;

    bool mounted() const { return m_mounted; }
    // Why there is no tmpfs, when there is none.
    QString skipReason;
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    // Takes every block that is left, so that the next byte written fails.
    // Returns whether the disk is full.
    bool fill() const
    {
        QFile filler(filePath(QStringLiteral(".filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'x');
        for (int i = 0; i < 100000; ++i) {
            if (filler.write(block) != block.size()) {
                // The last page may have taken part of a block: fill it byte by byte.
                while (filler.write("x", 1) == 1) { }
                return true;
            }
        }
        return false;
    }

    // The files in the folder but the filler: what a failed write left.
    QStringList files() const
    {
        QStringList names = QDir(path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        names.removeAll(QStringLiteral(".filler"));
        return names;
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};
