#pragma once
// The microphone question for squad voice, asked with a native dialog over the
// window, and WebKit's permission requests answered from it.
#include "webview/mic_permission.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <optional>

namespace skarvel::webview {

class MicDialog {
 public:
  // test_answer: the test builds' hook, which answers the dialog as soon as it shows.
  MicDialog(GtkWindow* parent, std::filesystem::path answer_file, std::optional<bool> test_answer);
  MicDialog(const MicDialog&) = delete;
  MicDialog& operator=(const MicDialog&) = delete;
  ~MicDialog();

  // Takes a microphone request of the app's own page: allowed or denied now
  // from the kept answer, or once the player has answered.
  void request(WebKitPermissionRequest* request);

 private:
  void ask();
  void answered(int response);

  GtkWindow* parent_;
  MicPermission permission_;
  std::optional<bool> test_answer_;
  GtkWidget* dialog_ = nullptr;
  guint test_source_ = 0;
};

}  // namespace skarvel::webview
