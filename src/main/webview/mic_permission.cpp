/*
 * Keeps the player's microphone answer in a small text file and decides requests from it.
 * MicPermission reads the file once when built; after that answer_ in memory rules and the file is
 * only written. While answer_ is none, request() queues callbacks in waiting_ and opens one
 * question, which must be closed by answer() or dismissed(). Both clear asking_ and then empty the
 * queue through decide_all().
 */
#include "webview/mic_permission.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>
#include <utility>

namespace skarvel::webview {

namespace fs = std::filesystem;

namespace {

// The whole file must equal one of these, newline included: 18 bytes for allow, 17 for deny.
constexpr std::string_view kAllow = "squad-voice allow\n";
constexpr std::string_view kDeny = "squad-voice deny\n";

// Sole owner of a file descriptor, hence not copyable; a negative one stands for a failed open and
// is left alone.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now, answering the error close gave, or 0.
  int close() {
    int err = fd_ >= 0 && ::close(fd_) != 0 ? errno : 0;
    // Forgotten even when close failed, so the destructor does not close the same number again.
    fd_ = -1;
    return err;
  }

 private:
  int fd_;
};

std::string os_error(const std::string& what, int err) { return what + ": " + std::strerror(err); }

}  // namespace

fs::path mic_answer_file(const fs::path& data_folder) { return data_folder / "microphone-answer"; }

MicAnswer read_mic_answer(const fs::path& file) {
  // O_NOFOLLOW makes a symbolic link in the file's place fail to open, which reads as no answer.
  Fd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) return MicAnswer::none;
  struct stat st{};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return MicAnswer::none;
  // One byte more than the longer answer, so a longer file is seen as such.
  std::array<char, 32> buf{};
  std::size_t have = 0;
  // A read may return fewer bytes than asked for, so it repeats until end of file or a full
  // buffer. A 40-byte file stops at 32 bytes and matches neither answer.
  while (have < buf.size()) {
    ssize_t n = ::read(fd.get(), buf.data() + have, buf.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return MicAnswer::none;
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  std::string_view text(buf.data(), have);
  if (text == kAllow) return MicAnswer::allow;
  if (text == kDeny) return MicAnswer::deny;
  return MicAnswer::none;
}

std::string store_mic_answer(const fs::path& file, MicAnswer answer) {
  if (answer == MicAnswer::none) return "no answer to keep";
  std::string_view text = answer == MicAnswer::allow ? kAllow : kDeny;
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (ec) return "cannot make " + file.parent_path().string() + ": " + ec.message();
  // In the same folder as the target, because rename cannot cross file systems.
  std::string tmp = (file.parent_path() / ("." + file.filename().string() + ".XXXXXX")).string();
  Fd fd(::mkstemp(tmp.data()));
  if (fd.get() < 0) return os_error("cannot write beside " + file.string(), errno);
  int err = 0;
  for (std::size_t done = 0; done < text.size() && err == 0;) {
    ssize_t n = ::write(fd.get(), text.data() + done, text.size() - done);
    if (n < 0 && errno != EINTR) err = errno;
    if (n > 0) done += static_cast<std::size_t>(n);
  }
  if (err == 0 && ::fchmod(fd.get(), 0600) != 0) err = errno;
  // Synced before the rename, or a crash could leave the new name on a file whose bytes never
  // reached the disk.
  if (err == 0 && ::fsync(fd.get()) != 0) err = errno;
  // Closed whatever happened before, but an earlier error is the one reported.
  if (int c = fd.close(); err == 0) err = c;
  if (err == 0 && ::rename(tmp.c_str(), file.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(tmp.c_str());
    return os_error("cannot keep the answer in " + file.string(), err);
  }
  Fd dir(::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());  // the rename itself survives a crash
  return {};
}

MicPermission::MicPermission(fs::path file) : file_(std::move(file)), answer_(read_mic_answer(file_)) {}

void MicPermission::request(Decide decide, const std::function<void()>& ask) {
  if (answer_ != MicAnswer::none) {
    decide(answer_ == MicAnswer::allow);
    return;
  }
  waiting_.push_back(std::move(decide));
  if (asking_) return;
  // Set before ask() runs, so a request made from inside it joins the queue and opens no second
  // question.
  asking_ = true;
  ask();
}

void MicPermission::answer(bool allow) {
  answer_ = allow ? MicAnswer::allow : MicAnswer::deny;
  // Kept for this run even when the file cannot be written.
  store_error_ = store_mic_answer(file_, answer_);
  asking_ = false;
  decide_all(allow);
}

// answer_ stays none and nothing is written, so this refusal covers only the requests now waiting.
void MicPermission::dismissed() {
  asking_ = false;
  decide_all(false);
}

void MicPermission::decide_all(bool allow) {
  // A decision may make a new request; it goes to the answer kept, not this list.
  std::vector<Decide> now = std::exchange(waiting_, {});
  for (auto& d : now) d(allow);
}

}  // namespace skarvel::webview
