#pragma once
// What travels between the page and the shell: a named call with JSON
// arguments or a raw body with headers, answered once by a JSON value or a
// plain error text; channels push JSON values to the page later, in order.
// The web-view layer produces these; commands consume them.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace skarvel {

// Ordered, so that objects reach the page with their keys in the order they were made.
using Json = nlohmann::ordered_json;

struct Answer {
  bool ok = true;
  Json value;         // when ok
  std::string error;  // when not ok: the plain text the page's promise rejects with

  static Answer value_of(Json v) { return Answer{true, std::move(v), {}}; }
  static Answer null() { return Answer{true, nullptr, {}}; }
  static Answer failure(std::string text) { return Answer{false, nullptr, std::move(text)}; }
};

// Thread-safe: may be called from any thread, exactly once per call.
using Responder = std::function<void(Answer)>;

// A page-side callback that receives JSON values in the order they are sent.
// send() may be called from any thread.
class Channel {
 public:
  virtual ~Channel() = default;
  virtual void send(const Json& message) = 0;
};
using ChannelRef = std::shared_ptr<Channel>;

// The calling window, as far as commands need it. Called on the event-loop thread.
class Window {
 public:
  virtual ~Window() = default;
  virtual bool is_fullscreen() = 0;
  virtual void set_fullscreen(bool on) = 0;
};

struct Call {
  std::string command;
  bool raw = false;                   // true: body holds raw bytes; false: args holds JSON
  Json args = Json::object();         // named arguments
  std::vector<std::uint8_t> body;     // raw bytes (save_file)
  std::map<std::string, std::string> headers;  // request headers, names lower-cased
  // Resolves a channel argument (the JSON value under a key such as "on") to a
  // channel; nullptr when the value does not name one.
  std::function<ChannelRef(const Json&)> channel;
  Window* window = nullptr;  // the calling window; valid for the duration of the handler call
  Responder respond;
};

// The handler the shell installs: takes the call, answers true when it handled
// it. Unhandled calls are answered "not handled" by the web-view layer.
using CommandHandler = std::function<bool(Call&&)>;

}  // namespace skarvel
