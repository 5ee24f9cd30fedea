#include <gtest/gtest.h>

#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <csignal>

TEST(TerminationSignalsTest, TerminateAndHangUpArriveInTheEventLoop)
{
    QList<int> received;
    {
        TerminationSignals notifier;
        ASSERT_TRUE(notifier.isActive());
        QObject::connect(&notifier, &TerminationSignals::received,
            [&received](int number) { received.append(number); });
        std::raise(SIGTERM);
        std::raise(SIGHUP);
        // Nothing is delivered inside the handler itself.
        EXPECT_TRUE(received.isEmpty());
        QElapsedTimer waited;
        waited.start();
        while (received.size() < 2 && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_EQ(received, (QList<int> {SIGTERM, SIGHUP}));

    // Once the object is gone the earlier handlers are back.
    struct sigaction now = {};
    ::sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}
