#pragma once
// Where saved films go: the user's Downloads folder.
#include <filesystem>
#include <string>

namespace skarvel {

struct DownloadsFolder {
  std::filesystem::path path;  // an existing directory when error is empty
  std::string error;           // why no folder was found
};

// XDG_DOWNLOAD_DIR from $XDG_CONFIG_HOME/user-dirs.dirs (default ~/.config),
// then $HOME/Downloads; the first that is an existing directory. Never creates
// a folder.
DownloadsFolder find_downloads_folder();

// The value of XDG_DOWNLOAD_DIR in a user-dirs.dirs text, with "$HOME"
// expanded; empty when the text has no usable entry.
std::filesystem::path parse_user_dirs(const std::string& text, const std::filesystem::path& home);

}  // namespace skarvel
