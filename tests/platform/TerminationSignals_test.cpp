#include <gtest/gtest.h>

#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <csignal>
#include <pthread.h>
#include <sys/wait.h>

namespace {

// A termination, a hang-up and Ctrl+C in the terminal.
const QList<int> Requests = {SIGTERM, SIGHUP, SIGINT};

// Runs the event loop until `received` holds `count` numbers or 5 s pass.
void waitFor(const QList<int> &received, int count)
{
    QElapsedTimer waited;
    waited.start();
    while (received.size() < count && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

} // namespace

TEST(TerminationSignalsTest, EveryRequestToEndArrivesInTheEventLoop)
{
    for (int number : Requests) {
        SCOPED_TRACE(number);
        QList<int> received;
        {
            TerminationSignals notifier;
            ASSERT_TRUE(notifier.isActive());
            QObject::connect(&notifier, &TerminationSignals::received,
                [&received](int n) { received.append(n); });
            std::raise(number);
            // Nothing is delivered inside the handler itself.
            EXPECT_TRUE(received.isEmpty());
            waitFor(received, 1);
        }
        EXPECT_EQ(received, QList<int> {number});

        // Once the object is gone the earlier handlers are back.
        for (int other : Requests) {
            struct sigaction now = {};
            ::sigaction(other, nullptr, &now);
            EXPECT_EQ(now.sa_handler, SIG_DFL) << other;
        }
    }
}

// The orderly end may wait for a disk or a device; whoever asks again does
// not want to wait for it.
TEST(TerminationSignalsDeathTest, ASecondRequestEndsTheProcessAtOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int first : Requests) {
        for (int second : Requests) {
            SCOPED_TRACE(testing::Message() << first << " then " << second);
            EXPECT_EXIT(
                {
                    TerminationSignals notifier;
                    if (!notifier.isActive())
                        std::_Exit(3);
                    std::raise(first);
                    // The first request is still waiting for the event loop.
                    std::raise(second);
                    std::_Exit(0);
                },
                testing::KilledBySignal(second), "");
        }
    }
}

TEST(TerminationSignalsDeathTest, TwoRequestsArrivingTogetherEndTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Both wait while the process cannot take them; whichever the handler
    // takes first, the other finds the plain action.
    EXPECT_EXIT(
        {
            TerminationSignals notifier;
            sigset_t both;
            sigemptyset(&both);
            sigaddset(&both, SIGTERM);
            sigaddset(&both, SIGINT);
            ::pthread_sigmask(SIG_BLOCK, &both, nullptr);
            std::raise(SIGTERM);
            std::raise(SIGINT);
            ::pthread_sigmask(SIG_UNBLOCK, &both, nullptr);
            std::_Exit(0);
        },
        [](int status) {
            return WIFSIGNALED(status)
                && (WTERMSIG(status) == SIGTERM || WTERMSIG(status) == SIGINT);
        },
        "");
}
