/*
 * Puts a new executable in place of the running one and starts it. The functions share no state;
 * each failure comes back as text, and an empty error means success. A caller finds the path,
 * checks the image, replaces the file and then calls exec_self, which does not return when it
 * works.
 */
#include "install.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>
#include <vector>

namespace skarvel::update {
namespace fs = std::filesystem;

namespace {

std::string os_error(const std::string& what, int err) {
  return what + ": " + std::system_category().message(err) + " (os error " + std::to_string(err) + ")";
}

#if defined(__x86_64__)
constexpr std::uint16_t kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr std::uint16_t kMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr std::uint16_t kMachine = EM_386;
#elif defined(__arm__)
constexpr std::uint16_t kMachine = EM_ARM;
#else
#error "no ELF machine known for this processor"
#endif

}  // namespace

ExecutablePath running_executable() {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {{}, "cannot find the running executable: " + ec.message()};
  return {p, {}};
}

std::string check_executable_image(std::span<const std::uint8_t> bytes) {
  constexpr std::size_t kClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
  const std::size_t header = kClass == ELFCLASS64 ? sizeof(Elf64_Ehdr) : sizeof(Elf32_Ehdr);
  // The size test comes first: a full header (64 or 52 bytes) keeps the reads below, up to offset
  // 19, inside the buffer. Empty input is refused here.
  if (bytes.size() < header || std::memcmp(bytes.data(), ELFMAG, SELFMAG) != 0 || bytes[EI_CLASS] != kClass ||
      bytes[EI_DATA] != ELFDATA2LSB)
    return "the update is not an executable for this platform";
  std::uint16_t type, machine;
  std::memcpy(&type, bytes.data() + 16, 2);  // e_type and e_machine sit at the same offsets in both classes
  std::memcpy(&machine, bytes.data() + 18, 2);
  // Position-independent executables carry ET_DYN, so both types must pass.
  if ((type != ET_EXEC && type != ET_DYN) || machine != kMachine)
    return "the update is not an executable for this platform";
  return {};
}

std::string replace_file_atomically(const fs::path& target, std::span<const std::uint8_t> bytes) {
  struct stat old{};
  // The target must already exist, because its mode is copied to the new file further down.
  if (::stat(target.c_str(), &old) != 0) return os_error("cannot read " + target.string(), errno);

  std::random_device random;
  char suffix[17];
  std::snprintf(suffix, sizeof suffix, "%08x%08x", random(), random());
  // The same directory means the same file system, which rename needs to work in one step.
  const fs::path tmp = target.parent_path() / ("." + target.filename().string() + "." + suffix + ".new");
  // O_EXCL refuses a name that already exists, and 0700 keeps other users out until the final mode
  // is set.
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
  if (fd < 0) return os_error("cannot write beside " + target.string(), errno);

  // Holds the first failure. Later steps are then skipped, except close, so the descriptor is
  // released and rename never sees a partly written file.
  int err = 0;
  for (std::span<const std::uint8_t> left = bytes; !left.empty() && err == 0;) {
    const ssize_t n = ::write(fd, left.data(), left.size());
    // EINTR leaves both err and left unchanged, so the same bytes are tried again.
    if (n < 0 && errno != EINTR) err = errno;
    if (n > 0) left = left.subspan(static_cast<std::size_t>(n));
  }
  // Set after writing, since a write can clear the set-user-ID bits, and unlike the mode given to
  // open, fchmod ignores the umask.
  if (err == 0 && ::fchmod(fd, old.st_mode & 07777) != 0) err = errno;
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(tmp.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(tmp.c_str());
    return os_error("cannot replace " + target.string(), err);
  }
  // Failure here is not reported, because the target has already been replaced.
  if (const int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);  // the rename itself survives a crash
    ::close(dir);
  }
  return {};
}

std::string exec_self(const fs::path& path) {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string cmdline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  for (std::size_t start = 0; start < cmdline.size();) {
    const auto end = cmdline.find('\0', start);
    // Empty arguments survive: "a\0\0b\0" gives "a", "" and "b".
    args.push_back(cmdline.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (args.empty()) args.push_back(path.string());
  std::vector<char*> argv;
  // These pointers reach into args, which must stay unchanged until execv.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // exec discards unwritten stdio buffers, so they are flushed first.
  std::fflush(nullptr);
  // Nothing this process opened (sockets, the old executable, pipes) passes to the new one.
  ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  ::execv(path.c_str(), argv.data());
  return os_error("cannot restart " + path.string(), errno);
}

}  // namespace skarvel::update
