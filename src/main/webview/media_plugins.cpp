/*
 * Writes the GStreamer plug-in bytes linked into the executable to a per-app cache folder, then
 * names that folder on GStreamer's search path. Placing comes before naming, so a failed write
 * leaves the environment as it was. A build without the plug-in does neither.
 */
#include "media_plugins.h"

#include <glib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#if SKARVEL_VIDEO_FLIP_PLUGIN
extern "C" const unsigned char skarvel_video_flip_plugin[];
extern "C" const unsigned char skarvel_video_flip_plugin_end[];
#endif

namespace skarvel::webview {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPluginFile = "libgstskarvelvideoflip.so";

bool holds(const fs::path& file, std::span<const unsigned char> bytes) {
  std::error_code ec;
  // symlink_status does not follow links, so a link never counts as holding the bytes and gets
  // replaced. Comparing sizes first spares reading a file that cannot match.
  if (!fs::is_regular_file(fs::symlink_status(file, ec)) || fs::file_size(file, ec) != bytes.size() || ec) return false;
  std::ifstream in(file, std::ios::binary);
  std::vector<char> had((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return had.size() == bytes.size() && std::memcmp(had.data(), bytes.data(), bytes.size()) == 0;
}

std::string os_error(int err) { return std::error_code(err, std::generic_category()).message(); }

}  // namespace

std::span<const unsigned char> built_in_media_plugin() {
#if SKARVEL_VIDEO_FLIP_PLUGIN
  // The end symbol's address lies just past the last byte, so the two make a pointer range.
  return {skarvel_video_flip_plugin, skarvel_video_flip_plugin_end};
#else
  return {};
#endif
}

std::string place_plugin(const fs::path& folder, const std::string& name, std::span<const unsigned char> plugin) {
  if (plugin.empty()) return "no plug-in";
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return ec.message();
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);  // others may not swap it
  const fs::path file = folder / name;
  if (holds(file, plugin)) return "";

  // Made in the target's own folder, since rename cannot cross file systems.
  std::string tmp = (folder / ("." + name + ".XXXXXX")).string();
  int fd = ::mkstemp(tmp.data());
  if (fd < 0) return os_error(errno);
  int err = 0;
  // A short write goes on from where it stopped: 4 of 10 bytes taken leaves 6 from offset 4. An
  // interrupted one is tried again.
  for (std::size_t done = 0; done < plugin.size() && err == 0;) {
    ssize_t n = ::write(fd, plugin.data() + done, plugin.size() - done);
    if (n < 0 && errno != EINTR) err = errno;
    if (n > 0) done += static_cast<std::size_t>(n);
  }
  if (err == 0 && ::fchmod(fd, 0600) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  // Rename swaps the name in one step: a reader finds the old file or the whole new one.
  if (err == 0 && ::rename(tmp.c_str(), file.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(tmp.c_str());
    return os_error(err);
  }
  return "";
}

void put_first_on_plugin_path(const fs::path& folder) {
  const char* variable = g_getenv("GST_PLUGIN_PATH_1_0") ? "GST_PLUGIN_PATH_1_0" : "GST_PLUGIN_PATH";
  const std::string dir = folder.string();
  const char* old = g_getenv(variable);
  std::string value = dir;
  if (old && *old) {
    gchar** parts = g_strsplit(old, G_SEARCHPATH_SEPARATOR_S, -1);
    for (gchar** p = parts; *p; ++p)
      if (dir == *p) value.clear();  // already on it
    g_strfreev(parts);
    // An empty value here means the folder was found in the list; it keeps its place there, first
    // or not.
    if (value.empty()) return;
    value += G_SEARCHPATH_SEPARATOR_S;
    value += old;
  }
  g_setenv(variable, value.c_str(), TRUE);
}

void offer_media_plugins(const std::string& app) {
  const std::span<const unsigned char> plugin = built_in_media_plugin();
  if (plugin.empty()) return;
  const fs::path folder = fs::path(g_get_user_cache_dir()) / (app.empty() ? "skarvel" : app) / "gstreamer-1.0";
  if (std::string error = place_plugin(folder, kPluginFile, plugin); !error.empty()) {
    g_printerr("skarvel: videos may record no picture: %s: %s\n", folder.c_str(), error.c_str());
    return;
  }
  put_first_on_plugin_path(folder);
}

}  // namespace skarvel::webview
