/*
 * Tests a gate that lets one handler run at a time: work or key presses that arrive meanwhile are
 * queued and run afterwards, in order of arrival. A predicate passed to the gate picks the
 * receivers whose keys are held back; other receivers get theirs at once. The tests write what
 * happens into a shared log and compare its order.
 */
#include <gtest/gtest.h>

#include "platform/YieldGate.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QStringList>

#include <algorithm>
#include <memory>

namespace {

// Notes every key it is given, under its name.
class Listener : public QObject
{
public:
    // The log is held by reference and must outlive the listener.
    Listener(const QString &name, QStringList &log)
        : m_log(log)
    {
        setObjectName(name);
    }
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            m_log.append(objectName() + QLatin1Char(' ')
                + QString::number(static_cast<QKeyEvent *>(event)->key() - Qt::Key_0));
            return true;
        }
        return QObject::event(event);
    }

private:
    QStringList &m_log;
};

// sendEvent delivers synchronously, so a key that is not held back is in the log when this
// returns.
void press(QObject *receiver, int digit)
{
    QKeyEvent key(QEvent::KeyPress, Qt::Key_0 + digit, Qt::NoModifier);
    QCoreApplication::sendEvent(receiver, &key);
}

} // namespace

TEST(YieldGateTest, WhatArrivesWhileAHandlerRunsWaitsAndRunsAfterItInOrder)
{
    QStringList log;
    Listener kept(QStringLiteral("kept"), log);
    Listener other(QStringLiteral("other"), log);
    YieldGate gate([&kept](const QObject *receiver) { return receiver == &kept; });

    gate.run([&] {
        log.append(QStringLiteral("first begins"));
        // As a yield of the first handler delivers them.
        press(&kept, 1);
        // Called while the first handler runs, this only queues the inner handler and returns.
        gate.run([&] {
            log.append(QStringLiteral("second"));
            // This one arrives while the second runs: it waits behind what
            // was already waiting.
            press(&kept, 3);
        });
        press(&other, 9); // input of a window the gate does not keep
        press(&kept, 2);
        EXPECT_TRUE(gate.isBusy());
        // Waiting are key 1, the second handler and key 2. Key 3 is not sent until the second
        // handler runs, so it lands behind key 2.
        EXPECT_EQ(gate.waitingCount(), 3U);
        log.append(QStringLiteral("first ends"));
    });

    EXPECT_EQ(log,
        (QStringList {QStringLiteral("first begins"), QStringLiteral("other 9"),
            QStringLiteral("first ends"), QStringLiteral("kept 1"), QStringLiteral("second"),
            QStringLiteral("kept 2"), QStringLiteral("kept 3")}));
    EXPECT_FALSE(gate.isBusy());
    EXPECT_EQ(gate.waitingCount(), 0U);
}

TEST(YieldGateTest, HandlersThatKeepArrivingRunOneAfterTheOtherNeverNested)
{
    YieldGate gate([](const QObject *) { return false; });
    constexpr int Count = 100000;
    int ran = 0, depth = 0, deepest = 0;
    // The handler calls itself through the gate. Nested calls would make the depth grow towards
    // 100000 and could exhaust the stack; queued ones keep it at 1.
    std::function<void()> handler = [&] {
        deepest = std::max(deepest, ++depth);
        // Each handler's yield lets the next press in.
        if (++ran < Count)
            gate.run(handler);
        --depth;
    };
    gate.run(handler);
    EXPECT_EQ(ran, Count);
    EXPECT_EQ(deepest, 1);
}

TEST(YieldGateTest, AWaitingKeyForAReceiverThatIsGoneIsDropped)
{
    QStringList log;
    auto gone = std::make_unique<Listener>(QStringLiteral("gone"), log);
    Listener kept(QStringLiteral("kept"), log);
    // The address is noted beforehand because gone.get() is null after the reset, and the
    // predicate must still recognise the receiver.
    const QObject *goneAddress = gone.get();
    YieldGate gate(
        [&](const QObject *receiver) { return receiver == goneAddress || receiver == &kept; });
    gate.run([&] {
        press(gone.get(), 1);
        press(&kept, 2);
        // The key for this listener is still waiting when the listener is destroyed; delivering it
        // would touch freed memory.
        gone.reset();
    });
    EXPECT_EQ(log, QStringList {QStringLiteral("kept 2")});
}
