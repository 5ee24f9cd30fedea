/*
 * Plays short generated sounds through the real GStreamer device and checks state, length and
 * timing. The suite writes its files once into a shared temporary folder, some with contents that
 * do not match their names; each test then has its own mdlSndAPI, which it drives through PlaySnd
 * or by calling its device directly. Length checks use bounds somewhat off the nominal value, so
 * that rounding does not fail them. Plays with a sync flag of 0 return while the sound runs, so
 * isPlaying has to be asked soon after.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <gst/gst.h>

#include <cmath>
#include <memory>

#include "TestSeams.h"
#include "sound/GstSoundModule.h"
#include "sound/mdlSndAPI.h"

namespace {

// Lowest byte first, as wave files need: 8000 is 0x1F40, so four bytes come out as 40 1F 00 00.
void appendLe(QByteArray &out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// A mono 16-bit PCM wave file holding a 440 Hz tone.
QByteArray wavBytes(int ms)
{
    const int rate = 8000;
    // For 300 ms this is 2400 samples, or 4800 bytes of data.
    const int samples = rate * ms / 1000;
    QByteArray data;
    for (int i = 0; i < samples; ++i)
        appendLe(data, quint16(qint16(6000 * std::sin(2 * M_PI * 440 * i / rate))), 2);
    QByteArray out("RIFF");
    // The RIFF size leaves out its own first 8 bytes: the 44-byte header counts as 36, so 300 ms
    // gives 4836.
    appendLe(out, quint32(36 + data.size()), 4);
    out.append("WAVEfmt ");
    appendLe(out, 16, 4);
    appendLe(out, 1, 2); // PCM
    appendLe(out, 1, 2); // mono
    appendLe(out, rate, 4);
    // Bytes per second: 8000 samples of 2 bytes. The next two fields are the 2 bytes of one sample
    // frame and the 16 bits of a sample.
    appendLe(out, rate * 2, 4);
    appendLe(out, 2, 2);
    appendLe(out, 16, 2);
    out.append("data");
    appendLe(out, quint32(data.size()), 4);
    return out + data;
}

// MIDI's variable-length number: seven bits to a byte, with the high bit set on all but the last.
// 480 leaves 0x60 as its low part and 3 above it, so the result is 83 60; zero still gives one
// byte.
QByteArray variableLength(quint32 value)
{
    QByteArray out(1, char(value & 0x7F));
    while ((value >>= 7) != 0)
        out.prepend(char(0x80 | (value & 0x7F)));
    return out;
}

// A format-0 MIDI file with one vibraphone note; at the default tempo 480
// ticks last half a second.
QByteArray midiBytes(int ms)
{
    QByteArray track;
    track += variableLength(0) + QByteArray::fromHex("C00B");
    track += variableLength(0) + QByteArray::fromHex("904864");
    // The delay before the note ends, in ticks: 300 ms gives 300 * 480 / 500 = 288.
    track += variableLength(quint32(ms * 480 / 500)) + QByteArray::fromHex("804800");
    track += variableLength(0) + QByteArray::fromHex("FF2F00");
    QByteArray out = QByteArray("MThd")
        + QByteArray::fromHex("00000006000000010"
                              "1E0");
    out += "MTrk";
    // MIDI lengths are big-endian, unlike those of a wave file, so the value is swapped before its
    // bytes are copied as they lie in memory.
    quint32 length = qToBigEndian(quint32(track.size()));
    out += QByteArray(reinterpret_cast<const char *>(&length), 4);
    return out + track;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as a failure too.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

struct ElementUnref
{
    void operator()(GstElement *e) const { gst_object_unref(e); }
};
struct MessageUnref
{
    void operator()(GstMessage *m) const { gst_message_unref(m); }
};

// Encodes a tone of the given length to MP3 with GStreamer's own encoder.
bool writeMp3(const QString &path, int ms)
{
    // The suite's setup comes here before any fixture has made a player, so GStreamer is started
    // here; calling gst_init again does no harm.
    gst_init(nullptr, nullptr);
    GError *error = nullptr;
    std::unique_ptr<GstElement, ElementUnref> pipeline(
        gst_parse_launch("audiotestsrc name=src samplesperbuffer=2205 ! "
                         "audio/x-raw,rate=22050,channels=1 ! lamemp3enc ! filesink name=out",
            &error));
    // gst_parse_launch can set an error and still return an element; the smart pointer releases it
    // in that case as well.
    if (error) {
        g_error_free(error);
        return false;
    }
    // gst_bin_get_by_name returns a new reference, which is why both elements are released again
    // below.
    GstElement *src = gst_bin_get_by_name(GST_BIN(pipeline.get()), "src");
    GstElement *out = gst_bin_get_by_name(GST_BIN(pipeline.get()), "out");
    // One buffer is 2205 samples at 22050 Hz, or 100 ms, so 300 ms takes 3 buffers. Lengths are
    // cut down to whole tenths of a second.
    g_object_set(src, "num-buffers", ms / 100, nullptr);
    g_object_set(out, "location", QFile::encodeName(path).constData(), nullptr);
    gst_object_unref(src);
    gst_object_unref(out);
    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    GstBus *bus = gst_element_get_bus(pipeline.get());
    // Gives null when ten seconds pass without an end or an error, hence the null check in the
    // return.
    std::unique_ptr<GstMessage, MessageUnref> end(gst_bus_timed_pop_filtered(
        bus, 10 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
    gst_object_unref(bus);
    // An element must be back in the NULL state before its last reference goes; this also makes
    // filesink close the file.
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    return end && GST_MESSAGE_TYPE(end.get()) == GST_MESSAGE_EOS;
}

class GstSoundTest : public SeamedTest
{
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        ASSERT_TRUE(dir->isValid());
        const QByteArray notSound = QByteArray("this is not a sound\n").repeated(40);
        // 12 bytes of RIFF header, 8 of chunk header and only 4 of the 16 bytes that the format
        // block announces.
        QByteArray corruptWav = wavBytes(300).left(24); // the format block breaks off
        corruptWav += QByteArray(64, '\x7F');
        ASSERT_TRUE(writeFile(path("tone300.wav"), wavBytes(300)));
        ASSERT_TRUE(writeFile(path("tone500.wav"), wavBytes(500)));
        ASSERT_TRUE(writeFile(path("tone200.wav"), wavBytes(200)));
        ASSERT_TRUE(writeFile(path("say \"it\" now.wav"), wavBytes(200)));
        // Good wave data under this name and the next, so a refusal can only come from the
        // extension.
        ASSERT_TRUE(writeFile(path("tone.wave"), wavBytes(200)));
        ASSERT_TRUE(writeFile(path("tone.ogg"), wavBytes(200)));
        ASSERT_TRUE(writeFile(path("note300.mid"), midiBytes(300)));
        ASSERT_TRUE(writeFile(path("note600.mid"), midiBytes(600)));
        // The reverse: an accepted extension over MIDI data, so here the contents must cause the
        // refusal.
        ASSERT_TRUE(writeFile(path("note-named.wav"), midiBytes(300)));
        ASSERT_TRUE(writeFile(path("corrupt.wav"), corruptWav));
        ASSERT_TRUE(writeFile(path("text.mp3"), notSound));
        // Starts like a MIDI file, so looking at the first four bytes alone would not reveal it.
        ASSERT_TRUE(writeFile(path("text.mid"), QByteArray("MThd") + notSound));
        ASSERT_TRUE(writeMp3(path("tone300.mp3"), 300));
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }
    static QString path(const QString &name) { return dir->filePath(name); }

    QString alias(const char *channel) const { return player.aliasOf(QString::fromUtf8(channel)); }
    SoundDevice &device() { return player.device(); }

    // Waits, within a generous limit, for a channel's sound to end by itself.
    bool endsBy(const char *channel, int limitMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (device().isPlaying(alias(channel))) {
            // Tested only while the sound still plays, so a sound found to have ended counts as
            // success even if the limit has just passed.
            if (timer.elapsed() > limitMs)
                return false;
            QThread::msleep(20);
        }
        return true;
    }

    // Shared by the whole suite, since encoding and writing the files once is enough; the tests
    // must leave the common files as they are.
    static QTemporaryDir *dir;
    mdlSndAPI player;
};

QTemporaryDir *GstSoundTest::dir = nullptr;

// The types array in OpenFollowedAtOnceByPlayPlaysTheSound is matched to this list by index, so
// keep both in the same order.
const char *const kPlayable[] = {"tone300.wav", "tone300.mp3", "note300.mid"};

TEST_F(GstSoundTest, EachTypeOpensPlaysAndStaysOpenAfterItsEnd)
{
    for (const char *name : kPlayable) {
        SCOPED_TRACE(name);
        player.PlaySnd(path(name), QStringLiteral("S1"), 0, 0);
        ASSERT_TRUE(device().isOpen(alias("S1")));
        EXPECT_TRUE(device().isPlaying(alias("S1")));
        EXPECT_TRUE(endsBy("S1", 10000));
        EXPECT_TRUE(device().isOpen(alias("S1")));
        // An MP3's length is only known once enough of it has been read.
        EXPECT_GE(device().lengthMs(alias("S1")).value_or(0), 250);
    }
    // Each successful PlaySnd asks for one pause, even of 0 ms, so three files leave three zeros.
    EXPECT_EQ(sleeps, QList<int>({0, 0, 0}));
}

TEST_F(GstSoundTest, SynchronousPlayReturnsOnlyAfterTheSound)
{
    for (const char *name : kPlayable) {
        SCOPED_TRACE(name);
        sleeps.clear();
        QElapsedTimer timer;
        timer.start();
        player.PlaySnd(path(name), QStringLiteral("S2"), -1, 120);
        // 10 ms below the nominal 300. Without waiting, PlaySnd would come back far sooner.
        EXPECT_GE(timer.elapsed(), 290);
        EXPECT_FALSE(device().isPlaying(alias("S2")));
        EXPECT_TRUE(device().isOpen(alias("S2")));
        EXPECT_EQ(sleeps, QList<int>({120}));
    }
}

TEST_F(GstSoundTest, RefusedFilesLeaveTheChannelClosed)
{
    for (const char *name :
        {"corrupt.wav", "text.mp3", "text.mid", "note-named.wav", "tone.wave", "tone.ogg"}) {
        SCOPED_TRACE(name);
        // Opens a good sound first, so that the closed channel below is the work of the refused
        // file and not simply its starting state.
        player.PlaySnd(path("tone200.wav"), QStringLiteral("S3"), 0, 0);
        ASSERT_TRUE(device().isOpen(alias("S3")));
        player.PlaySnd(path(name), QStringLiteral("S3"), 0, 0);
        EXPECT_FALSE(device().isOpen(alias("S3")));
        EXPECT_FALSE(device().isPlaying(alias("S3")));
    }
}

TEST_F(GstSoundTest, NewSoundCutsItsChannelOnlyAndQuotesAreJustCharacters)
{
    player.PlaySnd(path("tone500.wav"), QStringLiteral("S1"), 0, 0);
    player.PlaySnd(path("tone500.wav"), QStringLiteral("S2"), 0, 0);
    player.PlaySnd(path("say \"it\" now.wav"), QStringLiteral("S1"), 0, 0);

    EXPECT_TRUE(device().isPlaying(alias("S1")));
    EXPECT_TRUE(device().isPlaying(alias("S2")));
    // S1 now holds the short sound; S2 still has its first one.
    EXPECT_LT(device().lengthMs(alias("S1")).value_or(0), 300);
    // 500 ms and 200 ms lie well on either side of the two bounds, so a mix-up of the channels
    // would show.
    EXPECT_GE(device().lengthMs(alias("S2")).value_or(0), 450);
}

TEST_F(GstSoundTest, PlayingAgainStartsFromTheBeginning)
{
    // The nonzero flag makes this call wait, so the sound is at its end when the second play is
    // asked for.
    player.PlaySnd(path("tone300.wav"), QStringLiteral("S1"), -1, 0);
    ASSERT_FALSE(device().isPlaying(alias("S1")));
    // The device rests at the end of its sound; a new play runs it whole.
    QElapsedTimer timer;
    timer.start();
    device().stop(alias("S1"));
    device().play(alias("S1"), true);
    EXPECT_GE(timer.elapsed(), 290);
}

TEST_F(GstSoundTest, CloseAllStopsEveryChannel)
{
    player.PlaySnd(path("tone500.wav"), QStringLiteral("S1"), 0, 0);
    player.PlaySnd(path("note300.mid"), QStringLiteral("S4"), 0, 0);
    // S2 and S3 were never opened, so this also covers closing a channel that holds nothing.
    player.CloseAllSnd();
    for (const char *channel : {"S1", "S2", "S3", "S4"}) {
        EXPECT_FALSE(device().isOpen(alias(channel))) << channel;
        EXPECT_FALSE(device().isPlaying(alias(channel))) << channel;
    }
}

TEST_F(GstSoundTest, OpenFollowedAtOnceByPlayPlaysTheSound)
{
    // The sound system is being started when the first sound comes.
    device().prepare({SoundType::WaveAudio, SoundType::Sequencer});
    const SoundType types[] = {SoundType::WaveAudio, SoundType::MpegVideo, SoundType::Sequencer};
    for (size_t i = 0; i < std::size(kPlayable); ++i) {
        SCOPED_TRACE(kPlayable[i]);
        // True says only that the request was taken; isPlaying below tells whether the file
        // opened.
        EXPECT_TRUE(device().open(alias("S1"), path(kPlayable[i]), types[i]));
        device().play(alias("S1"), false);
        EXPECT_TRUE(device().isPlaying(alias("S1")));
        EXPECT_TRUE(endsBy("S1", 10000));
    }
}

TEST_F(GstSoundTest, FailedOpenIsReportedToWhatFollows)
{
    const struct
    {
        const char *name;
        SoundType type;
    } refused[] = {{"text.mid", SoundType::Sequencer}, {"tone300.wav", SoundType::Sequencer},
        {"corrupt.wav", SoundType::WaveAudio}, {"note300.mid", SoundType::WaveAudio}};
    for (const auto &[name, type] : refused) {
        SCOPED_TRACE(name);
        // The result is not checked, because the failure is expected to show in the queries after
        // it. Two of the rows are good files asked for with the wrong type.
        device().open(alias("S2"), path(name), type);
        device().play(alias("S2"), false);
        EXPECT_FALSE(device().isOpen(alias("S2")));
        EXPECT_FALSE(device().isPlaying(alias("S2")));
    }
}

TEST_F(GstSoundTest, MidiOnTwoChannelsAtOncePlaysBoth)
{
    player.PlaySnd(path("note600.mid"), QStringLiteral("S1"), 0, 0);
    player.PlaySnd(path("note300.mid"), QStringLiteral("S2"), 0, 0);
    EXPECT_TRUE(device().isPlaying(alias("S1")));
    EXPECT_TRUE(device().isPlaying(alias("S2")));
    // The bounds keep the 600 ms and the 300 ms tune apart, so each channel must report its own
    // length.
    EXPECT_GE(device().lengthMs(alias("S1")).value_or(0), 550);
    EXPECT_LT(device().lengthMs(alias("S2")).value_or(0), 450);
}

TEST_F(GstSoundTest, ChangedMidiFileIsPlayedAsItNowIs)
{
    const QString tune = path("changing.mid");
    // Both versions have the same size because their delays, 288 and 576 ticks, each take two
    // bytes: 82 20 and 84 40.
    ASSERT_TRUE(writeFile(tune, midiBytes(300)));
    player.PlaySnd(tune, QStringLiteral("S3"), -1, 0);
    EXPECT_LT(device().lengthMs(alias("S3")).value_or(0), 450);

    // The same size and a later time: only the time tells it changed.
    ASSERT_TRUE(writeFile(tune, midiBytes(600)));
    QFile file(tune);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Five seconds ahead, so the time differs even where the file system keeps coarse times.
    // setFileTime needs the file to be open.
    ASSERT_TRUE(file.setFileTime(
        QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    file.close();
    player.PlaySnd(tune, QStringLiteral("S3"), 0, 0);
    EXPECT_GE(device().lengthMs(alias("S3")).value_or(0), 550);
}

TEST(GstSoundModule, TheProgramFindsItsSoundModule)
{
    // Without the module every sound would fail in silence.
    std::unique_ptr<SoundDevice> device = GstSoundModule::makeDevice();
    ASSERT_NE(device, nullptr);
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("tone.wav"));
    ASSERT_TRUE(writeFile(wav, wavBytes(100)));
    EXPECT_TRUE(device->open(QStringLiteral("S1"), wav, SoundType::WaveAudio));
    // The check that counts, since open may return true before the file has been tried.
    EXPECT_TRUE(device->isOpen(QStringLiteral("S1")));
}

} // namespace
