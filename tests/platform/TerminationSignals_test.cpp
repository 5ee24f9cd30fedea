#include <gtest/gtest.h>

#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <csignal>

TEST(TerminationSignalsTest, EveryRequestToEndArrivesInTheEventLoop)
{
    // A termination, a hang-up and Ctrl+C in the terminal.
    const QList<int> requests = {SIGTERM, SIGHUP, SIGINT};
    QList<int> received;
    {
        TerminationSignals notifier;
        ASSERT_TRUE(notifier.isActive());
        QObject::connect(&notifier, &TerminationSignals::received,
            [&received](int number) { received.append(number); });
        for (int number : requests)
            std::raise(number);
        // Nothing is delivered inside the handler itself.
        EXPECT_TRUE(received.isEmpty());
        QElapsedTimer waited;
        waited.start();
        while (received.size() < requests.size() && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_EQ(received, requests);

    // Once the object is gone the earlier handlers are back.
    for (int number : requests) {
        struct sigaction now = {};
        ::sigaction(number, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_DFL) << number;
    }
}
