#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The write end for the handler; a handler can reach nothing but a global.
volatile sig_atomic_t g_writeFd = -1;

// Ctrl+C in the terminal that started the program is a request to end too.
constexpr int Handled[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int HandledCount = int(std::size(Handled));
struct sigaction g_previous[HandledCount];
// How many requests the handler has taken since the object was made.
std::atomic<int> g_heard {0};
static_assert(std::atomic<int>::is_always_lock_free, "a handler may use only a lock-free atomic");

extern "C" void onSignal(int number)
{
    const int saved = errno;
    // The first request starts an orderly end; one who asks again will not
    // wait for it. The handler gives every request back its plain action,
    // and a request that still reached it (on another thread, at the same
    // moment) is sent again to meet that action once the handler returns.
    if (g_heard.fetch_add(1) > 0) {
        ::signal(number, SIG_DFL);
        ::raise(number);
        errno = saved;
        return;
    }
    const unsigned char byte = static_cast<unsigned char>(number);
    if (g_writeFd >= 0) {
        // Nothing but async-signal-safe calls happen here.
        [[maybe_unused]] const ssize_t n = ::write(g_writeFd, &byte, 1);
    }
    struct sigaction plain = {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    for (const int other : Handled)
        ::sigaction(other, &plain, nullptr);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, m_fds) != 0) {
        m_fds[0] = m_fds[1] = -1;
        return;
    }
    g_writeFd = m_fds[0];
    g_heard = 0;
    m_notifier = new QSocketNotifier(m_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPending);

    for (int i = 0; i < HandledCount; ++i) {
        struct sigaction action = {};
        action.sa_handler = onSignal;
        // The others wait while the handler runs, so that one that arrives
        // with it meets the plain action the handler leaves.
        sigemptyset(&action.sa_mask);
        for (const int other : Handled)
            sigaddset(&action.sa_mask, other);
        action.sa_flags = SA_RESTART;
        ::sigaction(Handled[i], &action, &g_previous[i]);
    }
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    for (int i = 0; i < HandledCount; ++i)
        ::sigaction(Handled[i], &g_previous[i], nullptr);
    g_writeFd = -1;
    ::close(m_fds[0]);
    ::close(m_fds[1]);
}

void TerminationSignals::readPending()
{
    unsigned char byte = 0;
    while (::read(m_fds[1], &byte, 1) == 1)
        emit received(int(byte));
}
