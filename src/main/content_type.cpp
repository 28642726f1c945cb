/*
 * Finds an asset's content type by scanning a small fixed table for the text from the key's last
 * dot onward, and answers application/octet-stream when there is no extension or no match.
 */
#include "content_type.h"

#include <array>
#include <utility>

namespace skarvel {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 20> kTypes{{
    {".html", "text/html; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".json", "application/json"},
    {".txt", "text/plain; charset=utf-8"},
    {".md", "text/markdown; charset=utf-8"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".webp", "image/webp"},
    {".mp3", "audio/mpeg"},
    {".ogg", "audio/ogg"},
    {".wav", "audio/wav"},
    {".woff2", "font/woff2"},
    {".woff", "font/woff"},
    {".wasm", "application/wasm"},
    {".webm", "video/webm"},
    {".mp4", "video/mp4"},
}};

}  // namespace

std::string_view content_type(std::string_view key) {
  auto slash = key.rfind('/');
  auto dot = key.rfind('.');
  // A dot before the last slash belongs to a folder name: "v1.2/readme" has no extension, while
  // "js/app.min.js" gives ".js". A key without a dot must leave here too, since substr(npos) would
  // throw.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
    return "application/octet-stream";
  std::string_view ext = key.substr(dot);
  for (const auto& [e, type] : kTypes)
    if (e == ext) return type;  // exact case, as the keys are matched
  return "application/octet-stream";
}

}  // namespace skarvel
