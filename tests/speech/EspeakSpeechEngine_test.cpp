/*
 * Tests the speech engine from the Japanese reading of a text through to the sound it hands on.
 * Most tests give the engine an output that merely counts samples and endings, start an utterance,
 * wait until the engine is idle and then read the counts under their lock. One test uses the real
 * output, since stopping has to be seen in delivered sound. The rest cover the settings dialog,
 * the check for installed files and the loading of damaged settings.
 */
#include <gtest/gtest.h>

#include "TestSeams.h"

#include "sound/GstSoundModule.h"
#include "speech/EspeakSpeechEngine.h"
#include "speech/EspeakVoice.h"
#include "speech/MecabTagger.h"
#include "speech/SpeechSettingsDialog.h"
#include "speech/SpeechVoice.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

// Keeps what the engine would have played, and how each utterance ended.
class CapturingOutput : public SpeechOutput
{
public:
    // Shared by the test and the output. The engine owns the output, so the test keeps its own
    // reference to the counts and can read them whatever becomes of the engine. Speech runs on
    // after speak returns, hence the mutex around every access.
    struct Record
    {
        std::mutex mutex;
        // Starts again from zero at each begin, so it measures the latest utterance, while the
        // counters below add up over the whole test.
        qsizetype samples = 0;
        int begun = 0;
        int finished = 0;
        int aborted = 0;
        int rate = 0;
    };

    explicit CapturingOutput(std::shared_ptr<Record> record)
        : m_record(std::move(record))
    { }

    bool begin(int sampleRate) override
    {
        const std::lock_guard lock(m_record->mutex);
        ++m_record->begun;
        m_record->samples = 0;
        m_record->rate = sampleRate;
        return true;
    }
    bool write(std::span<const qint16> samples) override
    {
        const std::lock_guard lock(m_record->mutex);
        m_record->samples += qsizetype(samples.size());
        return true;
    }
    // Nothing is really played, so there is no sound to wait for and the callback is left unused.
    void finish(const std::function<bool()> &) override
    {
        const std::lock_guard lock(m_record->mutex);
        ++m_record->finished;
    }
    void abort() override
    {
        const std::lock_guard lock(m_record->mutex);
        ++m_record->aborted;
    }

private:
    std::shared_ptr<Record> m_record;
};

// How long a test waits for an utterance to be said to its end. It only
// keeps a hung engine from hanging the suite: on a machine loaded by a build
// the first utterance pages the dictionaries in and may take many seconds.
constexpr int SpeechEndMs = 120000;

// Waits, handling events, until the condition holds or the time is up.
bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that already holds succeeds whatever the
    // timeout. qWait runs the event loop between tries, which lets timers and dialogs go on
    // working.
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(5);
    }
    return true;
}

class SpeechTest : public SeamedTest
{
protected:
    void SetUp() override
    {
        SeamedTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // The config folder is not made here, so saving the settings has to create it.
        settingsPath = dir.filePath(QStringLiteral("config/speech.conf"));
    }

    std::unique_ptr<EspeakSpeechEngine> capturingEngine()
    {
        auto engine
            = EspeakSpeechEngine::create(std::make_unique<CapturingOutput>(record), settingsPath);
        // An EXPECT does not end the calling test, so each caller asserts the pointer again before
        // using it.
        EXPECT_NE(engine, nullptr) << "espeak-ng with its Japanese voice and mecab-ipadic-utf8 "
                                      "are installed by ./test.sh";
        return engine;
    }

    QTemporaryDir dir;
    QString settingsPath;
    std::shared_ptr<CapturingOutput::Record> record = std::make_shared<CapturingOutput::Record>();
};

} // namespace

TEST_F(SpeechTest, ReadsJapaneseAsItIsSpoken)
{
    std::unique_ptr<MecabTagger> tagger = MecabTagger::open();
    ASSERT_NE(tagger, nullptr);
    // The readings follow the sound, not the spelling: the particles は, へ and を become ワ, エ and オ,
    // and full-width ２３０ is read as one number. Punctuation stays, while symbols without a reading
    // leave nothing.
    const struct
    {
        const char *text;
        const char *reading;
    } cases[] = {
        {"次は市役所前です", "ツギワシヤクショマエデス"},
        {"１２番乗り場へどうぞ", "ジュウニバンノリバエドーゾ"},
        {"運賃は２３０円です。", "ウンチンワニヒャクサンジュウエンデス。"},
        {"お降りの方は、ボタンでお知らせください", "オオリノホーワ、ボタンデオシラセクダサイ"},
        {"整理券をお取りください", "セイリケンオオトリクダサイ"},
        {"8時15分発", "ハチジジュウゴフンハツ"},
        {"", ""},
        {"★☆", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(tagger->reading(QString::fromUtf8(c.text)), QString::fromUtf8(c.reading))
            << c.text;
    }
}

TEST_F(SpeechTest, SpeakingYieldsAudioOfAPlausibleLengthWithoutWaiting)
{
    std::unique_ptr<EspeakSpeechEngine> engine = capturingEngine();
    ASSERT_NE(engine, nullptr);
    EXPECT_TRUE(engine->speak(QStringLiteral("次は市役所前です")));
    // The call has returned; the speech goes on by itself.
    EXPECT_EQ(engine->status(), 1);
    ASSERT_TRUE(engine->waitIdle(SpeechEndMs));
    EXPECT_EQ(engine->status(), 0);

    const std::lock_guard lock(record->mutex);
    EXPECT_EQ(record->begun, 1);
    EXPECT_EQ(record->finished, 1);
    ASSERT_GT(record->rate, 0);
    // Samples divided by samples per second: 33075 at a rate of 22050 would be 1.5 s.
    const double seconds = double(record->samples) / record->rate;
    // Twelve morae at a normal pace: about a second and a half.
    EXPECT_GT(seconds, 0.7);
    EXPECT_LT(seconds, 4.0);
}

TEST_F(SpeechTest, AnEmptyTextSaysNothing)
{
    std::unique_ptr<EspeakSpeechEngine> engine = capturingEngine();
    ASSERT_NE(engine, nullptr);
    engine->speak(QString());
    ASSERT_TRUE(engine->waitIdle(SpeechEndMs));
    const std::lock_guard lock(record->mutex);
    EXPECT_EQ(record->begun, 0);
}

TEST_F(SpeechTest, SettingsChangeTheSpeechAndAreKeptInTheEnginesOwnFile)
{
    std::unique_ptr<EspeakSpeechEngine> engine = capturingEngine();
    ASSERT_NE(engine, nullptr);
    // Waits for the end before reading the count, otherwise the next call would cut this utterance
    // short and the length would mean nothing.
    const auto lengthAt = [&](int rate) {
        SpeechVoice v;
        v.rate = rate;
        engine->speakWith(QStringLiteral("次は市役所前です"), v);
        EXPECT_TRUE(engine->waitIdle(SpeechEndMs));
        const std::lock_guard lock(record->mutex);
        return record->samples;
    };
    // The slow speech must be more than one and a half times as long: if rate 300 gives 30000
    // samples, rate 100 must give over 45000.
    EXPECT_GT(lengthAt(100), lengthAt(300) * 3 / 2);

    SpeechVoice slow;
    slow.rate = 120;
    slow.pitch = 70;
    ASSERT_TRUE(engine->setVoice(slow));
    EXPECT_TRUE(QFile::exists(settingsPath));
    // The engine is gone before the file is read, so the values must have been written out by
    // then.
    engine.reset();
    EXPECT_EQ(SpeechVoice::load(settingsPath), slow);
}

TEST_F(SpeechTest, TheSettingsDialogSpeaksASampleAndSavesOnlyOnOk)
{
    std::unique_ptr<EspeakSpeechEngine> engine = capturingEngine();
    ASSERT_NE(engine, nullptr);
    QWidget owner;
    QString title;
    bool sampled = false;
    // The dialog is modal: the test works it from inside its own loop.
    const auto operate = [&](bool accept) {
        // adjust does not return until the dialog closes, so the work is queued first and runs
        // once the dialog's event loop turns.
        QTimer::singleShot(0, [&, accept] {
            auto *dialog = qobject_cast<SpeechSettingsDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            title = dialog->windowTitle();
            EXPECT_EQ(dialog->parentWidget(), &owner);
            dialog->rateSlider->setFocus();
            // End moves the slider to its maximum, which is why MaxRate is expected after OK.
            QTest::keyClick(dialog->rateSlider, Qt::Key_End);
            QTest::mouseClick(dialog->sampleButton, Qt::LeftButton);
            sampled = waitFor(
                [&] {
                    // The lock is held for a single look, so the engine can update the record
                    // between tries.
                    const std::lock_guard lock(record->mutex);
                    return record->begun > 0;
                },
                5000);
            QTest::mouseClick(accept ? dialog->okButton : dialog->cancelButton, Qt::LeftButton);
        });
        return SpeechSettingsDialog::adjust(&owner, QStringLiteral("音声の調節"), *engine);
    };

    // adjust returns true after Cancel as well, so its result does not tell whether the changes
    // were kept. The voice and the file below show that.
    EXPECT_TRUE(operate(false));
    EXPECT_EQ(title, QStringLiteral("音声の調節"));
    EXPECT_TRUE(sampled);
    EXPECT_EQ(engine->voice().rate, SpeechVoice().rate);
    EXPECT_FALSE(QFile::exists(settingsPath));

    EXPECT_TRUE(operate(true));
    EXPECT_EQ(engine->voice().rate, SpeechVoice::MaxRate);
    EXPECT_EQ(SpeechVoice::load(settingsPath).rate, SpeechVoice::MaxRate);
}

TEST_F(SpeechTest, StopEndsTheSpeechAtOnceOnTheRealOutput)
{
    std::unique_ptr<SpeechOutput> output = GstSoundModule::makeSpeechOutput();
    // Taken before the move, as output is empty afterwards. The engine owns the object from then
    // on, so this pointer must not be used after the engine is gone.
    SpeechOutput *out = output.get();
    std::unique_ptr<EspeakSpeechEngine> engine
        = EspeakSpeechEngine::create(std::move(output), settingsPath);
    ASSERT_NE(engine, nullptr);
    // About ten seconds of speech.
    engine->speak(QStringLiteral("次は市役所前です。お降りの方はボタンでお知らせください。"
                                 "バスが止まってから席をお立ちください。"));
    ASSERT_TRUE(waitFor([&] { return out->deliveredNs() > 0; }, 5000));
    EXPECT_EQ(engine->status(), 1);
    // Lets the speech run on a little, so that the stop comes in the middle of it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    EXPECT_TRUE(engine->stop());
    EXPECT_EQ(engine->status(), 0);
    ASSERT_TRUE(engine->waitIdle(2000));
    // Read after the engine is idle. Had anything gone on playing, the figure would have grown 300
    // ms later.
    const qint64 atStop = out->deliveredNs();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(out->deliveredNs(), atStop);

    // A new utterance is heard after the stop.
    engine->speak(QStringLiteral("終点です"));
    // Compared with atStop and not with zero, so sound from before the stop can't pass for the new
    // utterance.
    EXPECT_TRUE(waitFor([&] { return out->deliveredNs() > atStop; }, 5000));
    EXPECT_TRUE(engine->waitIdle(SpeechEndMs));
}

TEST_F(SpeechTest, ANewSpeechCutsOffTheOneBeingSaid)
{
    std::unique_ptr<EspeakSpeechEngine> engine = capturingEngine();
    ASSERT_NE(engine, nullptr);
    for (int i = 0; i < 5; ++i)
        engine->speak(QStringLiteral("お降りの方はボタンでお知らせください。%1").arg(i));
    engine->speak(QStringLiteral("終点です"));
    ASSERT_TRUE(engine->waitIdle(SpeechEndMs));
    const std::lock_guard lock(record->mutex);
    // Only the last one is said to its end.
    EXPECT_EQ(record->finished, 1);
    // Every utterance that began was either finished or aborted. How many of the first five begin
    // depends on timing: with three begun in all, one is finished and two are aborted.
    EXPECT_EQ(record->begun, record->finished + record->aborted);
}

TEST(SpeechFilesTest, TheLookAtTheFilesAgreesWithTheEngineAndMissesAnEmptyDataFolder)
{
    // Wherever the engine can be made, its files are seen to be there.
    if (EspeakSpeechEngine::create()) {
        EXPECT_TRUE(EspeakSpeechEngine::installed());
    }

    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    const QByteArray before = qgetenv("ESPEAK_DATA_PATH");
    // qgetenv returns an empty value both for an unset variable and for an empty one, so this flag
    // decides between restoring and unsetting it at the end. Later tests in the same process see
    // the same environment.
    const bool had = qEnvironmentVariableIsSet("ESPEAK_DATA_PATH");
    qputenv("ESPEAK_DATA_PATH", empty.path().toLocal8Bit());
    EXPECT_FALSE(EspeakSpeechEngine::installed());
    // A data folder with everything but the Japanese dictionary is not enough.
    for (const char *name : {"phontab", "phondata", "phonindex"}) {
        QFile f(empty.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir(empty.path()).mkpath(QStringLiteral("lang/jpx")));
    QFile voice(empty.filePath(QStringLiteral("lang/jpx/ja")));
    ASSERT_TRUE(voice.open(QIODevice::WriteOnly));
    voice.close();
    EXPECT_FALSE(EspeakSpeechEngine::installed());
    if (had)
        qputenv("ESPEAK_DATA_PATH", before);
    else
        qunsetenv("ESPEAK_DATA_PATH");
}

TEST(SpeechVoiceTest, DamagedOrMissingSettingsTakeTheirDefaults)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_EQ(SpeechVoice::load(dir.filePath(QStringLiteral("none.conf"))), SpeechVoice());
    const QString path = dir.filePath(QStringLiteral("speech.conf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One kind of damage for each key: a rate that is no number takes the default, a pitch of 1000
    // comes down to the maximum, a volume of -5 goes up to the minimum, and a variant written as a
    // path becomes empty.
    f.write("[voice]\nrate=abc\npitch=1000\nvolume=-5\nvariant=../../etc/passwd\n");
    // Closing writes out what QFile still buffers, so that load finds the whole text.
    f.close();
    const SpeechVoice v = SpeechVoice::load(path);
    EXPECT_EQ(v.rate, SpeechVoice().rate);
    EXPECT_EQ(v.pitch, SpeechVoice::MaxPitch);
    EXPECT_EQ(v.volume, SpeechVoice::MinVolume);
    EXPECT_EQ(v.variant, QString());
}
