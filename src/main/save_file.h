#pragma once
// save_file: stores a finished film in the Downloads folder under a cleaned,
// unused name and answers the full path.
#include "bridge.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace skarvel {

// The characters of text that are ASCII letters, digits, blank, ".", "_" or
// "-", in order, at most limit of them.
std::string clean_film_name(std::string_view text, std::size_t limit);

struct FilmName {
  std::string stem;
  std::string ext;    // "webm" or "mp4"
  std::string error;  // "not a film" when the extension is refused
};

// From the request header "name" (nullopt when absent) to stem and extension.
FilmName film_name(const std::optional<std::string>& header);

// The n-th name tried: n = 1 is "{stem}.{ext}", then "{stem} {n}.{ext}".
std::string film_candidate(const FilmName& name, int n);

inline constexpr int kMostFilmNumbers = 499;

struct SaveHooks {
  // Runs after a free name was chosen and before anything is written (tests
  // use it to make that name appear meanwhile).
  std::function<void(const std::string& chosen)> before_write;
};

struct Saved {
  std::filesystem::path path;
  std::string error;
};

// Writes bytes under the first free candidate name in folder. The file is
// written and synced under a hidden temporary name and then renamed without
// replacing anything; links are never followed; on failure nothing is left.
Saved save_film(const std::filesystem::path& folder, const FilmName& name,
                std::span<const std::uint8_t> bytes, const SaveHooks& hooks = {});

// The path as the page sees it: UTF-8, undecodable bytes replaced by U+FFFD.
std::string display_path(const std::filesystem::path& path);

// The command itself: raw body and header "name" in, the path text out.
Answer save_file(const Call& call);

}  // namespace skarvel
