#pragma once
// The command handler: the page's eleven commands by exact name.
#include "app.h"
#include "bridge.h"
#include "config.h"

#include <asio/io_context.hpp>

namespace skarvel {

// What every command may reach. Lives in main for the whole event loop.
struct CommandContext {
  App& app;
  const Config& config;
  asio::io_context& runtime;  // run by a pool of worker threads; tasks answer through call.respond
};

// Hands a call whose name is one of the eleven commands to that command and
// answers true; any other name answers false and leaves the call untouched.
bool dispatch_command(CommandContext& context, Call&& call);

}  // namespace skarvel
