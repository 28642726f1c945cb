#pragma once
// The start-up benchmark's watch on the page: once the page has loaded, its
// timeline is read every kBootPollMs until the home mark shows, and the one
// line goes to standard output; after kBootGiveUpS, or on an answer that is
// refused, it says so on standard error instead. Lives on the event-loop thread.
#include "webview/gobject.h"

#include <webkit2/webkit2.h>

#include <cstdint>
#include <string>

namespace skarvel::webview {

class BootWatch {
 public:
  explicit BootWatch(WebKitWebView* view);
  ~BootWatch();
  BootWatch(const BootWatch&) = delete;
  BootWatch& operator=(const BootWatch&) = delete;

  // Starts the polling the first time only; a reload keeps the same bound.
  void page_loaded();
  // The view is going: nothing more is asked of it.
  void stop();

 private:
  static gboolean tick(gpointer self);
  static void answered(GObject* view, GAsyncResult* result, gpointer self);
  void read(JSCValue* value);
  void end();

  WebKitWebView* view_;
  GRef<GCancellable> cancel_;
  guint timer_ = 0;
  bool asking_ = false;  // one question in flight at a time: a busy page answers late
  bool over_ = false;
  std::int64_t deadline_us_ = 0;
  // For the giving up: answers had, when the open question was asked, and why
  // the last one brought no value.
  unsigned answers_ = 0;
  std::int64_t asked_us_ = 0;
  std::string last_error_;
};

}  // namespace skarvel::webview
