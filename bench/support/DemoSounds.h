// The sound benchmarks measure each kind of sound the demo route plays, so
// they are registered once per demo sound by this one function.
#pragma once

#include <benchmark/benchmark.h>

#include <QString>

// Registers `run` as <name>/wav, <name>/mp3 and <name>/midi, each given the
// path of its demo sound and timed by hand over `iterations` iterations; a
// run whose sound is missing is skipped with "no demo sound". Returns true so
// that a benchmark file can call it from a static initialiser.
bool registerForDemoSounds(
    const char *name, void (*run)(benchmark::State &, const QString &path), int iterations);
