#pragma once

#include <QString>

#include <gst/gst.h>

#include <functional>

// What the sound channels and the speech output do alike with a pipeline:
// make the audio sink they both play into, and wait for the end of what it
// plays.
namespace GstPlayback {

// A new sink of the given factory name, as a floating reference for a bin
// or playbin to take; null when it cannot be made. The stand-in sink is
// made to keep real time, so that a sound lasts as long as it would with
// speakers.
GstElement *makeAudioSink(const QString &sinkName);

// Blocks on the bus until the end of the stream or an error, looking every
// slice at the pipeline's position and giving up once it has stood still
// for the stall limit. A cancelled predicate, when given, is asked before
// every slice and ends the wait as soon as it says so.
void waitForEnd(GstElement *pipeline, GstBus *bus, GstClockTime slice, GstClockTime stallLimit,
    const std::function<bool()> &cancelled = {});

} // namespace GstPlayback
