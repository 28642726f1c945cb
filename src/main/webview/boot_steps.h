#pragma once
// The start-up benchmark's reading of the page: the script the shell evaluates
// in the page, and the one line it prints from the answer. The answer is page
// text, so every part of it is checked before it is printed. Plain C++: nothing
// here sees GTK or WebKit.
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

namespace skarvel::webview {

// The environment variable that asks for the line ("1" does).
inline constexpr const char* kBenchBootVariable = "SKARVEL_BENCH_BOOT";
// How often the page is asked, and for how long at most.
inline constexpr unsigned kBootPollMs = 100;
inline constexpr unsigned kBootGiveUpS = 300;

// The largest answer read, the most steps and the longest step name taken;
// the page's own start has a dozen steps with names of a word or two.
inline constexpr std::size_t kBootAnswerMax = 64 * 1024;
inline constexpr std::size_t kBootStepsMax = 64;
inline constexpr std::size_t kBootNameMax = 64;

// Evaluated in a script world of its own, so page scripts cannot stand in for
// the built-ins it calls. Answers JSON text: {"home": null} before the home
// mark, then {"origin", "home", "steps": [{"name", "start", "ms"}]}, times in
// milliseconds ("origin" since the epoch, the rest since navigation).
std::string_view boot_steps_script();

struct BootPending {};
struct BootLine {
  std::string text;  // "boot-steps {...}", no line break
};
struct BootRefused {
  std::string why;
};
using BootReading = std::variant<BootPending, BootLine, BootRefused>;

// The page's answer read: pending while it has no home mark; the line once it
// has; refused when it is too long, not JSON, or any field is missing, of the
// wrong type, out of range (negative, not finite, beyond a day), or a name is
// empty, too long or holds control characters. Times in the line are rounded
// to 0.1 ms.
BootReading read_boot_steps(std::string_view answer);

}  // namespace skarvel::webview
