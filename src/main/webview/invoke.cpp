#include "webview/invoke.h"

#include "webview/bridge_script.h"
#include "webview/gobject.h"
#include "webview/message_text.h"
#include "webview/origin.h"
#include "webview/webview.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace skarvel::webview {

namespace {

constexpr std::size_t kMaxMessage = 64u << 20;  // a JSON call; films travel as raw bodies
// Calls at least this long are read on a worker thread.
constexpr std::size_t kReadAside = 256u << 10;

std::string dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Runs finish(answer text) on the event loop exactly once: with the first
// answer given, or with "no answer" if every copy of the responder is dropped
// unanswered, so the page's promise always settles.
struct Once {
  std::atomic<bool> done{false};
  std::function<void(const std::string&)> finish;
  ~Once() {
    if (done.load() || !finish) return;
    post_to_event_loop([f = std::move(finish)] { f(answer_text(Answer::failure("no answer"))); });
  }
};

}  // namespace

Responder once_responder(std::function<void(const std::string&)> finish) {
  auto once = std::make_shared<Once>();
  once->finish = std::move(finish);
  return [once](Answer answer) {
    if (once->done.exchange(true)) return;
    post_to_event_loop([f = once->finish, text = answer_text(answer)] { f(text); });
  };
}

namespace {

// A GLib reference released on the event loop, whichever thread drops it last.
template <typename T>
std::shared_ptr<T> loop_owned(T* p, void (*unref)(T*)) {
  return std::shared_ptr<T>(p, [unref](T* q) { post_to_event_loop([q, unref] { unref(q); }); });
}

void unref_reply(WebKitScriptMessageReply* r) { webkit_script_message_reply_unref(r); }
}  // namespace

// Whichever thread drops the last copy, the context goes on the event loop.
ReplyContext::~ReplyContext() {
  if (JSCContext* c = held.release()) post_to_event_loop([c] { g_object_unref(c); });
}

namespace {

class PageChannel final : public Channel {
 public:
  PageChannel(std::weak_ptr<Bridge> bridge, std::int64_t id, std::uint64_t load)
      : bridge_(std::move(bridge)), id_(id), load_(load) {}
  void send(const Json& message) override {
    // Posting keeps the order of sends from any mix of threads.
    post_to_event_loop([bridge = bridge_, id = id_, load = load_, text = dump(message)]() mutable {
      if (auto b = bridge.lock()) b->deliver(id, load, std::move(text));
    });
  }

 private:
  std::weak_ptr<Bridge> bridge_;
  std::int64_t id_;
  std::uint64_t load_;
};

bool page_is_ours(WebKitWebView* view) {
  const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
  return uri && is_app_uri(uri);
}

}  // namespace

// One thread reads every large call text in turn: the calls are handed on in
// order anyway, and a page that posts many cannot make a thread for each.
class CallReader {
 public:
  using Done = std::function<void(CallText)>;  // runs on the reader's thread

  CallReader() : thread_([this] { run(); }) {}
  // Finishes the text in hand and drops the rest; their calls answer "no answer".
  ~CallReader() {
    {
      std::lock_guard hold(mutex_);
      stop_ = true;
      jobs_.clear();
    }
    wake_.notify_one();
    thread_.join();
  }

  void read(std::string text, std::string token, Done done) {
    {
      std::lock_guard hold(mutex_);
      jobs_.push_back({std::move(text), std::move(token), std::move(done)});
    }
    wake_.notify_one();
  }

 private:
  struct Job {
    std::string text;
    std::string token;
    Done done;
  };

  void run() {
    for (;;) {
      Job job;
      {
        std::unique_lock hold(mutex_);
        wake_.wait(hold, [this] { return stop_ || !jobs_.empty(); });
        if (stop_) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      CallText read = read_call_text(job.text, job.token);
      std::string().swap(job.text);
      job.done(std::move(read));
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stop_ = false;
  std::thread thread_;  // last: it starts once the rest is made
};

std::string answer_text(const Answer& answer) {
  Json j = answer.ok ? Json{{"ok", true}, {"value", answer.value}} : Json{{"ok", false}, {"error", answer.error}};
  return dump(j);
}

Bridge::Bridge(WebKitWebView* view, Window* window, CommandHandler handler, std::string token, bool granted)
    : view_(view),
      window_(window),
      handler_(std::move(handler)),
      token_(std::move(token)),
      granted_(granted),
      reply_context_(std::make_shared<ReplyContext>()) {}

Bridge::~Bridge() = default;

void Bridge::attach(WebKitUserContentManager* content) {
  std::string signal = "script-message-with-reply-received::" + std::string(kMessageHandler);
  g_signal_connect(content, signal.c_str(),
                   G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                  gpointer self) -> gboolean {
                     static_cast<Bridge*>(self)->on_message(message, reply);
                     return TRUE;
                   }),
                   this);
  webkit_user_content_manager_register_script_message_handler_with_reply(
      content, std::string(kMessageHandler).c_str(), nullptr);

  std::string allow = std::string(kOrigin) + "/*";
  const char* allow_list[] = {allow.c_str(), nullptr};
  std::string source = bridge_script(token_);
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

void Bridge::on_message(JSCValue* message, WebKitScriptMessageReply* reply) {
  // The engine turns an answer into bytes with the one context it keeps for
  // script messages, the one the message lives in: a value of any other
  // context (another virtual machine) would be read under the wrong machine's
  // lock and corrupt its heap. That context is the engine's to drop while
  // nobody else holds it, so the bridge holds the latest one, and an answer
  // given later is made in whichever context the latest message came in.
  if (JSCContext* context = jsc_value_get_context(message); context && context != reply_context_->held.get())
    reply_context_->held.reset(JSC_CONTEXT(g_object_ref(context)));
  webkit_script_message_reply_ref(reply);
  auto held_reply = loop_owned(reply, unref_reply);
  Responder respond = once_responder([held_reply, contexts = reply_context_](const std::string& text) {
    JSCContext* context = contexts->held.get();
    if (!context) return webkit_script_message_reply_return_error_message(held_reply.get(), "no context");
    GRef<JSCValue> value = adopt(jsc_value_new_string(context, text.c_str()));
    webkit_script_message_reply_return_value(held_reply.get(), value.get());
  });

  if (!page_is_ours(view_)) return respond(Answer::failure("refused: not the app's page"));
  if (!jsc_value_is_string(message)) return respond(Answer::failure("malformed call"));
  GText raw(jsc_value_to_string(message));
  if (!raw) return respond(Answer::failure("malformed call"));
  std::string text(raw.get());
  raw.reset();
  if (text.size() > kMaxMessage) return respond(Answer::failure("malformed call: larger than 64 MiB"));

  // Calls are handed on in the order they came. A large one is read on a
  // worker thread, so the event loop (channels, raw posts, the window) goes
  // on meanwhile; the calls behind it wait for it.
  auto in = std::make_shared<Incoming>();
  in->respond = std::move(respond);
  in->load = load_;
  incoming_.push_back(in);
  if (text.size() >= kReadAside && !reader_) {
    try {
      reader_ = std::make_unique<CallReader>();
    } catch (const std::system_error&) {
      // No thread to be had: read it here, slower but answered all the same.
    }
  }
  if (text.size() < kReadAside || !reader_) {
    in->read = read_call_text(text, token_);
    return drain();
  }
  reader_->read(std::move(text), token_, [weak = weak_from_this(), in](CallText read) {
    post_to_event_loop([weak, in, read = std::move(read)]() mutable {
      in->read = std::move(read);
      if (auto b = weak.lock()) b->drain();
    });
  });
}

void Bridge::drain() {
  while (!incoming_.empty() && incoming_.front()->read) {
    std::shared_ptr<Incoming> in = std::move(incoming_.front());
    incoming_.pop_front();
    CallText& read = *in->read;
    // A call read after its page went must not open channels on the next one.
    if (in->load != load_) {
      in->respond(Answer::failure("the page that sent it has gone"));
      continue;
    }
    if (read.error) {
      in->respond(Answer::failure(*read.error));
      continue;
    }
    Call call;
    call.command = std::move(read.command);
    call.args = std::move(read.args);
    call.respond = std::move(in->respond);
    in.reset();
    dispatch(std::move(call));
  }
}

void Bridge::on_raw_call(std::string command, std::vector<std::uint8_t> body,
                         std::map<std::string, std::string> headers, Responder respond) {
  // Names and header values are taken as JSON texts are: each bad part becomes U+FFFD.
  Call call;
  call.command = well_formed_utf8(command);
  call.raw = true;
  call.body = std::move(body);
  for (auto& [name, value] : headers) call.headers[well_formed_utf8(name)] = header_text(value);
  call.respond = std::move(respond);
  dispatch(std::move(call));
}

void Bridge::dispatch(Call&& call) {
  if (!granted_) return call.respond(Answer::failure("refused: the capability grants this window nothing"));
  call.window = window_;
  call.channel = [weak = weak_from_this(), load = load_](const Json& v) -> ChannelRef {
    std::string key(kChannelKey);
    if (!v.is_object() || v.size() != 1 || !v.contains(key) || !v[key].is_number_integer()) return nullptr;
    auto id = v[key].get<std::int64_t>();
    if (id <= 0) return nullptr;
    return std::make_shared<PageChannel>(weak, id, load);
  };
  Responder respond = call.respond;  // the handler may move the call away
  try {
    if (!handler_ || !handler_(std::move(call))) respond(Answer::failure("not handled"));
  } catch (const std::exception& e) {
    respond(Answer::failure(e.what()));
  }
}

void Bridge::deliver(std::int64_t channel, std::uint64_t load, std::string json_text) {
  if (!view_ || load != load_) return;
  pending_.emplace_back(channel, std::move(json_text));
  if (flush_posted_) return;
  flush_posted_ = true;
  // Everything sent before this runs goes to the page in one call, in order.
  post_to_event_loop([weak = weak_from_this()] {
    if (auto b = weak.lock()) b->flush();
  });
}

void Bridge::flush() {
  flush_posted_ = false;
  if (!view_ || pending_.empty()) return;
  std::string batch = "[";
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    if (i) batch += ',';
    batch += '[' + std::to_string(pending_[i].first) + ',' + pending_[i].second + ']';
  }
  batch += ']';
  pending_.clear();
  GVariantBuilder args;
  g_variant_builder_init(&args, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&args, "{sv}", "batch", g_variant_new_string(batch.c_str()));
  static constexpr char kBody[] = "if (window.__SKARVEL_DELIVER__) window.__SKARVEL_DELIVER__(batch);";
  webkit_web_view_call_async_javascript_function(view_, kBody, -1, g_variant_builder_end(&args), nullptr, nullptr,
                                                 nullptr, nullptr, nullptr);
}

}  // namespace skarvel::webview
