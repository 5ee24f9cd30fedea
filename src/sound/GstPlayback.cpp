/*
 * Creates the audio sink and waits for playback to end by checking the bus and the position in
 * slices.
 */
#include "sound/GstPlayback.h"

#include "sound/GstHandles.h"

namespace GstPlayback {

GstElement *makeAudioSink(const QString &sinkName)
{
    GstElement *sink = gst_element_factory_make(sinkName.toUtf8().constData(), nullptr);
    if (sink && sinkName == QLatin1String("fakesink"))
        g_object_set(sink, "sync", TRUE, nullptr);
    return sink;
}

void waitForEnd(GstElement *pipeline, GstBus *bus, GstClockTime slice, GstClockTime stallLimit,
    const std::function<bool()> &cancelled)
{
    // Below any real position, so a first answer of 0 counts as movement.
    gint64 lastPosition = -1;
    GstClockTime still = 0;
    while (!(cancelled && cancelled())) {
        GstHandles::MessagePtr end(gst_bus_timed_pop_filtered(
            bus, slice, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
        if (end)
            return;
        gint64 now = 0;
        // A failed query counts as standing still. With 250 ms slices and a 5 s limit, the
        // twentieth such slice in a row ends the wait.
        if (gst_element_query_position(pipeline, GST_FORMAT_TIME, &now) && now != lastPosition) {
            lastPosition = now;
            still = 0;
        } else if ((still += slice) >= stallLimit) {
            return;
        }
    }
}

} // namespace GstPlayback
