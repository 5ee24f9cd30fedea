/*
 * Checks the steps mdlSndAPI takes for each call, without playing anything. A RecordingDevice
 * stands in for the real device and a sleep handler for real pauses; both append to one log in the
 * fixture, so a test compares a single list to see the order of closes, opens, plays and pauses.
 * The files are real but hold one byte, because only their names and their existence matter here.
 * Tests that look at a later call clear the log first.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include "TestSeams.h"
#include "platform/SystemClock.h"
#include "sound/AsyncSoundDevice.h"
#include "sound/mdlSndAPI.h"

namespace {

QString typeName(SoundType type)
{
    // Without a default label, compilers can warn when a new SoundType is not handled here.
    switch (type) {
    case SoundType::WaveAudio: return QStringLiteral("waveaudio");
    case SoundType::MpegVideo: return QStringLiteral("mpegvideo");
    case SoundType::Sequencer: return QStringLiteral("sequencer");
    }
    return QStringLiteral("?");
}

// Writes every call into a shared log, so that the order of the player's
// steps and the pauses between them can be read as one list.
class RecordingDevice : public SoundDevice
{
public:
    // Takes the flag by reference, so a test can still switch the outcome of open after the device
    // has been moved into the player.
    RecordingDevice(QStringList &log, bool &openSucceeds)
        : m_log(log)
        , m_openSucceeds(openSucceeds)
    { }

    void close(const QString &alias) override
    {
        m_log.append(QStringLiteral("close ") + alias);
        m_open.remove(alias);
    }
    bool open(const QString &alias, const QString &path, SoundType type) override
    {
        // The three strings go in with one arg call, so a percent sign in the path is not taken
        // for a place marker.
        m_log.append(QStringLiteral("open %1 %2 %3").arg(alias, path, typeName(type)));
        if (m_openSucceeds)
            m_open.insert(alias);
        return m_openSucceeds;
    }
    void play(const QString &alias, bool wait) override
    {
        m_log.append(
            QStringLiteral("play ") + alias + (wait ? QStringLiteral(" wait") : QString()));
    }
    void stop(const QString &alias) override { m_log.append(QStringLiteral("stop ") + alias); }
    bool isOpen(const QString &alias) const override { return m_open.contains(alias); }
    // Open stands for playing here: play and stop are logged but change no state.
    bool isPlaying(const QString &alias) override { return m_open.contains(alias); }
    std::optional<qint64> lengthMs(const QString &) override { return std::nullopt; }
    void prepare(const QList<SoundType> &types) override
    {
        QStringList names;
        for (SoundType type : types)
            names.append(typeName(type));
        m_log.append(QStringLiteral("prepare ") + names.join(QLatin1Char(' ')));
    }

private:
    QStringList &m_log;
    bool &m_openSucceeds;
    QSet<QString> m_open;
};

class SoundPlayerTest : public SeamedTest
{
protected:
    void SetUp() override
    {
        // Runs first, so that the sleep handler set below is the one in force.
        SeamedTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        SystemClock::setSleepHandler(
            [this](int ms) { log.append(QStringLiteral("sleep %1").arg(ms)); });
        // The odd names matter: one has no dot before its last three letters, one ends in a blank,
        // and one has quotes.
        for (const char *name : {"chime.wav", "Chime.WaV", "say \"hi\" now.mp3", "tune.mid",
                 "tone.wave", "tone.ogg", "keywav", "tail.wav "}) {
            QFile file(path(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
        player = std::make_unique<mdlSndAPI>(std::make_unique<RecordingDevice>(log, openSucceeds));
    }

    QString path(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    QStringList log;
    bool openSucceeds = true;
    // Declared last so that it is destroyed first: its device refers to log and openSucceeds.
    std::unique_ptr<mdlSndAPI> player;
};

struct PlayCase
{
    const char *what;
    const char *file; // in the fixture folder; "" is an empty path, "." the folder
    const char *channel;
    int sync;
    int pause;
    bool openSucceeds;
    QStringList expected; // %A is the channel's alias, %P the file's path
};

TEST_F(SoundPlayerTest, StepsFollowTheFileChannelAndFlags)
{
    const QString a = QStringLiteral("close %A");
    // The lists show how far a call gets. An empty one means it gave up before touching the
    // channel; a lone close means the file exists but its extension was refused. A play that does
    // not wait is preceded by a stop, a waiting one is not, and the pause comes last in both.
    const PlayCase cases[] = {
        {"empty path", "", "S1", 0, 0, true, {}},
        {"missing file", "absent.wav", "S1", 0, 0, true, {}},
        {"a folder is no file", ".", "S1", 0, 0, true, {}},
        {"unknown channel", "chime.wav", "S5", 0, 0, true, {}},
        {"asynchronous wav", "chime.wav", "S1", 0, 0, true,
            {a, "open %A %P waveaudio", "stop %A", "play %A", "sleep 0"}},
        {"extension in mixed case, synchronous with a pause", "Chime.WaV", "S2", -1, 250, true,
            {a, "open %A %P waveaudio", "play %A wait", "sleep 250"}},
        {"quotes and blanks in the path, any nonzero flag", "say \"hi\" now.mp3", "S3", 1, 0, true,
            {a, "open %A %P mpegvideo", "play %A wait", "sleep 0"}},
        {"midi", "tune.mid", "S4", 0, 0, true,
            {a, "open %A %P sequencer", "stop %A", "play %A", "sleep 0"}},
        {"only the last three characters count", "keywav", "S1", 0, 0, true,
            {a, "open %A %P waveaudio", "stop %A", "play %A", "sleep 0"}},
        {"wave is not wav", "tone.wave", "S1", 0, 0, true, {a}},
        {"ogg is not played", "tone.ogg", "S1", -1, 100, true, {a}},
        {"a trailing blank spoils the extension", "tail.wav ", "S1", 0, 0, true, {a}},
        {"failed open ends the call", "chime.wav", "S2", -1, 100, false,
            {a, "open %A %P waveaudio"}},
        {"a negative pause is no pause", "chime.wav", "S2", -1, -1, true,
            {a, "open %A %P waveaudio", "play %A wait", "sleep 0"}},
        {"channel names are not case-sensitive", "chime.wav", "s2", 0, 0, true,
            {a, "open %A %P waveaudio", "stop %A", "play %A", "sleep 0"}},
    };
    for (const PlayCase &c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        openSucceeds = c.openSucceeds;
        // An empty name must skip path(), which would turn it into a path inside the folder.
        const QString file = QString::fromUtf8(c.file).isEmpty() ? QString() : path(c.file);
        player->PlaySnd(file, QString::fromUtf8(c.channel), c.sync, c.pause);

        QStringList expected;
        // Taken by value because replace changes the string in place. The channel is put in
        // capitals since "s2" must lead to the alias of S2.
        for (QString line : c.expected)
            expected.append(
                line.replace("%A", player->aliasOf(QString::fromUtf8(c.channel).toUpper()))
                    .replace("%P", file));
        EXPECT_EQ(log, expected);
    }
}

TEST_F(SoundPlayerTest, AliasIsTheProgramNameAndTheChannel)
{
    EXPECT_EQ(player->aliasOf(QStringLiteral("S3")), QStringLiteral("test_soundS3"));
}

TEST_F(SoundPlayerTest, MissingFileLeavesTheChannelPlaying)
{
    player->PlaySnd(path("chime.wav"), QStringLiteral("S1"), 0, 0);
    log.clear();
    player->PlaySnd(path("absent.wav"), QStringLiteral("S1"), 0, 0);
    player->PlaySnd(QString(), QStringLiteral("S1"), 0, 0);
    // Not even a close: the check for the file comes before the channel is touched.
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(player->device().isPlaying(player->aliasOf(QStringLiteral("S1"))));
}

TEST_F(SoundPlayerTest, RefusedFileClosesWhatTheChannelHad)
{
    const QString s1 = player->aliasOf(QStringLiteral("S1"));
    const QString s2 = player->aliasOf(QStringLiteral("S2"));
    player->PlaySnd(path("chime.wav"), QStringLiteral("S1"), 0, 0);
    player->PlaySnd(path("tune.mid"), QStringLiteral("S2"), 0, 0);
    // This file exists, so the call gets past that check, closes S1 and only then refuses the
    // type.
    player->PlaySnd(path("tone.ogg"), QStringLiteral("S1"), 0, 0);
    EXPECT_FALSE(player->device().isOpen(s1));
    EXPECT_TRUE(player->device().isOpen(s2));
}

TEST_F(SoundPlayerTest, CloseAllClosesTheFourChannelsInOrder)
{
    const QStringList expected {"close " + player->aliasOf("S1"), "close " + player->aliasOf("S2"),
        "close " + player->aliasOf("S3"), "close " + player->aliasOf("S4")};
    // Nothing open: the same four closes, and nothing else happens.
    player->CloseAllSnd();
    EXPECT_EQ(log, expected);

    player->PlaySnd(path("chime.wav"), QStringLiteral("S1"), 0, 0);
    player->PlaySnd(path("tune.mid"), QStringLiteral("S4"), 0, 0);
    // Drops the steps of the two plays, so that the same expected list fits again.
    log.clear();
    player->CloseAllSnd();
    EXPECT_EQ(log, expected);
    for (const char *channel : {"S1", "S4"})
        EXPECT_FALSE(player->device().isOpen(player->aliasOf(channel)));
}

TEST_F(SoundPlayerTest, PrepareStartsOnlyForTheKindsOfFilesThatExist)
{
    // Two of the six entries are wave files and give one type between them; the missing file, the
    // empty path and the .ogg give none. The types come in the order in which they first appear.
    player->prepare({path("chime.wav"), path("tune.mid"), path("Chime.WaV"), path("gone.mp3"),
        QString(), path("tone.ogg")});
    EXPECT_EQ(log, QStringList({QStringLiteral("prepare waveaudio sequencer")}));
    log.clear();
    // Without a sound to play nothing is started at all.
    player->prepare({path("gone.wav"), QString(), path("tone.wave")});
    EXPECT_TRUE(log.isEmpty());
}

TEST(SoundPlayerDefaults, PlaysOffTheCallersThread)
{
    mdlSndAPI player;
    // The cast gives null for any other kind of device, so this checks which class the default
    // constructor picks and plays nothing.
    EXPECT_NE(dynamic_cast<AsyncSoundDevice *>(&player.device()), nullptr);
}

} // namespace
