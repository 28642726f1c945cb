#include "webview/boot_steps.h"

#include "webview/message_text.h"

#include <cmath>

namespace skarvel::webview {

namespace {

// A day: no start-up step or page age beyond it is a sound figure.
constexpr double kDayMs = 86400e3;

// The page's step names are the prefix below plus a word or two; the home
// mark is set once the home screen shows (page/scripts/core/steps.js, main.js).
// WebKit's timeline sorts by start alone and not stably, and its clock is
// coarse enough for a short step to start and end on one tick: steps that
// start together are put shortest first, as the one that ended there came
// first. (Two steps of no length on one tick stay in either order.) The text
// is cut just past the largest answer read, so a page with long names costs
// no more than that to hand over, and is still refused.
constexpr std::string_view kScript = R"js((() => {
  const home = performance.getEntriesByName('skarvel-home', 'mark')[0];
  if (!home) return JSON.stringify({ home: null });
  const P = 'skarvel-boot ';
  const steps = performance.getEntriesByType('measure').filter((e) => e.name.startsWith(P))
    .sort((a, b) => a.startTime - b.startTime || a.duration - b.duration).slice(0, 65)
    .map((e) => ({ name: e.name.slice(P.length), start: e.startTime, ms: e.duration }));
  const text = JSON.stringify({ origin: performance.timeOrigin, home: home.startTime, steps });
  return text.length > 65537 ? text.slice(0, 65537) : text;
})())js";

double tenth(double v) { return std::round(v * 10) / 10; }

// The field as a finite number in [0, most], or nothing.
const Json* number_in(const Json& object, const char* key, double most) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return nullptr;
  double v = it->get<double>();
  return std::isfinite(v) && v >= 0 && v <= most ? &*it : nullptr;
}

bool sound_name(const std::string& name) {
  if (name.empty() || name.size() > kBootNameMax) return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

}  // namespace

std::string_view boot_steps_script() { return kScript; }

BootReading read_boot_steps(std::string_view answer) {
  if (answer.size() > kBootAnswerMax)
    return BootRefused{"answer longer than " + std::to_string(kBootAnswerMax) + " bytes"};
  std::optional<Json> parsed = parse_call_text(answer);
  if (!parsed || !parsed->is_object()) return BootRefused{"answer is not a JSON object"};
  const Json& a = *parsed;
  auto home = a.find("home");
  if (home == a.end()) return BootRefused{"no home field"};
  if (home->is_null()) return BootPending{};
  if (!number_in(a, "home", kDayMs)) return BootRefused{"home is not a time"};
  // Milliseconds since the epoch: any time before the year 5138.
  const Json* origin = number_in(a, "origin", 1e14);
  if (!origin) return BootRefused{"origin is not a time"};
  auto steps = a.find("steps");
  if (steps == a.end() || !steps->is_array()) return BootRefused{"steps is not a list"};
  if (steps->size() > kBootStepsMax) return BootRefused{"more than " + std::to_string(kBootStepsMax) + " steps"};

  Json out_steps = Json::array();
  for (const Json& s : *steps) {
    if (!s.is_object()) return BootRefused{"a step is not an object"};
    auto name = s.find("name");
    if (name == s.end() || !name->is_string() || !sound_name(name->get_ref<const std::string&>()))
      return BootRefused{"a step's name is missing, empty, too long or holds control characters"};
    const Json* start = number_in(s, "start", kDayMs);
    const Json* ms = number_in(s, "ms", kDayMs);
    if (!start || !ms) return BootRefused{"a step's start or length is not a time"};
    out_steps.push_back(
        Json{{"name", *name}, {"start", tenth(start->get<double>())}, {"ms", tenth(ms->get<double>())}});
  }
  Json out{
      {"origin", tenth(origin->get<double>())}, {"home", tenth(home->get<double>())}, {"steps", std::move(out_steps)}};
  // Names are checked UTF-8 without control characters, and dump() escapes
  // quotes and backslashes: the line is one line.
  return BootLine{"boot-steps " + out.dump()};
}

}  // namespace skarvel::webview
