#pragma once
// GStreamer plug-ins the app brings for its web view's media: written out of
// the executable into the user's cache and named on GStreamer's plug-in path
// before the web view's process starts, which scans that path.
#include <filesystem>
#include <span>
#include <string>

namespace skarvel::webview {

// The plug-in file built into this executable; empty when built without one.
std::span<const unsigned char> built_in_media_plugin();

// Writes plugin as folder/name unless a file there already holds exactly those
// bytes (written under a temporary name, then renamed over). Answers the error
// text, or "" when the file holds the bytes.
std::string place_plugin(const std::filesystem::path& folder, const std::string& name,
                         std::span<const unsigned char> plugin);

// folder first on the GStreamer plug-in path (GST_PLUGIN_PATH_1_0 when set,
// else GST_PLUGIN_PATH), once.
void put_first_on_plugin_path(const std::filesystem::path& folder);

// The built-in plug-in placed under the user's cache folder for app and put on
// the path; a failure is printed and the view goes without it. Call before the
// first web view exists and before other threads read the environment.
void offer_media_plugins(const std::string& app);

}  // namespace skarvel::webview
