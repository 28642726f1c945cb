/*
 * Finds the folder for saved films by asking the environment and the file system afresh on each
 * call. The home folder is settled first, because both the default place of user-dirs.dirs and the
 * expansion of "$HOME" inside it depend on it. A configured folder that does not exist is no
 * error; the search falls through to Downloads in the home folder.
 */
#include "downloads.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

namespace skarvel {
namespace fs = std::filesystem;

namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

fs::path home_folder() {
  std::string home = env("HOME");
  if (!home.empty()) return home;
  // No HOME: the password database still knows the user's home.
  std::vector<char> buf(16384);
  // The strings that pw points to live in buf, so pw_dir has to be turned into a path before buf
  // goes away, as the return below does.
  passwd pw{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return {};
}

bool is_folder(const fs::path& p) {
  std::error_code ec;
  return !p.empty() && fs::is_directory(p, ec);
}

}  // namespace

fs::path parse_user_dirs(const std::string& text, const fs::path& home) {
  static constexpr std::string_view key = "XDG_DOWNLOAD_DIR";
  fs::path result;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::size_t i = line.find_first_not_of(" \t");
    // This compares a prefix only: XDG_DOWNLOAD_DIRS gets past it and is turned away at the check
    // for '='.
    if (i == std::string::npos || line.compare(i, key.size(), key) != 0) continue;
    i += key.size();
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size() || line[i] != '=') continue;
    ++i;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size() || line[i] != '"') continue;
    ++i;
    std::string value;
    bool closed = false;
    for (; i < line.size(); ++i) {
      // A backslash takes the next character literally, so \" does not end the value.
      if (line[i] == '\\' && i + 1 < line.size()) {
        value += line[++i];
      } else if (line[i] == '"') {
        closed = true;
        break;
      } else {
        value += line[i];
      }
    }
    if (!closed) continue;
    // Only "$HOME/..." and absolute paths are meaningful in this file.
    if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/')) {
      if (home.empty()) continue;
      // The slashes after $HOME are stripped because home / "/x" would give "/x" and lose the home
      // folder.
      std::string rest = value.substr(5);
      while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
      result = rest.empty() ? home : home / rest;  // the last entry wins, as when sourced
    } else if (!value.empty() && value.front() == '/') {
      result = value;
    }
  }
  return result;
}

DownloadsFolder find_downloads_folder() {
  const fs::path home = home_folder();
  fs::path config = env("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME counts as unset. With no home either, config stays empty and the
  // file is not looked for.
  if (config.empty() || config.is_relative()) config = home.empty() ? fs::path() : home / ".config";

  if (!config.empty()) {
    std::ifstream in(config / "user-dirs.dirs", std::ios::binary);
    if (in) {
      std::ostringstream text;
      text << in.rdbuf();
      fs::path xdg = parse_user_dirs(text.str(), home);
      if (is_folder(xdg)) return {xdg, {}};
    }
  }
  if (!home.empty() && is_folder(home / "Downloads")) return {home / "Downloads", {}};
  return {{}, "no Downloads folder: neither XDG_DOWNLOAD_DIR nor ~/Downloads names an existing folder"};
}

}  // namespace skarvel
