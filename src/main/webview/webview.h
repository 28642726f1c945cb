#pragma once
// The one web-view layer. Everything GTK and WebKit lives behind this header;
// the rest of the shell sees plain C++ types only.
#include "bridge.h"
#include "config.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace skarvel::webview {

// The page's origin: every asset is served under it, and only it may invoke.
inline constexpr std::string_view kScheme = "skarvel";
inline constexpr std::string_view kHost = "app";
inline constexpr std::string_view kOrigin = "skarvel://app";
// Raw-body calls arrive as a POST to kOrigin + kInvokePath + <command>.
inline constexpr std::string_view kInvokePath = "/__invoke/";

// What only the test builds switch on; the app leaves all of it off.
struct TestHooks {
  // WebKit's fake microphone and camera, so that capture can be checked where
  // there is no device (a virtual display).
  bool mock_capture_devices = false;
  // Answers the microphone question as soon as its dialog shows: true Allow, false Don't allow.
  std::optional<bool> mic_answer;
};

struct ShellSettings {
  const Config* config = nullptr;  // the window table, identity and capability
  std::vector<std::span<const std::uint8_t>> icons;  // PNG files of the window icon, small to large
  // The decoded bytes of the asset with exactly this key ("/index.html"), or
  // nothing. Called on worker threads, so it must be thread-safe.
  std::function<std::optional<std::vector<std::uint8_t>>(std::string_view key)> asset;
  // Takes every call from the page; a call it does not handle is answered "not handled".
  CommandHandler handler;
  TestHooks test;
  // The start-up benchmark's ask: once the page has loaded, print its start-up
  // steps as one line on standard output when its home screen shows.
  bool bench_boot = false;
};

// Opens the display, the window and its web view on the page, and runs the
// event loop on this thread until the window is closed. Throws
// std::runtime_error with the reason when any of them cannot be made.
void run(const ShellSettings& settings);

// Runs fn on the event-loop thread: in order with other posts, from any thread.
void post_to_event_loop(std::function<void()> fn);

}  // namespace skarvel::webview
