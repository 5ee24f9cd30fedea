#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// Wave audio held in memory as an anonymous file, which GStreamer's file
// elements reach by its descriptor's path; it goes with its last user.
class MemoryFile
{
public:
    MemoryFile()
        : m_fd(memfd_create("kirevo-sound", MFD_CLOEXEC))
    { }
    ~MemoryFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    MemoryFile(const MemoryFile &) = delete;
    MemoryFile &operator=(const MemoryFile &) = delete;

    bool isValid() const { return m_fd >= 0; }
    QByteArray path() const { return "/proc/self/fd/" + QByteArray::number(m_fd); }
    qint64 size() const
    {
        struct stat st
        { };
        return fstat(m_fd, &st) == 0 ? qint64(st.st_size) : -1;
    }
    bool write(const char *data, qsizetype size) const
    {
        return ::write(m_fd, data, size_t(size)) == size;
    }
    bool write(const QByteArray &bytes) const { return write(bytes.constData(), bytes.size()); }
    bool writeAt(const QByteArray &bytes, qint64 offset) const
    {
        return ::pwrite(m_fd, bytes.constData(), size_t(bytes.size()), offset) == bytes.size();
    }

private:
    int m_fd;
};
