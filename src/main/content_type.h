#pragma once
// The content type an asset is served with, by its key's extension.
#include <string_view>

namespace skarvel {

// "text/javascript" for scripts (modules need it), "application/octet-stream"
// for anything unknown. Text types carry "; charset=utf-8".
std::string_view content_type(std::string_view key);

}  // namespace skarvel
