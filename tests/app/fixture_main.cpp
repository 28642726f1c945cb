// The shell on the fixture page, with a few commands only the app tests use:
// the page reports what it found, and exercises echo, raw bodies and channels.
// It alone turns on WebKit's fake capture devices.
#include "startup.h"

#include <asio/steady_timer.hpp>

#include <algorithm>
#include <chrono>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

namespace {

using skarvel::Answer;
using skarvel::Json;

bool fixture_dispatch(skarvel::CommandContext& context, skarvel::Call&& call) {
  if (call.command == "fixture_report") {
    std::cout << "fixture-report " << call.args.dump(-1, ' ', false, Json::error_handler_t::replace) << std::endl;
    call.respond(Answer::null());
    return true;
  }
  if (call.command == "fixture_echo") {
    call.respond(Answer::value_of(call.args));
    return true;
  }
  if (call.command == "fixture_raw") {
    Json bytes = Json::array();
    for (auto b : call.body) bytes.push_back(b);
    auto name = call.headers.find("name");
    call.respond(Answer::value_of(
        {{"raw", call.raw}, {"bytes", bytes}, {"name", name == call.headers.end() ? Json() : Json(name->second)}}));
    return true;
  }
  if (call.command == "fixture_memory") {
    // The shell's resident memory in kB, so a test can see what a call keeps.
    std::ifstream status("/proc/self/status");
    long kb = -1;
    for (std::string line; std::getline(status, line);)
      if (line.rfind("VmRSS:", 0) == 0) kb = std::atol(line.c_str() + 6);
    call.respond(Answer::value_of(kb));
    return true;
  }
  if (call.command == "fixture_foreign") {
    const char* url = std::getenv("SKARVEL_FIXTURE_FOREIGN");
    call.respond(url ? Answer::value_of(url) : Answer::null());
    return true;
  }
  if (call.command == "fixture_setting") {
    // What the test asks of this run: SKARVEL_FIXTURE_<name>, for plain upper-case names only.
    std::string name = call.args.contains("name") && call.args["name"].is_string() ? call.args["name"].get<std::string>() : "";
    bool plain = !name.empty() && name.size() <= 32 &&
                 std::all_of(name.begin(), name.end(), [](char c) { return (c >= 'A' && c <= 'Z') || c == '_'; });
    const char* value = plain ? std::getenv(("SKARVEL_FIXTURE_" + name).c_str()) : nullptr;
    call.respond(value ? Answer::value_of(value) : Answer::null());
    return true;
  }
  if (call.command == "fixture_channel") {
    auto on = call.args.contains("on") ? call.channel(call.args["on"]) : nullptr;
    int count = call.args.value("count", 0);
    if (!on) {
      call.respond(Answer::failure("fixture_channel: on is not a channel"));
      return true;
    }
    int delay_ms = std::clamp(call.args.value("delayMs", 0), 0, 10000);
    std::string tag = call.args.value("tag", "");
    // Sent from a worker thread, after the delay asked for, with text that must arrive as data.
    auto timer = std::make_shared<asio::steady_timer>(context.runtime, std::chrono::milliseconds(delay_ms));
    timer->async_wait([timer, on, count, tag, respond = std::move(call.respond)](const std::error_code&) {
      for (int i = 0; i < count; ++i) on->send({{"n", i}, {"s", "</script>\"'" + std::to_string(i)}, {"tag", tag}});
      respond(Answer::null());
    });
    return true;
  }
  return skarvel::dispatch_command(context, std::move(call));
}

}  // namespace

// WebKit's fake capture devices stand in for a microphone, which a virtual display lacks;
// the microphone question is answered Allow, or as SKARVEL_FIXTURE_MIC says: "allow",
// "deny", or "ask" to leave the dialog to whoever is at the display.
int main() {
  const std::string mic = std::getenv("SKARVEL_FIXTURE_MIC") ? std::getenv("SKARVEL_FIXTURE_MIC") : "";
  skarvel::webview::TestHooks hooks{.mock_capture_devices = true, .mic_answer = std::nullopt};
  if (mic != "ask") hooks.mic_answer = mic != "deny";
  return skarvel::start(fixture_dispatch, hooks);
}
