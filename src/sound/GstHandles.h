#pragma once

#include <gst/gst.h>

#include <memory>

// Owning handles for the GStreamer objects that the sound channels and the
// speech output make, each freed by its own call.
namespace GstHandles {

struct ObjectUnref
{
    void operator()(gpointer object) const { gst_object_unref(object); }
};
struct MessageUnref
{
    void operator()(GstMessage *message) const { gst_message_unref(message); }
};
struct CapsUnref
{
    void operator()(GstCaps *caps) const { gst_caps_unref(caps); }
};
struct ErrorFree
{
    void operator()(GError *error) const { g_error_free(error); }
};
struct CharFree
{
    void operator()(gchar *text) const { g_free(text); }
};
struct IteratorFree
{
    void operator()(GstIterator *it) const { gst_iterator_free(it); }
};

using ElementPtr = std::unique_ptr<GstElement, ObjectUnref>;
using BusPtr = std::unique_ptr<GstBus, ObjectUnref>;
using PadPtr = std::unique_ptr<GstPad, ObjectUnref>;
using MessagePtr = std::unique_ptr<GstMessage, MessageUnref>;
using CapsPtr = std::unique_ptr<GstCaps, CapsUnref>;
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;
using CharPtr = std::unique_ptr<gchar, CharFree>;
using IteratorPtr = std::unique_ptr<GstIterator, IteratorFree>;

} // namespace GstHandles
