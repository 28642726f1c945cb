// The built plug-in as GStreamer loads it: on a GStreamer without its own
// "autovideoflip" the element is there and passes pictures through to the end
// of the stream; on one with its own, the plug-in adds nothing.
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <string>

#ifndef SKARVEL_VIDEO_FLIP_DIR
#error "SKARVEL_VIDEO_FLIP_DIR names the folder of the built plug-in"
#endif

namespace {

class VideoFlipPlugin : public ::testing::Test {
 protected:
  // Runs once before the first test. Loading the file runs the plug-in's own registration, so both
  // tests then look in a registry it has already had its chance to add to. The error argument is
  // null, so a failed load shows only as a null plugin, which each test asserts first.
  static void SetUpTestSuite() {
    gst_init(nullptr, nullptr);
    plugin = gst_plugin_load_file(SKARVEL_VIDEO_FLIP_DIR "/libgstskarvelvideoflip.so", nullptr);
  }
  // Draws the same line as plugin_init and must move with its kOwnSince: 1.22 gives false, 1.24
  // gives true.
  static bool own() {
    guint major = 0, minor = 0, micro = 0, nano = 0;
    gst_version(&major, &minor, &micro, &nano);
    return major > 1 || minor >= 24;
  }
  static inline GstPlugin* plugin = nullptr;
};

TEST_F(VideoFlipPlugin, LoadsAndNamesTheElementOnlyWhereGStreamerLacksIt) {
  ASSERT_NE(plugin, nullptr) << "the plug-in file does not load";
  GstPluginFeature* ours = gst_registry_find_feature(gst_registry_get(), "autovideoflip", GST_TYPE_ELEMENT_FACTORY);
  if (own()) {
    ASSERT_NE(ours, nullptr) << "GStreamer's own";
    // The registry finds an element by name whoever registered it, so the name of the plug-in
    // behind it tells the two apart.
    const gchar* from = gst_plugin_feature_get_plugin_name(ours);
    EXPECT_STRNE(from ? from : "", "skarvelvideoflip") << "ours must not stand in for GStreamer's own";
  } else {
    ASSERT_NE(ours, nullptr) << "no autovideoflip on a GStreamer that lacks it";
  }
  if (ours) gst_object_unref(ours);
}

TEST_F(VideoFlipPlugin, PassesPicturesToTheEndOfTheStream) {
  ASSERT_NE(plugin, nullptr);
  GError* error = nullptr;
  // With num-buffers=5 the source ends the stream itself after five frames, which is what lets the
  // wait below finish.
  GstElement* pipeline = gst_parse_launch(
      "videotestsrc num-buffers=5 ! video/x-raw,format=I420,width=64,height=36 ! autovideoflip ! fakesink name=out",
      &error);
  if (error) {
    const std::string text = error->message;
    g_error_free(error);
    // The parser can report an error and still return a partly built pipeline, so both are
    // released.
    if (pipeline) gst_object_unref(pipeline);
    GTEST_SKIP() << "no test source here: " << text;  // videotestsrc is a base plug-in
  }
  ASSERT_NE(pipeline, nullptr);
  ASSERT_NE(gst_element_set_state(pipeline, GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
  GstBus* bus = gst_element_get_bus(pipeline);
  // Blocks until one of the two kinds arrives and drops other messages on the way; null means the
  // time ran out.
  GstMessage* m = gst_bus_timed_pop_filtered(bus, 10 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  ASSERT_NE(m, nullptr) << "neither the end nor an error within 10 s";
  std::string why;
  if (GST_MESSAGE_TYPE(m) == GST_MESSAGE_ERROR) {
    GError* e = nullptr;
    gst_message_parse_error(m, &e, nullptr);
    why = e ? e->message : "an error";
    if (e) g_error_free(e);
  }
  EXPECT_EQ(GST_MESSAGE_TYPE(m), GST_MESSAGE_EOS) << why;
  gst_message_unref(m);
  gst_object_unref(bus);
  // An element must be back in the NULL state before its last reference goes.
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
}

}  // namespace
