#pragma once
// The text of a page's call, made into a command name and JSON arguments.
// Text that is not valid Unicode is taken with U+FFFD in place of each bad
// part: a byte sequence that is not UTF-8, or a \u escape naming one half of
// a surrogate pair without the other. Plain C++: nothing here sees GTK or
// WebKit, so it may run on any thread.
#include "bridge.h"

#include <optional>
#include <string>
#include <string_view>

namespace skarvel::webview {

// The bytes as UTF-8, with U+FFFD in place of each maximal ill-formed part
// (an encoded surrogate, an overlong form, a stray or missing continuation byte).
std::string well_formed_utf8(std::string_view bytes);

// A raw call's header value as the page's bridge sends it: each byte of the
// value's UTF-8 form as one character, which reaches the shell as that
// character's UTF-8 form. Answers the value's own bytes, well-formed; a
// value that was not sent that way is only made well-formed.
std::string header_text(std::string_view received);

// Rewrites, inside the JSON strings of text, every \uXXXX escape of a lone
// surrogate half (a high half not followed by an escaped low half, or a low
// half not preceded by a high one) as \uFFFD. Same length, so done in place.
void mend_lone_surrogates(std::string& json_text);

// Deepest nesting of arrays and objects a call may hold; the page's own
// calls are flat, and nothing deeper is worth the stack it would take later.
inline constexpr std::size_t kMaxCallDepth = 512;

// The JSON value of a call's text, or nothing when it is not JSON or nests
// deeper than kMaxCallDepth. Time and memory grow with the text alone: an
// object's keys are not each compared with all before it. A key given twice
// keeps its first place and its last value, as JSON.parse does.
std::optional<Json> parse_call_text(std::string_view text);

// A call read from its text: the command and its arguments, or the error
// that answers it.
struct CallText {
  std::string command;
  Json args = Json::object();
  std::optional<std::string> error;
};

// Reads {"token", "cmd", "args"}. Text that is not a JSON object answers
// "malformed call"; a missing or wrong token "refused: not the app's page";
// a missing, empty or overlong name "malformed call"; arguments that are not
// an object (null stands for none) "arguments must be an object".
CallText read_call_text(std::string_view text, std::string_view token);

}  // namespace skarvel::webview
