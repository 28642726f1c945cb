#pragma once
// The script injected at document start into the app's own page: it defines
// window.__SKARVEL__ with invoke(cmd, args, options) and the Channel class.
#include <string>
#include <string_view>

namespace skarvel::webview {

// The name the page's calls are posted under (window.webkit.messageHandlers.<name>).
inline constexpr std::string_view kMessageHandler = "skarvel";
// The key a channel argument is serialised under: { "__skarvel_channel__": <id> }.
inline constexpr std::string_view kChannelKey = "__skarvel_channel__";
// Raw-body calls carry the page's token in this header.
inline constexpr std::string_view kTokenHeader = "x-skarvel-token";

// The script text with this process's token; token must be hexadecimal.
std::string bridge_script(std::string_view token);

}  // namespace skarvel::webview
