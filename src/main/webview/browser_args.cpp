/*
 * Splits the text at spaces and tabs, sets a switch for each of the two arguments it matches
 * whole, and copies the others, in order and with repeats, to the ignored list.
 */
#include "webview/browser_args.h"

namespace skarvel::webview {

BrowserSwitches read_browser_args(std::string_view args) {
  BrowserSwitches out;
  std::size_t at = 0;
  while (at < args.size()) {
    std::size_t start = args.find_first_not_of(" \t", at);
    // Only blanks are left, so trailing ones add no empty argument.
    if (start == std::string_view::npos) break;
    std::size_t end = args.find_first_of(" \t", start);
    if (end == std::string_view::npos) end = args.size();
    std::string_view arg = args.substr(start, end - start);
    at = end;
    if (arg == "--autoplay-policy=no-user-gesture-required")
      out.media_without_gesture = true;
    else if (arg == "--force_high_performance_gpu")
      out.force_gpu = true;
    else
      out.ignored.emplace_back(arg);
  }
  return out;
}

}  // namespace skarvel::webview
