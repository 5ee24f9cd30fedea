#pragma once

#include "sound/GstHandles.h"
#include "sound/MemoryFile.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <gst/gst.h>

#include <memory>
#include <vector>

// The one synthesiser of the run: a pipeline that turns a MIDI file into
// wave audio as fast as it can. It rests in the ready state between files,
// which keeps its sound font loaded.
class GstMidiSynthesiser
{
public:
    GstMidiSynthesiser() = default;
    ~GstMidiSynthesiser();
    GstMidiSynthesiser(const GstMidiSynthesiser &) = delete;
    GstMidiSynthesiser &operator=(const GstMidiSynthesiser &) = delete;

    // Builds the pipeline on first use and loads the sound font; false when
    // it cannot be built, then and ever after.
    bool ready();
    // The file synthesised into wave audio; null when it is no MIDI file the
    // synthesiser can play. A file is synthesised again only when it changed.
    std::shared_ptr<MemoryFile> wave(const QString &path);

    // The synthesiser's own default sound font may be missing or of another
    // sound set; the General MIDI font we depend on is used when present.
    static void useSoundFont(GstElement *synthesiser);

private:
    bool collect(const MemoryFile &wave);

    GstHandles::ElementPtr m_pipeline;
    GstElement *m_source = nullptr; // owned by the pipeline
    GstElement *m_sink = nullptr;
    std::vector<GstElement *> m_resettable; // all but the synthesiser
    GstHandles::BusPtr m_bus;
    bool m_broken = false;

    struct Made
    {
        qint64 size = 0;
        QDateTime modified;
        std::shared_ptr<MemoryFile> wave;
    };
    QHash<QString, Made> m_made;
    qint64 m_madeBytes = 0;
};
