/*
 * Runs AsyncSoundDevice over a fake device and checks what reaches it, in what order and on which
 * thread. The factory hands out a FakeDevice that writes each request to a Record shared with the
 * test, and gates in that Record hold a slow open or a waiting play until the test lets it go on.
 * Queries such as isOpen and isPlaying answer for the requests made before them, so the tests ask
 * one before they read the log.
 */
#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "sound/AsyncSoundDevice.h"

namespace {

// A gate that a device call waits at until the test opens it, within a
// generous limit, so that a fault shows as a failed check, not a hang.
class Gate
{
public:
    // The flag is set under the mutex, so a waiter that has just found it false cannot miss the
    // notice. The gate is not closed again: later waits return at once.
    void open()
    {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // Returns false when five seconds pass without the gate opening. FakeDevice ignores the result
    // and goes on, so the checks that follow decide the test.
    bool waitOpen()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(5), [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

// What the device on the other thread was asked, in order, and on which
// thread; files whose name starts with "bad" fail to open, and files whose
// name starts with "slow" open only when the gate is opened.
struct Record
{
    // Guards calls and threads, which the device's thread fills; the flags and the counter are
    // atomic because tests read them without this lock.
    std::mutex mutex;
    QStringList calls;
    QSet<std::thread::id> threads;
    Gate openGate;
    Gate playGate;
    std::atomic<bool> slowOpenDone = false;
    std::atomic<bool> waitingPlayDone = false;
    std::atomic<int> made = 0;

    void note(const QString &call)
    {
        const std::lock_guard lock(mutex);
        calls.append(call);
        threads.insert(std::this_thread::get_id());
    }
    // Returns a copy taken under the lock, so the caller can compare it while the device's thread
    // goes on noting calls.
    QStringList log()
    {
        const std::lock_guard lock(mutex);
        return calls;
    }
};

class FakeDevice : public SoundDevice
{
public:
    explicit FakeDevice(Record &record)
        : m_record(record)
    { }

    void close(const QString &alias) override
    {
        m_record.note(QStringLiteral("close ") + alias);
        m_open.remove(alias);
        m_playing.remove(alias);
    }
    bool open(const QString &alias, const QString &path, SoundType) override
    {
        // Noted before the gate, so the log shows an open as soon as it starts, even while it is
        // held up.
        m_record.note(QStringLiteral("open ") + alias + QLatin1Char(' ') + path);
        if (path.startsWith(QLatin1String("slow"))) {
            m_record.openGate.waitOpen();
            m_record.slowOpenDone = true;
        }
        // The alias is left out of m_open, so a later play is still noted but starts nothing.
        if (path.startsWith(QLatin1String("bad")))
            return false;
        m_open.insert(alias);
        return true;
    }
    void play(const QString &alias, bool wait) override
    {
        m_record.note(
            QStringLiteral("play ") + alias + (wait ? QStringLiteral(" wait") : QString()));
        if (!m_open.contains(alias))
            return;
        if (!wait) {
            // No timer ends the sound: it counts as playing until a stop or a close, which keeps
            // the checks free of timing.
            m_playing.insert(alias);
            return;
        }
        m_record.playGate.waitOpen();
        // Set only after the gate, so a test can tell whether play came back before the sound was
        // over.
        m_record.waitingPlayDone = true;
    }
    void stop(const QString &alias) override
    {
        m_record.note(QStringLiteral("stop ") + alias);
        m_playing.remove(alias);
    }
    bool isOpen(const QString &alias) const override { return m_open.contains(alias); }
    bool isPlaying(const QString &alias) override { return m_playing.contains(alias); }
    std::optional<qint64> lengthMs(const QString &alias) override
    {
        return m_open.contains(alias) ? std::optional<qint64>(300) : std::nullopt;
    }
    void prepare(const QList<SoundType> &types) override
    {
        m_record.note(QStringLiteral("prepare %1").arg(types.size()));
    }

private:
    // A reference, so each test declares its Record before the AsyncSoundDevice: locals are
    // destroyed in reverse order and the device goes first.
    Record &m_record;
    QSet<QString> m_open;
    QSet<QString> m_playing;
};

AsyncSoundDevice::Factory fakeFactory(Record &record)
{
    return [&record]() -> std::unique_ptr<SoundDevice> {
        // Counts calls of the factory, which shows both that the device is made late and that it
        // is made once.
        ++record.made;
        return std::make_unique<FakeDevice>(record);
    };
}

TEST(AsyncSoundDevice, OpenReturnsAtOnceAndThePlayAfterItPlaysTheFile)
{
    Record record;
    AsyncSoundDevice device(fakeFactory(record));
    EXPECT_EQ(record.made, 0); // nothing is loaded before the first request

    // True here cannot mean that the file is open, as the gate still holds the fake; the result of
    // the real open shows in isOpen.
    EXPECT_TRUE(
        device.open(QStringLiteral("S1"), QStringLiteral("slow.wav"), SoundType::WaveAudio));
    device.play(QStringLiteral("S1"), false);
    // Both calls came back while the device was still opening the file.
    EXPECT_FALSE(record.slowOpenDone);
    // Has to come before the queries below, whose answers depend on the held open and the play
    // behind it.
    record.openGate.open();

    EXPECT_TRUE(device.isPlaying(QStringLiteral("S1")));
    EXPECT_TRUE(device.isOpen(QStringLiteral("S1")));
    EXPECT_EQ(device.lengthMs(QStringLiteral("S1")), 300);
    // The test never calls close; the open itself brings a close of the same channel first.
    EXPECT_EQ(record.log(),
        QStringList({QStringLiteral("close S1"), QStringLiteral("open S1 slow.wav"),
            QStringLiteral("play S1")}));
    EXPECT_EQ(record.made, 1);
    EXPECT_FALSE(record.threads.contains(std::this_thread::get_id()));
    EXPECT_EQ(record.threads.size(), 1);
}

TEST(AsyncSoundDevice, FailedOpenIsReportedAndNothingPlays)
{
    Record record;
    AsyncSoundDevice device(fakeFactory(record));
    device.open(QStringLiteral("S2"), QStringLiteral("bad.mid"), SoundType::Sequencer);
    device.play(QStringLiteral("S2"), false);
    EXPECT_FALSE(device.isOpen(QStringLiteral("S2")));
    EXPECT_FALSE(device.isPlaying(QStringLiteral("S2")));
    EXPECT_EQ(device.lengthMs(QStringLiteral("S2")), std::nullopt);
}

TEST(AsyncSoundDevice, WaitingPlayReturnsOnlyWhenTheSoundHasEnded)
{
    Record record;
    AsyncSoundDevice device(fakeFactory(record));
    device.open(QStringLiteral("S3"), QStringLiteral("chime.wav"), SoundType::WaveAudio);
    // Needed because the play below blocks this thread, so another one has to open the gate; 50 ms
    // gives that play time to start.
    std::thread ender([&record] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        record.playGate.open();
    });
    device.play(QStringLiteral("S3"), true);
    // Read at once, before the join, so that it holds the state at the moment play came back.
    const bool ended = record.waitingPlayDone;
    ender.join();
    EXPECT_TRUE(ended);
    EXPECT_EQ(record.log().last(), QStringLiteral("play S3 wait"));
}

TEST(AsyncSoundDevice, NewOpenDropsWhatStillWaitsForItsChannel)
{
    Record record;
    AsyncSoundDevice device(fakeFactory(record));
    // The device is busy with a slow open on S1 while S2 is asked for twice.
    device.open(QStringLiteral("S1"), QStringLiteral("slow.wav"), SoundType::WaveAudio);
    // The next five requests pile up behind the gate. The second open makes the first open, the
    // stop and the first play pointless, so only close, open second.wav and play reach the device.
    device.open(QStringLiteral("S2"), QStringLiteral("first.wav"), SoundType::WaveAudio);
    device.stop(QStringLiteral("S2"));
    device.play(QStringLiteral("S2"), false);
    device.open(QStringLiteral("S2"), QStringLiteral("second.wav"), SoundType::WaveAudio);
    device.play(QStringLiteral("S2"), false);
    record.openGate.open();

    EXPECT_TRUE(device.isPlaying(QStringLiteral("S2")));
    EXPECT_EQ(record.log(),
        QStringList({QStringLiteral("close S1"), QStringLiteral("open S1 slow.wav"),
            QStringLiteral("close S2"), QStringLiteral("open S2 second.wav"),
            QStringLiteral("play S2")}));
    // The slow channel was not cut by the other one.
    EXPECT_TRUE(device.isOpen(QStringLiteral("S1")));
}

TEST(AsyncSoundDevice, PrepareRunsOnTheDevicesThread)
{
    Record record;
    AsyncSoundDevice device(fakeFactory(record));
    device.prepare({SoundType::WaveAudio, SoundType::Sequencer});
    // Besides its answer, this query makes sure that prepare has run before the log is read.
    EXPECT_FALSE(device.isOpen(QStringLiteral("S1")));
    EXPECT_EQ(record.log(), QStringList({QStringLiteral("prepare 2")}));
    EXPECT_FALSE(record.threads.contains(std::this_thread::get_id()));
}

TEST(AsyncSoundDevice, WithoutADeviceNothingOpensAndNothingBreaks)
{
    // The factory gives a null pointer, so requests are accepted but have nothing to run on.
    AsyncSoundDevice device([] { return std::unique_ptr<SoundDevice>(); });
    device.prepare({SoundType::WaveAudio});
    EXPECT_TRUE(
        device.open(QStringLiteral("S1"), QStringLiteral("chime.wav"), SoundType::WaveAudio));
    device.play(QStringLiteral("S1"), false);
    // A waiting play must come back too, although no sound will ever end.
    device.play(QStringLiteral("S1"), true);
    device.stop(QStringLiteral("S1"));
    EXPECT_FALSE(device.isOpen(QStringLiteral("S1")));
    EXPECT_FALSE(device.isPlaying(QStringLiteral("S1")));
    EXPECT_EQ(device.lengthMs(QStringLiteral("S1")), std::nullopt);
    device.close(QStringLiteral("S1"));
}

} // namespace
