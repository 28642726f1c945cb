/*
 * Saves a film sent by the page into the Downloads folder without replacing an existing file.
 * save_file() turns the "name" header into a stem and extension, finds the folder and passes both
 * to save_film(). That writes the bytes to a hidden temporary file, syncs it, and then gives it
 * the first free numbered name. Errors travel back as text in the result structs, with an empty
 * string meaning success.
 */
#include "save_file.h"

#include "downloads.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <system_error>
#include <utility>

namespace skarvel {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMostKept = 90;
constexpr std::string_view kDefaultName = "Skarvel.mp4";

std::string os_error(int err) {
  return std::system_category().message(err) + " (os error " + std::to_string(err) + ")";
}

// Accepts printable ASCII and tabs. A header with any other byte is not repaired; film_name() uses
// the default name instead.
bool header_usable(const std::string& value) {
  for (unsigned char c : value)
    if (!((c >= 32 && c <= 126) || c == '\t')) return false;
  return true;
}

// Only "%20" is decoded. Other escapes lose their '%' in clean_film_name(), so "a%2Fb" ends up as
// "a2Fb" and never yields a slash.
std::string decode_blanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text.compare(i, 3, "%20") == 0) {
      out += ' ';
      i += 3;
    } else {
      out += text[i++];
    }
  }
  return out;
}

std::string trim_dots_and_blanks(const std::string& text) {
  const auto first = text.find_first_not_of(". ");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(". ");
  return text.substr(first, last - first + 1);
}

// Sole owner of a descriptor, with -1 for none. Copying is deleted because two owners would close
// the same number twice, the second time perhaps hitting a file opened since.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd& operator=(Fd&& o) noexcept {
    if (this != &o) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = std::exchange(o.fd_, -1);
    }
    return *this;
  }
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now and reports the error a deferred write may surface only here.
  int close() {
    int rc = ::close(fd_);
    // Cleared even when close fails, so the destructor does not close the number again.
    fd_ = -1;
    return rc == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// A failure other than ENOENT counts as taken, so a name is used only when it is known to be free.
bool name_taken(int dir, const std::string& name) {
  struct stat st{};
  // A dangling link is a name too: never write through or over it.
  return fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

// One write may take only part of the bytes, so the loop drops what was written and goes on.
// Returns 0 or the errno value.
int write_all(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return 0;
}

// Moves tmp to name unless name exists: 0, EEXIST, or another error.
int place_without_replacing(int dir, const std::string& tmp, const std::string& name) {
  if (renameat2(dir, tmp.c_str(), dir, name.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // These two errors mean that the flag or the call is not supported; anything else, EEXIST
  // included, is the real answer.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // File systems without RENAME_NOREPLACE: a hard link fails on any existing name.
  if (linkat(dir, tmp.c_str(), dir, name.c_str(), 0) != 0) return errno;
  unlinkat(dir, tmp.c_str(), 0);
  return 0;
}

}  // namespace

// Drops what is not allowed instead of replacing it, and the limit counts kept characters only.
// With slashes gone, the name cannot point outside the folder.
std::string clean_film_name(std::string_view text, std::size_t limit) {
  std::string kept;
  for (char c : text) {
    if (kept.size() >= limit) break;
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == ' ' || c == '.' || c == '_' || c == '-';
    if (ok) kept += c;
  }
  return kept;
}

FilmName film_name(const std::optional<std::string>& header) {
  std::string wanted = header && header_usable(*header) ? *header : std::string(kDefaultName);
  // Blanks are decoded before the filter, which would strip the '%'. Trimming comes last, since
  // the filter and the cut can expose a dot or blank at either end.
  std::string text = trim_dots_and_blanks(clean_film_name(decode_blanks(wanted), kMostKept));
  const auto dot = text.rfind('.');
  if (dot == std::string::npos) return {text, "mp4", {}};
  // After trimming, a dot is neither first nor last, so stem and extension both hold text.
  // "My%20run.webm" gives "My run" and "webm"; "notes.txt" is refused, and so is "run.MP4", as
  // case counts.
  std::string ext = text.substr(dot + 1);
  if (ext != "webm" && ext != "mp4") return {{}, {}, "not a film"};
  return {text.substr(0, dot), ext, {}};
}

// Number 1 is the plain name: "Run.mp4", then "Run 2.mp4", "Run 3.mp4".
std::string film_candidate(const FilmName& name, int n) {
  if (n <= 1) return name.stem + "." + name.ext;
  return name.stem + " " + std::to_string(n) + "." + name.ext;
}

// Makes a path valid UTF-8 for showing. Bytes that do not decode become U+FFFD, so the result may
// no longer open the file.
std::string display_path(const fs::path& path) {
  const std::string& s = path.native();
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte tells the sequence length; 0 marks a byte that cannot start one, such as a
    // stray continuation byte.
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    bool valid = len > 0 && i + len <= s.size();
    for (std::size_t k = 1; valid && k < len; ++k)
      valid = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    if (valid && len > 1) {
      // Refuse overlong forms, surrogates and values past U+10FFFF.
      std::uint32_t cp = c & (0x7F >> len);
      // Each continuation byte adds six bits: E2 82 AC starts as 2, becomes 0x82 and ends as
      // 0x20AC.
      for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
      // Indexed by length, the smallest value that needs that many bytes: C0 80 decodes to 0,
      // below 0x80, and is refused.
      static constexpr std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
      valid = cp >= least[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    }
    if (valid) {
      out.append(s, i, len);
      i += len;
    } else {
      out += "\xEF\xBF\xBD";
      // Skips one byte only, so a valid character right after a broken one is still found.
      ++i;
    }
  }
  return out;
}

Saved save_film(const fs::path& folder, const FilmName& name, std::span<const std::uint8_t> bytes,
                const SaveHooks& hooks) {
  // Later steps name files relative to this descriptor, so they stay in the same directory even if
  // its path is renamed meanwhile.
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) return {{}, os_error(errno)};

  int first = 0;
  for (int n = 1; n <= kMostFilmNumbers && first == 0; ++n)
    if (!name_taken(dir.get(), film_candidate(name, n))) first = n;
  if (first == 0) return {{}, "too many"};
  if (hooks.before_write) hooks.before_write(film_candidate(name, first));

  // Hidden temporary beside the final name, created exclusively.
  std::random_device random;
  std::string tmp;
  Fd file;
  for (int attempt = 0; attempt < 16 && file.get() < 0; ++attempt) {
    char suffix[17];
    // Two 32-bit values make 16 hex digits, plus the closing zero.
    std::snprintf(suffix, sizeof suffix, "%08x%08x", random(), random());
    tmp = "." + film_candidate(name, first) + "." + suffix + ".part";
    file = Fd(::openat(dir.get(), tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    // Only a clash of names is worth another random suffix; other errors end the save.
    if (file.get() < 0 && errno != EEXIST) return {{}, os_error(errno)};
  }
  if (file.get() < 0) return {{}, os_error(EEXIST)};

  int err = write_all(file.get(), bytes);
  // The data is synced before the file gets its final name, so a crash should not leave that name
  // on a half-written film.
  if (err == 0 && ::fsync(file.get()) != 0) err = errno;
  // The close runs whatever happened before, but its error counts only if there was none earlier.
  if (int close_err = file.close(); err == 0) err = close_err;
  if (err != 0) {
    unlinkat(dir.get(), tmp.c_str(), 0);
    return {{}, os_error(err)};
  }

  // A name that appeared since the scan moves us on to the next number.
  for (int n = first; n <= kMostFilmNumbers; ++n) {
    const std::string final_name = film_candidate(name, n);
    err = place_without_replacing(dir.get(), tmp, final_name);
    if (err == 0) {
      ::fsync(dir.get());  // the new name itself survives a crash
      return {folder / final_name, {}};
    }
    // Only an existing name leads to the next number. Other errors would repeat, so the loop stops
    // and the temporary file is removed.
    if (err != EEXIST) break;
  }
  unlinkat(dir.get(), tmp.c_str(), 0);
  return {{}, err == EEXIST ? "too many" : os_error(err)};
}

// The name is checked before the folder is looked up, so a wrong file type is reported even where
// no Downloads folder exists.
Answer save_file(const Call& call) {
  if (!call.raw) return Answer::failure("nothing to save");
  std::optional<std::string> header;
  if (auto it = call.headers.find("name"); it != call.headers.end()) header = it->second;
  const FilmName name = film_name(header);
  if (!name.error.empty()) return Answer::failure(name.error);

  const DownloadsFolder folder = find_downloads_folder();
  if (!folder.error.empty()) return Answer::failure(folder.error);

  const Saved saved = save_film(folder.path, name, call.body);
  if (!saved.error.empty()) return Answer::failure(saved.error);
  return Answer::value_of(display_path(saved.path));
}

}  // namespace skarvel
