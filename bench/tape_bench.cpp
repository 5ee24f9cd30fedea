#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/Cp932.h"
#include "sound/GstSoundModule.h"
#include "sound/mdlSndAPI.h"
#include "speech/EspeakSpeechEngine.h"
#include "speech/MecabTagger.h"
#include "speech/mdlM_Tape.h"

namespace {

// Thirty characters, kanji and kana, as an announcement is written.
const QString kAnnouncement
    = QStringLiteral("次は、市役所前です。お降りの方は、ボタンでお知らせください。");

// Lets the benchmark wait for the first buffer the sink receives.
struct FirstBuffer
{
    std::mutex mutex;
    std::condition_variable arrived;
    bool seen = false;
    std::chrono::steady_clock::time_point at;
};

// From the driver's press of 送り to the first sample of the speech at the
// audio sink: reading, synthesis and the start of the output together.
void BM_TapeNextToFirstSample(benchmark::State &state)
{
    QTemporaryDir dir;
    {
        QFile f(dir.filePath(QStringLiteral("1tp.csv")));
        f.open(QIODevice::WriteOnly);
        f.write(Cp932::encode(QLatin1Char('"') + kAnnouncement + QStringLiteral("\",0,0\r\n")));
    }
    FirstBuffer first;
    SpeechOutput *output = nullptr;
    EspeakSpeechEngine *engine = nullptr;
    SpeechEngine::setFactory([&]() -> std::unique_ptr<SpeechEngine> {
        std::unique_ptr<SpeechOutput> out = GstSoundModule::makeSpeechOutput();
        output = out.get();
        out->setFirstBufferCallback([&first] {
            const std::lock_guard lock(first.mutex);
            first.seen = true;
            first.at = std::chrono::steady_clock::now();
            first.arrived.notify_all();
        });
        auto made = EspeakSpeechEngine::create(
            std::move(out), dir.filePath(QStringLiteral("speech.conf")));
        engine = made.get();
        return made;
    });
    mdlSndAPI sound;
    mdlM_Tape tape(sound);
    tape.InitTape();
    SpeechEngine::setFactory({});
    if (!engine) {
        state.SkipWithError("no speech engine");
        return;
    }
    const QString folder = dir.path() + QLatin1Char('/');
    for (auto _ : state) {
        tape.LoadTapeList(folder, QStringLiteral("1"));
        {
            const std::lock_guard lock(first.mutex);
            first.seen = false;
        }
        const auto start = std::chrono::steady_clock::now();
        tape.TapeNext();
        std::unique_lock lock(first.mutex);
        if (!first.arrived.wait_for(lock, std::chrono::seconds(5), [&] { return first.seen; })) {
            state.SkipWithError("no audio reached the sink");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(first.at - start).count());
        lock.unlock();
        tape.StopTape();
        engine->waitIdle(2000);
    }
    (void)output;
}
BENCHMARK(BM_TapeNextToFirstSample)->UseManualTime()->Unit(benchmark::kMillisecond);

// The analyser's reading of one announcement.
void BM_MecabReading(benchmark::State &state)
{
    std::unique_ptr<MecabTagger> tagger = MecabTagger::open();
    if (!tagger) {
        state.SkipWithError("no analyser");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(tagger->reading(kAnnouncement));
}
BENCHMARK(BM_MecabReading)->Unit(benchmark::kMicrosecond);

// The same with the stop names given as ruby, as announcements made from a
// feed give them: each name is held to its reading.
void BM_MecabReadingWithRuby(benchmark::State &state)
{
    std::unique_ptr<MecabTagger> tagger = MecabTagger::open();
    if (!tagger) {
        state.SkipWithError("no analyser");
        return;
    }
    const QString text
        = QStringLiteral("次は、｜母恋駅前《ぼこいえきまえ》です。"
                         "このバスは、｜七色温泉郷《なないろおんせんきょう》行きです。"
                         "お降りの方はボタンでお知らせください。");
    for (auto _ : state)
        benchmark::DoNotOptimize(tagger->reading(text));
}
BENCHMARK(BM_MecabReadingWithRuby)->Unit(benchmark::kMicrosecond);

} // namespace
