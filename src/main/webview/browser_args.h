#pragma once
// The configuration's browser arguments, read as the switches the web view has.
#include <string>
#include <string_view>
#include <vector>

namespace skarvel::webview {

struct BrowserSwitches {
  bool media_without_gesture = false;   // --autoplay-policy=no-user-gesture-required
  bool force_gpu = false;               // --force_high_performance_gpu
  std::vector<std::string> ignored;     // arguments this web view has no equivalent of
};

BrowserSwitches read_browser_args(std::string_view args);

}  // namespace skarvel::webview
