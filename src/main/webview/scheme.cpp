/*
 * Answers requests on the app's own URI scheme. serve() sorts them: a GET or HEAD becomes a GTask
 * that fetches the asset on a worker thread and finishes the request back on the event loop, while
 * a POST under the invoke path goes to take_call(). That checks the caller, then read_more() and
 * on_chunk() take turns collecting the body until it ends and goes to the bridge with a responder.
 * The bridge is held weakly throughout, so a call that finds it gone is refused.
 */
#include "webview/scheme.h"

#include "content_type.h"
#include "webview/bridge_script.h"
#include "webview/gobject.h"
#include "webview/origin.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace skarvel::webview {

namespace {

// A limit of 1073741824 bytes for one posted body; exactly that many are still accepted.
constexpr std::size_t kMaxBody = 1u << 30;  // a long film is a few hundred MB
constexpr gsize kChunk = 1u << 16;

// Builds and sends the response for all the paths here. The stream takes its own reference to
// body, so callers still release theirs. An empty type leaves Content-Type unset.
void finish(WebKitURISchemeRequest* request, int status, const char* reason, std::string_view type,
            GBytes* body) {
  GRef<GInputStream> stream = adopt(g_memory_input_stream_new_from_bytes(body));
  GRef<WebKitURISchemeResponse> response =
      adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(body))));
  webkit_uri_scheme_response_set_status(response.get(), status, reason);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  if (!type.empty()) {
    std::string t(type);
    // WebKit gets the bare type and the header keeps the parameters: "text/html; charset=utf-8"
    // gives "text/html" here. Without a semicolon, find answers npos and the whole text is taken.
    std::string mime = t.substr(0, t.find(';'));
    webkit_uri_scheme_response_set_content_type(response.get(), mime.c_str());
    soup_message_headers_replace(headers, "Content-Type", t.c_str());
  }
  soup_message_headers_replace(headers, "Cache-Control", "no-cache");
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void finish_json(WebKitURISchemeRequest* request, int status, const char* reason, const std::string& text) {
  GBytes* bytes = g_bytes_new(text.data(), text.size());
  finish(request, status, reason, "application/json", bytes);
  g_bytes_unref(bytes);
}

void not_found(WebKitURISchemeRequest* request) {
  GBytes* empty = g_bytes_new(nullptr, 0);
  finish(request, 404, "Not Found", {}, empty);
  g_bytes_unref(empty);
}

// The request path as a key: percent escapes decoded, nothing else changed.
std::optional<std::string> key_of(const char* path) {
  // The leading slash stays in the key, and decoding happens once: "/a%20b.png" becomes "/a
  // b.png", and "/a%2520b" becomes "/a%20b".
  if (!path || path[0] != '/') return std::nullopt;
  GText decoded(g_uri_unescape_string(path, nullptr));
  if (!decoded) return std::nullopt;  // a malformed escape or an escaped NUL
  return std::string(decoded.get());
}

// What the worker thread needs, owned by the task, so that it touches neither the scheme object
// nor the request.
struct Decode {
  decltype(ShellSettings::asset) asset;  // a copy: it may outlive the scheme at exit
  std::string key;
};

// Reads a posted body in chunks without blocking the event loop.
struct BodyRead {
  GRef<WebKitURISchemeRequest> request;
  GRef<GInputStream> stream;
  std::weak_ptr<Bridge> bridge;
  std::string command;
  std::vector<std::uint8_t> body;
};

void read_more(std::unique_ptr<BodyRead> read);

void on_chunk(GObject* source, GAsyncResult* result, gpointer data) {
  // Takes back the ownership read_more() released into the callback, so each early return below
  // frees the state and its references.
  std::unique_ptr<BodyRead> read(static_cast<BodyRead*>(data));
  GError* error = nullptr;
  GBytes* chunk = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &error);
  GErrorRef owned_error(error);
  if (!chunk) {
    return finish_json(read->request.get(), 400, "Bad Request",
                       answer_text(Answer::failure("the body could not be read")));
  }
  gsize n = 0;
  auto p = static_cast<const std::uint8_t*>(g_bytes_get_data(chunk, &n));
  // An empty chunk, unlike a null one, means the end of the stream: the body is complete.
  if (n == 0) {
    g_bytes_unref(chunk);
    // Locked only now, since the bridge may have gone while the body was being read.
    auto bridge = read->bridge.lock();
    if (!bridge) return not_found(read->request.get());
    std::map<std::string, std::string> headers;
    SoupMessageHeaders* h = webkit_uri_scheme_request_get_http_headers(read->request.get());
    if (h) {
      SoupMessageHeadersIter it;
      soup_message_headers_iter_init(&it, h);
      const char *name, *value;
      while (soup_message_headers_iter_next(&it, &name, &value)) {
        std::string lower(name);
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        // The token has done its work in take_call() and is not passed on to the handler.
        if (lower == kTokenHeader) continue;
        // Names are stored in lower case, and a repeated header keeps its last value.
        headers[lower] = value;
      }
    }
    GRef<WebKitURISchemeRequest> request = std::move(read->request);
    auto* raw_request = request.release();  // released on the event loop by the responder
    // Wherever the last copy of the responder is dropped, the deleter only posts the unref, so the
    // request is released on the event loop.
    auto held = std::shared_ptr<WebKitURISchemeRequest>(
        raw_request, [](WebKitURISchemeRequest* r) { post_to_event_loop([r] { g_object_unref(r); }); });
    Responder respond =
        once_responder([held](const std::string& text) { finish_json(held.get(), 200, "OK", text); });
    bridge->on_raw_call(std::move(read->command), std::move(read->body), std::move(headers), std::move(respond));
    return;
  }
  // Checked before the chunk is added, so the stored body never grows past the limit.
  if (read->body.size() + n > kMaxBody) {
    g_bytes_unref(chunk);
    return finish_json(read->request.get(), 413, "Payload Too Large",
                       answer_text(Answer::failure("the body is too large")));
  }
  read->body.insert(read->body.end(), p, p + n);
  g_bytes_unref(chunk);
  read_more(std::move(read));
}

void read_more(std::unique_ptr<BodyRead> read) {
  // Fetched before the call, because the order of arguments is unspecified and read.release()
  // could otherwise empty read first. One read is under way at a time, which keeps the chunks in
  // order.
  GInputStream* stream = read->stream.get();
  g_input_stream_read_bytes_async(stream, kChunk, G_PRIORITY_DEFAULT, nullptr, on_chunk, read.release());
}

}  // namespace

AppScheme::AppScheme(decltype(ShellSettings::asset) asset, std::weak_ptr<Bridge> bridge)
    : asset_(std::move(asset)), bridge_(std::move(bridge)) {}

// The context keeps a bare pointer to this object, with no destroy notify, so the object must stay
// in place as long as requests can arrive.
void AppScheme::attach(WebKitWebContext* context) {
  std::string scheme(kScheme);
  webkit_web_context_register_uri_scheme(
      context, scheme.c_str(),
      +[](WebKitURISchemeRequest* request, gpointer self) { static_cast<AppScheme*>(self)->serve(request); }, this,
      nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

void AppScheme::serve(WebKitURISchemeRequest* request) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (!uri || !is_app_uri(uri)) return not_found(request);
  auto key = key_of(webkit_uri_scheme_request_get_path(request));
  if (!key) return not_found(request);
  const char* method = webkit_uri_scheme_request_get_http_method(request);

  if (method && std::strcmp(method, "POST") == 0) {
    // The path must start with kInvokePath; what follows it, already unescaped, is the command's
    // name.
    if (key->rfind(kInvokePath, 0) != 0) return not_found(request);
    return take_call(request, key->substr(kInvokePath.size()));
  }
  // A request with no method given is served like a GET.
  if (method && std::strcmp(method, "GET") != 0 && std::strcmp(method, "HEAD") != 0) return not_found(request);

  // Decoding a large image takes a while: do it off the event loop. The task
  // finishes the request back on the loop.
  GTask* task = g_task_new(
      nullptr, nullptr,
      +[](GObject*, GAsyncResult* result, gpointer data) {
        // Adopts the reference taken when the task was made, so the request lives until this
        // callback has finished it.
        GRef<WebKitURISchemeRequest> req = adopt(static_cast<WebKitURISchemeRequest*>(data));
        GError* error = nullptr;
        auto* bytes = static_cast<GBytes*>(g_task_propagate_pointer(G_TASK(result), &error));
        GErrorRef owned(error);
        if (!bytes) return not_found(req.get());
        std::string path = webkit_uri_scheme_request_get_path(req.get());
        auto key = key_of(path.c_str());
        finish(req.get(), 200, "OK", content_type(key ? *key : path), bytes);
        g_bytes_unref(bytes);
      },
      g_object_ref(request));
  auto* decode = new Decode{asset_, *key};
  g_task_set_task_data(task, decode, +[](gpointer d) { delete static_cast<Decode*>(d); });
  // Runs on a pool thread, and several requests may be decoded at once, so the asset function must
  // bear concurrent calls.
  g_task_run_in_thread(task, +[](GTask* t, gpointer, gpointer data, GCancellable*) {
    auto* d = static_cast<Decode*>(data);
    std::optional<std::vector<std::uint8_t>> bytes;
    // An exception must not leave a GLib callback; one caught here leaves bytes unset and ends as
    // a 404.
    try {
      bytes = d->asset(d->key);
    } catch (const std::exception& e) {
      g_printerr("skarvel: %s\n", e.what());
    }
    if (!bytes) {
      g_task_return_new_error(t, G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not in the table");
      return;
    }
    // The bytes move to the heap and GBytes frees them with its last reference, so a large asset
    // is not copied again. An empty asset still gives a non-null GBytes, and so a 200 rather than
    // a 404.
    auto* v = new std::vector<std::uint8_t>(std::move(*bytes));
    GBytes* out = g_bytes_new_with_free_func(v->data(), v->size(), +[](gpointer p) {
      delete static_cast<std::vector<std::uint8_t>*>(p);
    }, v);
    g_task_return_pointer(t, out, reinterpret_cast<GDestroyNotify>(g_bytes_unref));
  });
  // The running task holds its own reference; this drops only the one from g_task_new.
  g_object_unref(task);
}

void AppScheme::take_call(WebKitURISchemeRequest* request, std::string command) {
  auto read = std::make_unique<BodyRead>();
  read->request = GRef<WebKitURISchemeRequest>(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)));
  read->bridge = bridge_;
  read->command = std::move(command);

  // Only the app's page holds the token; a post without it is refused before its body is read.
  SoupMessageHeaders* h = webkit_uri_scheme_request_get_http_headers(request);
  const char* token = h ? soup_message_headers_get_one(h, std::string(kTokenHeader).c_str()) : nullptr;
  auto bridge = bridge_.lock();
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  const char* page = view ? webkit_web_view_get_uri(view) : nullptr;
  // The token alone is not enough: the view that sent the request must also be showing one of the
  // app's own addresses.
  if (!bridge || !token || bridge->token() != token || !page || !is_app_uri(page)) {
    return finish_json(request, 403, "Forbidden", answer_text(Answer::failure("refused: not the app's page")));
  }
  // A new stream over the body each time it is asked for, and ours to release.
  read->stream = adopt(webkit_uri_scheme_request_get_http_body(request));
  // A post without a body gets an empty stream, so the first read reports the end and the call
  // goes through with no bytes.
  if (!read->stream) {
    GBytes* empty = g_bytes_new(nullptr, 0);
    read->stream = adopt(g_memory_input_stream_new_from_bytes(empty));
    g_bytes_unref(empty);
  }
  read_more(std::move(read));
}

}  // namespace skarvel::webview
