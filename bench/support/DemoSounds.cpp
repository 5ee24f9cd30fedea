/*
 * Registers one benchmark for each entry of a small table of demo sounds, joining the caller's
 * name and the kind, as in name/wav. The file is looked up only when the benchmark runs, so
 * registration itself needs no sounds.
 */
#include "DemoSounds.h"

#include <QFile>

#include <string>

namespace {

struct DemoSound
{
    const char *kind;
    const char *file;
};

// One sound of each kind the sound player opens differently.
constexpr DemoSound demoSounds[] = {
    {"wav", "key.wav"},
    {"mp3", "announce1.mp3"},
    {"midi", "step.mid"},
};

} // namespace

bool registerForDemoSounds(
    const char *name, void (*run)(benchmark::State &, const QString &path), int iterations)
{
    for (const DemoSound &sound : demoSounds) {
        const std::string fullName = std::string(name) + '/' + sound.kind;
        // The lambda runs long after this loop has ended, so it copies the pointer, which refers
        // to a string literal and stays valid.
        const char *file = sound.file;
        benchmark::RegisterBenchmark(fullName.c_str(),
            [run, file](benchmark::State &state) {
                const QString path
                    = QStringLiteral(KIREVO_SOURCE_DIR "/demo/sounds/") + QLatin1String(file);
                if (!QFile::exists(path)) {
                    state.SkipWithError("no demo sound");
                    return;
                }
                run(state, path);
            })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(iterations);
    }
    return true;
}
