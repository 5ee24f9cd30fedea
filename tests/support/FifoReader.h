#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

// Reads all that a named pipe gets, on a thread, as another program would.
// The pipe is held open for reading and writing at once, so that a writer
// never waits for it and the test never waits for a writer that does not
// come (such as one that replaced the pipe with a file).
class FifoReader
{
public:
    explicit FifoReader(const QString &fifo)
        : m_fd(::open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC))
        , m_thread([this] {
            while (!m_stop) {
                pollfd wanted {m_fd, POLLIN, 0};
                ::poll(&wanted, 1, 20);
                drain();
            }
            drain();
        })
    { }
    ~FifoReader()
    {
        if (m_thread.joinable())
            finish();
    }
    FifoReader(const FifoReader &) = delete;
    FifoReader &operator=(const FifoReader &) = delete;

    bool isOpen() const { return m_fd >= 0; }

    // Everything written so far; call once the writer has finished.
    QByteArray finish()
    {
        m_stop = true;
        m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        return m_bytes;
    }

private:
    void drain()
    {
        if (m_fd < 0)
            return;
        char buffer[65536];
        ssize_t n = 0;
        while ((n = ::read(m_fd, buffer, sizeof buffer)) > 0)
            m_bytes.append(buffer, n);
    }

    int m_fd;
    std::atomic<bool> m_stop {false};
    QByteArray m_bytes;
    std::thread m_thread;
};
