// The command table: each of the page's eleven commands by exact name. Every
// command reads its arguments in its parameters' order and stops at the first
// one missing or of the wrong type, answering
//   invalid args `{key}` for command `{command}`: {why}
// Commands marked "at once" answer before dispatch_command returns; the others
// run as tasks on the runtime and answer when they end.
#include "commands.h"

#include "room/commands.h"
#include "save_file.h"
#include "update/update_commands.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/post.hpp>

#include <array>
#include <atomic>
#include <memory>
#include <exception>
#include <optional>
#include <string_view>

namespace skarvel {
namespace {

// Reads page arguments from a call's JSON body; the first failure is kept.
class Args {
 public:
  explicit Args(const Call& call) : call_(call) {}

  bool failed() const { return !error_.empty(); }
  Answer failure() const { return Answer::failure(error_); }

  std::optional<std::string> text(const std::string& key) {
    const Json* v = find(key);
    if (!v) return std::nullopt;
    if (!v->is_string()) return wrong(key, "a string", *v), std::nullopt;
    return v->get<std::string>();
  }

  std::optional<bool> flag(const std::string& key) {
    const Json* v = find(key);
    if (!v) return std::nullopt;
    if (!v->is_boolean()) return wrong(key, "a boolean", *v), std::nullopt;
    return v->get<bool>();
  }

  std::optional<std::uint8_t> byte(const std::string& key) {
    const Json* v = find(key);
    if (!v) return std::nullopt;
    if (!v->is_number_integer() || v->get<std::int64_t>() < 0 || v->get<std::int64_t>() > 255) {
      if (v->is_number_integer()) return fail(key, "expected a whole number 0..255, found " + v->dump()), std::nullopt;
      return wrong(key, "a whole number 0..255", *v), std::nullopt;
    }
    return static_cast<std::uint8_t>(v->get<std::int64_t>());
  }

  ChannelRef channel(const std::string& key) {
    const Json* v = find(key);
    if (!v) return nullptr;
    ChannelRef ch = call_.channel ? call_.channel(*v) : nullptr;
    if (!ch) fail(key, "expected a channel, found " + std::string(v->type_name()));
    return ch;
  }

  // A framework argument that cannot be supplied.
  void missing_framework(const std::string& key, const std::string& why) { fail(key, why); }

 private:
  const Json* find(const std::string& key) {
    if (!call_.raw && call_.args.is_object()) {
      if (auto it = call_.args.find(key); it != call_.args.end()) return &*it;
    }
    fail(key, "command " + call_.command + " missing required key " + key);
    return nullptr;
  }
  void wrong(const std::string& key, const std::string& expected, const Json& found) {
    fail(key, "expected " + expected + ", found " + std::string(found.type_name()));
  }
  void fail(const std::string& key, const std::string& why) {
    if (error_.empty()) error_ = "invalid args `" + key + "` for command `" + call_.command + "`: " + why;
  }

  const Call& call_;
  std::string error_;
};

// Runs fn on the runtime and answers with its result, whatever happens.
template <typename Fn>
void run_as_task(CommandContext& context, Call&& call, Fn fn) {
  asio::post(context.runtime, [respond = std::move(call.respond), fn = std::move(fn)]() mutable {
    Answer answer;
    try {
      answer = fn();
    } catch (const std::exception& e) {
      answer = Answer::failure(e.what());
    } catch (...) {
      answer = Answer::failure("internal error");
    }
    respond(std::move(answer));
  });
}

void answer_now(Call& call, Answer answer) { call.respond(std::move(answer)); }

// --- the small commands ---

void version(CommandContext& context, Call&& call) {
  answer_now(call, Answer::value_of(context.config.version));
}

void full_screen(CommandContext&, Call&& call) {
  Args args(call);
  if (!call.window) args.missing_framework("window", "no calling window");
  if (args.failed()) return answer_now(call, args.failure());
  bool on = false;
  try {
    on = call.window->is_fullscreen();
  } catch (...) {
    on = false;  // a question that fails counts as "not full screen"
  }
  try {
    call.window->set_fullscreen(!on);
  } catch (...) {
    // The page is answered null whether or not the window complied.
  }
  answer_now(call, Answer::null());
}

void bench_log(CommandContext&, Call&& call) {
  Args args(call);
  args.text("");
  answer_now(call, args.failed() ? args.failure() : Answer::null());
}

void save_file_command(CommandContext&, Call&& call) {
  // The app handle is always at hand; the request is the call itself.
  answer_now(call, save_file(call));
}

// --- updates ---

void update_check(CommandContext& context, Call&& call) {
  App& app = context.app;
  update::UpdaterSettings settings = update::settings_from(context.config);
  run_as_task(context, std::move(call), [&app, settings] { return update::update_check(app, settings); });
}

void update_fetch(CommandContext& context, Call&& call) {
  Args args(call);
  ChannelRef on = args.channel("on");
  if (args.failed()) return answer_now(call, args.failure());
  App& app = context.app;
  update::UpdaterSettings settings = update::settings_from(context.config);
  run_as_task(context, std::move(call), [&app, settings, on] { return update::update_fetch(app, settings, on); });
}

void update_install(CommandContext& context, Call&& call) {
  answer_now(call, update::update_install(context.app, update::settings_from(context.config)));
}

// --- squad rooms ---
// The rooms live in src/room; these read the arguments in their order and
// hand over. room_open and room_close are tasks that take the room lock.

constexpr std::array<std::string_view, 4> kRoomCommands{"room_open", "room_close", "room_say", "room_how"};

bool is_room_command(std::string_view name) {
  for (std::string_view r : kRoomCommands) {
    if (r == name) return true;
  }
  return false;
}

bool dispatch_room_command(CommandContext& context, Call& call) {
  const std::string& name = call.command;
  Args args(call);
  if (name == "room_open") {
    const auto code = args.text("code");
    const auto host = code ? args.flag("host") : std::nullopt;
    const ChannelRef on = host ? args.channel("on") : nullptr;
    if (args.failed()) return answer_now(call, args.failure()), true;
    room::room_open(context.app, context.runtime, *code, *host, on, std::move(call.respond));
  } else if (name == "room_close") {
    room::room_close(context.app, context.runtime, std::move(call.respond));
  } else if (name == "room_say") {
    const auto ch = args.byte("ch");
    const auto s = ch ? args.text("s") : std::nullopt;
    if (args.failed()) return answer_now(call, args.failure()), true;
    answer_now(call, room::room_say(context.app, *ch, *s));
  } else if (name == "room_how") {
    answer_now(call, room::room_how(context.app));
  } else {
    return false;
  }
  return true;
}

// --- the table ---

struct Command {
  std::string_view name;
  void (*run)(CommandContext&, Call&&);
};

constexpr std::array<Command, 7> kCommands{{
    {"version", version},            // at once
    {"full_screen", full_screen},    // at once
    {"bench_log", bench_log},        // at once
    {"save_file", save_file_command},  // at once
    {"update_check", update_check},  // task
    {"update_fetch", update_fetch},  // task
    {"update_install", update_install},  // at once
}};

// Lets an answer through once: a command that fails after answering is not answered twice.
Responder once_only(Responder inner) {
  auto answered = std::make_shared<std::atomic<bool>>(false);
  return [inner = std::move(inner), answered](Answer answer) {
    if (!answered->exchange(true) && inner) inner(std::move(answer));
  };
}

}  // namespace

bool dispatch_command(CommandContext& context, Call&& call) {
  const Command* command = nullptr;
  for (const Command& c : kCommands) {
    if (c.name == call.command) command = &c;
  }
  if (!command && !is_room_command(call.command)) return false;
  call.respond = once_only(std::move(call.respond));
  const Responder last_resort = call.respond;
  try {
    if (command) {
      command->run(context, std::move(call));
    } else {
      dispatch_room_command(context, call);
    }
  } catch (const std::exception& e) {
    last_resort(Answer::failure(e.what()));
  }
  return true;
}

}  // namespace skarvel
