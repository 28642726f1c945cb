#pragma once
// The shell's start-up, shared by the app and its test builds.
#include "framework.h"

namespace skarvel {

// Exit status of every fatal start-up error.
inline constexpr int kFatalExit = 101;
// Stack of the thread that builds the context.
inline constexpr std::size_t kContextStack = 8u << 20;

// Builds the app in its fixed order and runs it with this command handler:
// the builder, the updater plug-in, a managed App, the handler, the context
// (on its own 8 MiB thread, joined), then the event loop. Answers the exit
// status: 0 when the window was closed, kFatalExit after printing why not.
// Only the test builds pass hooks.
int start(CommandFn handler, webview::TestHooks hooks = {});

}  // namespace skarvel
