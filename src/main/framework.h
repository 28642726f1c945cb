#pragma once
// The small desktop framework under main: a builder that collects the
// plug-ins, the managed App and the command handler, and runs the window.
#include "app.h"
#include "commands.h"
#include "context.h"
#include "webview/webview.h"

#include <asio/io_context.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace skarvel {

// A plug-in: a name and the check of its section of the configuration, made
// when the app runs (the section belongs to the context, built later).
struct Plugin {
  std::string name;
  std::function<void(const Config&)> setup;
};

// The updater plug-in with its default settings; its section is Config::updater.
Plugin updater_plugin();

// Throws std::invalid_argument when the updater section cannot verify or
// fetch anything: no https endpoint, a public key that is not the Base64 of a
// minisign public-key file, an unknown install mode.
void check_updater_section(const UpdaterConfig& updater);

// The boxed handler: every call from the page goes through it.
using CommandFn = std::function<bool(CommandContext&, Call&&)>;

class Builder {
 public:
  // Throws std::invalid_argument for an unnamed plug-in or a second one of a name.
  Builder& plugin(Plugin plugin);
  Builder& manage(std::shared_ptr<App> app);
  Builder& invoke_handler(CommandFn handler);
  // Only the test builds call this.
  Builder& test_hooks(webview::TestHooks hooks);

  const Plugin* find_plugin(std::string_view name) const;
  App* managed() const { return app_.get(); }

  // Sets up the plug-ins, opens the window and runs the event loop until it
  // closes. Commands reach runtime through their CommandContext. Throws
  // std::runtime_error when anything of that cannot start.
  void run(std::shared_ptr<const AppContext> context, asio::io_context& runtime);

 private:
  std::vector<Plugin> plugins_;
  std::shared_ptr<App> app_;
  CommandFn handler_;
  webview::TestHooks test_hooks_;
};

}  // namespace skarvel
