// A GStreamer plug-in the web view's own process loads: "autovideoflip" for a
// GStreamer older than 1.24, which lacks it. The web view's media recorder
// builds its video encoder around that element and, without it, records no
// picture at all (an empty file). Here it is a bin around "videoflip" turning
// the picture as its orientation tags say (a canvas has none: it passes as is).
// On a GStreamer that has its own, this plug-in registers nothing.
#include <gst/gst.h>

namespace {

constexpr guint kOwnSince = 24;  // the GStreamer 1.x minor version that ships its own

GstStaticPadTemplate sink_template =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS("video/x-raw(ANY)"));
GstStaticPadTemplate src_template =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS("video/x-raw(ANY)"));

struct Flip {
  GstBin parent;
};
struct FlipClass {
  GstBinClass parent;
};

GType flip_type();
gpointer flip_parent_class = nullptr;

// The bin's pads are its inner element's; "identity" stands in should the
// video filters be missing, so a picture still passes.
void flip_init(GTypeInstance* instance, gpointer) {
  GstElement* self = GST_ELEMENT(instance);
  GstElement* inner = gst_element_factory_make("videoflip", nullptr);
  if (inner)
    gst_util_set_object_arg(G_OBJECT(inner), "video-direction", "auto");
  else
    inner = gst_element_factory_make("identity", nullptr);
  if (!inner) return;  // no pads: linking fails and the recorder reports it
  gst_bin_add(GST_BIN(self), inner);
  const struct {
    const char* name;
    GstStaticPadTemplate* tmpl;
  } sides[] = {{"sink", &sink_template}, {"src", &src_template}};
  for (const auto& side : sides) {
    GstPad* target = gst_element_get_static_pad(inner, side.name);
    GstPadTemplate* tmpl = gst_static_pad_template_get(side.tmpl);
    GstPad* ghost = target ? gst_ghost_pad_new_from_template(side.name, target, tmpl) : nullptr;
    if (ghost) gst_element_add_pad(self, ghost);
    gst_object_unref(tmpl);
    if (target) gst_object_unref(target);
  }
}

void flip_class_init(gpointer klass, gpointer) {
  flip_parent_class = g_type_class_peek_parent(klass);
  GstElementClass* element = GST_ELEMENT_CLASS(klass);
  gst_element_class_add_static_pad_template(element, &sink_template);
  gst_element_class_add_static_pad_template(element, &src_template);
  gst_element_class_set_static_metadata(element, "Video flip by orientation", "Filter/Converter/Video",
                                        "Turns the picture as its orientation tags say", "Skarvel");
}

GType flip_type() {
  static gsize type = 0;
  if (g_once_init_enter(&type)) {
    const GTypeInfo info = {sizeof(FlipClass), nullptr, nullptr, flip_class_init, nullptr, nullptr,
                            sizeof(Flip),      0,       flip_init, nullptr};
    g_once_init_leave(&type, g_type_register_static(GST_TYPE_BIN, "SkarvelVideoFlip", &info, GTypeFlags(0)));
  }
  return type;
}

gboolean plugin_init(GstPlugin* plugin) {
  guint major = 0, minor = 0, micro = 0, nano = 0;
  gst_version(&major, &minor, &micro, &nano);
  if (major > 1 || (major == 1 && minor >= kOwnSince)) return TRUE;
  return gst_element_register(plugin, "autovideoflip", GST_RANK_NONE, flip_type());
}

}  // namespace

#define PACKAGE "skarvel"
GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, skarvelvideoflip,
                  "autovideoflip for a GStreamer without it", plugin_init, "1.0", "Proprietary", "skarvel", "Skarvel")
