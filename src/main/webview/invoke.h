#pragma once
// The invoke bridge: turns the page's messages and raw-body posts into Calls,
// answers them once, and carries channel messages to the page in order.
#include "bridge.h"
#include "webview/gobject.h"
#include "webview/message_text.h"

#include <webkit2/webkit2.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace skarvel::webview {

// Reads large call texts one at a time on a thread of its own (see invoke.cpp).
class CallReader;

// The engine's context the latest call came in, where answers are made.
// Used on the event-loop thread only; released there too.
struct ReplyContext {
  GRef<JSCContext> held;
  ~ReplyContext();
};

class Bridge : public std::enable_shared_from_this<Bridge> {
 public:
  // granted: whether the capability names this window; if not, every call is refused.
  Bridge(WebKitWebView* view, Window* window, CommandHandler handler, std::string token, bool granted);
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;
  ~Bridge();

  // Registers the message handler and injects the page script. Event-loop thread.
  void attach(WebKitUserContentManager* content);

  const std::string& token() const { return token_; }

  // A JSON call posted by the page; reply answers it. Event-loop thread.
  void on_message(JSCValue* message, WebKitScriptMessageReply* reply);
  // A raw-body call (POST to the invoke path). Event-loop thread.
  void on_raw_call(std::string command, std::vector<std::uint8_t> body,
                   std::map<std::string, std::string> headers, Responder respond);

  // Queues one channel message for the page; event-loop thread. A message
  // for a channel of an earlier page load is dropped: ids start again on every load.
  void deliver(std::int64_t channel, std::uint64_t load, std::string json_text);

  // A new document has been committed in the view. Event-loop thread.
  // Messages still queued were accepted for the page that just went.
  void page_loaded() {
    ++load_;
    pending_.clear();
  }

  // Forgets the web view; later deliveries are dropped.
  void detach() { view_ = nullptr; }

 private:
  // One JSON call between its arrival and its hand-over to the handler.
  struct Incoming {
    Responder respond;
    std::uint64_t load = 0;         // the page load it came from
    std::optional<CallText> read;  // set once its text is read
  };
  // Hands on the calls at the front whose text has been read. Event-loop thread.
  void drain();
  void dispatch(Call&& call);
  void flush();

  WebKitWebView* view_;  // owned by the window
  Window* window_;
  CommandHandler handler_;
  std::string token_;
  bool granted_;
  std::uint64_t load_ = 0;
  std::vector<std::pair<std::int64_t, std::string>> pending_;
  bool flush_posted_ = false;
  std::deque<std::shared_ptr<Incoming>> incoming_;  // JSON calls in the order they came
  std::shared_ptr<ReplyContext> reply_context_;  // answers to the page's calls are made in it
  std::unique_ptr<CallReader> reader_;         // started with the first large call
};

// A responder that runs finish(answer text) on the event loop exactly once:
// with the first answer, or with "no answer" when it is dropped unanswered.
Responder once_responder(std::function<void(const std::string&)> finish);

// The answer as the page script reads it: {"ok":true,"value":...} or {"ok":false,"error":"..."}.
std::string answer_text(const Answer& answer);

}  // namespace skarvel::webview
