/*
 * Drives the polling from a GLib timer that holds a plain pointer to the watch. page_loaded arms
 * the timer, tick sends the script to the page, answered takes the result, and read prints the
 * outcome and ends the polling. over_ is set once and never cleared, so a finished watch cannot be
 * started again. The questions share one cancellable, which stop uses to cut off a callback that
 * could otherwise reach a destroyed watch.
 */
#include "webview/boot_watch.h"

#include "webview/boot_steps.h"

#include <cstdio>
#include <memory>
#include <string_view>
#include <variant>

namespace skarvel::webview {

namespace {

// A world of the shell's own: the page shares the document and its timeline
// with it, not its script globals.
constexpr const char* kWorld = "skarvel-bench";

// GBytes is not a GObject, so GRef, which calls g_object_unref, cannot own it.
struct BytesUnref {
  void operator()(GBytes* b) const { g_bytes_unref(b); }
};

}  // namespace

BootWatch::BootWatch(WebKitWebView* view) : view_(view), cancel_(adopt(g_cancellable_new())) {}

BootWatch::~BootWatch() { stop(); }

void BootWatch::page_loaded() {
  if (timer_ || over_ || !view_) return;
  // Monotonic microseconds, so a change of the system clock does not move the deadline: 300 s is
  // 300000000 added to now.
  deadline_us_ = g_get_monotonic_time() + std::int64_t{kBootGiveUpS} * 1000000;
  timer_ = g_timeout_add(kBootPollMs, &BootWatch::tick, this);
}

void BootWatch::end() {
  over_ = true;
  if (timer_) g_source_remove(timer_);
  // Zeroed so that a second call, such as the destructor's after read() has ended the watch, does
  // not remove the same source again.
  timer_ = 0;
}

void BootWatch::stop() {
  end();
  view_ = nullptr;
  // A question still on its way is answered "cancelled" and leaves the watch alone.
  g_cancellable_cancel(cancel_.get());
}

gboolean BootWatch::tick(gpointer data) {
  auto* self = static_cast<BootWatch*>(data);
  std::int64_t now = g_get_monotonic_time();
  if (now >= self->deadline_us_) {
    std::string waiting =
        self->asking_ ? "; a question unanswered for " + std::to_string((now - self->asked_us_) / 1000000) + " s" : "";
    std::fprintf(stderr, "skarvel: boot steps: gave up after %u s without the home mark (%u answers%s)%s%s\n",
                 kBootGiveUpS, self->answers_, waiting.c_str(), self->last_error_.empty() ? "" : "; last answer: ",
                 self->last_error_.c_str());
    // Returning G_SOURCE_REMOVE destroys the source, so the id is cleared here; otherwise end()
    // would later try to remove a source that is gone.
    self->timer_ = 0;
    self->over_ = true;
    return G_SOURCE_REMOVE;
  }
  // While a question is open, ticks only check the deadline, so a page that never answers still
  // leads to the giving up.
  if (!self->asking_ && self->view_) {
    self->asking_ = true;
    self->asked_us_ = now;
    std::string_view script = boot_steps_script();
    webkit_web_view_evaluate_javascript(self->view_, script.data(), static_cast<gssize>(script.size()), kWorld, nullptr,
                                        self->cancel_.get(), &BootWatch::answered, self);
  }
  return G_SOURCE_CONTINUE;
}

void BootWatch::answered(GObject* view, GAsyncResult* result, gpointer data) {
  GError* raw = nullptr;
  GRef<JSCValue> value = adopt(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &raw));
  // Owns the error from here on, so the early returns below free it too.
  GErrorRef error(raw);
  // Cancelled only by stop(), from the destructor too: the watch may be gone.
  if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
  auto* self = static_cast<BootWatch*>(data);
  // Cleared before the check of over_: an answer that arrives after the giving up is counted but
  // not read.
  self->asking_ = false;
  ++self->answers_;
  if (self->over_) return;
  if (!value) {
    // Between documents, or the page's process starting again: asked again next time.
    self->last_error_ = error && error->message ? error->message : "no value";
    return;
  }
  self->read(value.get());
}

void BootWatch::read(JSCValue* value) {
  // Starts out as a refusal, so a value that is not a string falls through to the error branch
  // below.
  BootReading reading = BootRefused{"the answer is not text"};
  if (jsc_value_is_string(value)) {
    // Taken as bytes with a length, so a NUL inside the text does not cut it short. Empty bytes
    // may give a null pointer, which is read as an empty answer and refused.
    std::unique_ptr<GBytes, BytesUnref> bytes(jsc_value_to_string_as_bytes(value));
    gsize size = 0;
    const auto* data = bytes ? static_cast<const char*>(g_bytes_get_data(bytes.get(), &size)) : nullptr;
    reading = read_boot_steps(data ? std::string_view(data, size) : std::string_view());
  }
  if (std::holds_alternative<BootPending>(reading)) return;
  if (const auto* line = std::get_if<BootLine>(&reading)) {
    std::fwrite(line->text.data(), 1, line->text.size(), stdout);
    std::fputc('\n', stdout);
    // Flushed at once, since standard output is usually buffered in blocks when it goes to a pipe
    // or file.
    std::fflush(stdout);
  } else {
    std::fprintf(stderr, "skarvel: boot steps: refused the page's answer: %s\n",
                 std::get<BootRefused>(reading).why.c_str());
  }
  // Reached after a line and after a refusal alike: a refused answer is not asked for again.
  end();
}

}  // namespace skarvel::webview
