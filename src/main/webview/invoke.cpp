#include "webview/invoke.h"

#include "webview/bridge_script.h"
#include "webview/gobject.h"
#include "webview/origin.h"
#include "webview/webview.h"

#include <atomic>
#include <cstring>

namespace skarvel::webview {

namespace {

constexpr std::size_t kMaxMessage = 64u << 20;  // a JSON call; films travel as raw bodies
constexpr std::size_t kMaxCommandName = 128;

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
void unref_object(JSCContext* c) { g_object_unref(c); }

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

bool same_token(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace

std::string answer_text(const Answer& answer) {
  Json j = answer.ok ? Json{{"ok", true}, {"value", answer.value}} : Json{{"ok", false}, {"error", answer.error}};
  return dump(j);
}

Bridge::Bridge(WebKitWebView* view, Window* window, CommandHandler handler, std::string token, bool granted)
    : view_(view), window_(window), handler_(std::move(handler)), token_(std::move(token)), granted_(granted) {}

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
  webkit_script_message_reply_ref(reply);
  auto held_reply = loop_owned(reply, unref_reply);
  auto context = loop_owned(JSC_CONTEXT(g_object_ref(jsc_value_get_context(message))), unref_object);
  Responder respond = once_responder([held_reply, context](const std::string& text) {
    JSCValue* value = jsc_value_new_string(context.get(), text.c_str());
    webkit_script_message_reply_return_value(held_reply.get(), value);
    g_object_unref(value);
  });

  if (!page_is_ours(view_)) return respond(Answer::failure("refused: not the app's page"));
  if (!jsc_value_is_string(message)) return respond(Answer::failure("malformed call"));
  GText raw(jsc_value_to_string(message));
  if (!raw || std::strlen(raw.get()) > kMaxMessage) return respond(Answer::failure("malformed call"));
  Json msg = Json::parse(raw.get(), nullptr, false);
  if (!msg.is_object() || !msg.contains("token") || !msg["token"].is_string() ||
      !same_token(msg["token"].get<std::string>(), token_))
    return respond(Answer::failure("refused: not the app's page"));
  if (!msg.contains("cmd") || !msg["cmd"].is_string() || msg["cmd"].get<std::string>().empty() ||
      msg["cmd"].get<std::string>().size() > kMaxCommandName)
    return respond(Answer::failure("malformed call"));
  Json args = msg.contains("args") ? msg["args"] : Json::object();
  if (args.is_null()) args = Json::object();
  if (!args.is_object()) return respond(Answer::failure("arguments must be an object"));

  Call call;
  call.command = msg["cmd"].get<std::string>();
  call.args = std::move(args);
  call.respond = std::move(respond);
  dispatch(std::move(call));
}

void Bridge::on_raw_call(std::string command, std::vector<std::uint8_t> body,
                         std::map<std::string, std::string> headers, Responder respond) {
  Call call;
  call.command = std::move(command);
  call.raw = true;
  call.body = std::move(body);
  call.headers = std::move(headers);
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
