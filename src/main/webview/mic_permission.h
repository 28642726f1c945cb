#pragma once
// Whether the page may use the microphone for squad voice: the player is asked
// once, and the answer is kept in the app's data folder. Plain C++: the dialog
// that asks lives with the window (mic_dialog.h).
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace skarvel::webview {

enum class MicAnswer { none, allow, deny };

// The file's answer; anything but exactly one of the two answers written by
// store_mic_answer (a torn write, another program's bytes, a folder) is none.
MicAnswer read_mic_answer(const std::filesystem::path& file);

// Writes the answer beside the file under a temporary name, syncs it and
// renames it into place, so a crash leaves the old answer or the new one.
// Answers an empty text, or why it could not.
std::string store_mic_answer(const std::filesystem::path& file, MicAnswer answer);

// The kept answer's file inside the app's data folder.
std::filesystem::path mic_answer_file(const std::filesystem::path& data_folder);

// Requests are answered from the kept answer; without one the player is asked
// once, and every request made meanwhile waits for that answer. Not
// thread-safe: the event loop's thread alone uses it.
class MicPermission {
 public:
  using Decide = std::function<void(bool allow)>;

  explicit MicPermission(std::filesystem::path file);

  // decide is called with the answer, at once when one is kept; otherwise ask
  // is called, unless a question is already open.
  void request(Decide decide, const std::function<void()>& ask);
  // The player's answer: kept (in the file too) and given to every waiting request.
  void answer(bool allow);
  // The question went away unanswered (its window closed): the waiting
  // requests are refused, and the next request asks again.
  void dismissed();

  MicAnswer answer_now() const { return answer_; }
  bool asking() const { return asking_; }
  // Why the last answer could not be written to the file, or empty.
  const std::string& store_error() const { return store_error_; }

 private:
  void decide_all(bool allow);

  std::filesystem::path file_;
  MicAnswer answer_;
  bool asking_ = false;
  std::vector<Decide> waiting_;
  std::string store_error_;
};

}  // namespace skarvel::webview
