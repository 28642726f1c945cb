/*
 * Collects what the app needs in a Builder, then checks it and hands it to the web view. Nothing
 * is verified while the parts are being registered except plug-in names; run() does the rest,
 * first the context and the App, then each plug-in's configuration section, and only then opens
 * the window. Calls from the page come back through the handler lambda made in run().
 */
#include "framework.h"

#include "app_icon.h"
#include "base64.h"
#include "webview/boot_steps.h"
#include "webview/webview.h"

#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace skarvel {

namespace {

// The Base64 text as bytes; throws where it is not Base64.
std::string base64_bytes(const std::string& text) {
  const auto bytes = decode_base64(text);
  if (!bytes) throw std::invalid_argument("not Base64");
  return std::string(bytes->begin(), bytes->end());
}

}  // namespace

// The checks go from the outside in: the setting is Base64 of a whole key file, whose second line
// is itself Base64 of the key.
void check_updater_section(const UpdaterConfig& updater) {
  if (updater.endpoints.empty()) throw std::invalid_argument("updater: no endpoint");
  for (const auto& e : updater.endpoints)
    if (e.rfind("https://", 0) != 0 || e.size() <= 8) throw std::invalid_argument("updater: endpoint is not https: " + e);
  // A minisign public-key file: "untrusted comment: ..." then Base64 of
  // "Ed" + 8-byte key id + 32-byte Ed25519 key.
  std::string file = base64_bytes(updater.pubkey);
  auto nl = file.find('\n');
  if (file.rfind("untrusted comment: ", 0) != 0 || nl == std::string::npos)
    throw std::invalid_argument("updater: pubkey is not a minisign public-key file");
  std::string line = file.substr(nl + 1);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  std::string key = base64_bytes(line);
  // The 42 bytes are 2 for "Ed", 8 for the key id and 32 for the key.
  if (key.size() != 42 || key.compare(0, 2, "Ed") != 0)
    throw std::invalid_argument("updater: pubkey does not hold an Ed25519 minisign key");
  if (updater.install_mode != "passive" && updater.install_mode != "basicUi" && updater.install_mode != "quiet")
    throw std::invalid_argument("updater: unknown install mode " + updater.install_mode);
}

Plugin updater_plugin() {
  return Plugin{"updater", [](const Config& config) { check_updater_section(config.updater); }};
}

Builder& Builder::plugin(Plugin plugin) {
  if (plugin.name.empty()) throw std::invalid_argument("a plug-in needs a name");
  if (find_plugin(plugin.name)) throw std::invalid_argument("plug-in " + plugin.name + " is registered twice");
  plugins_.push_back(std::move(plugin));
  return *this;
}

Builder& Builder::manage(std::shared_ptr<App> app) {
  app_ = std::move(app);
  return *this;
}

Builder& Builder::invoke_handler(CommandFn handler) {
  handler_ = std::move(handler);
  return *this;
}

Builder& Builder::test_hooks(webview::TestHooks hooks) {
  test_hooks_ = hooks;
  return *this;
}

// The pointer goes into plugins_, so a later plugin() call may leave it dangling.
const Plugin* Builder::find_plugin(std::string_view name) const {
  for (const auto& p : plugins_)
    if (p.name == name) return &p;
  return nullptr;
}

void Builder::run(std::shared_ptr<const AppContext> context, asio::io_context& runtime) {
  if (!context) throw std::runtime_error("no context");
  if (!app_) throw std::runtime_error("no App under management");
  for (const auto& p : plugins_) {
    try {
      if (p.setup) p.setup(context->config);
    } catch (const std::exception& e) {
      // Setup checks throw std::invalid_argument, which is not a std::runtime_error; rethrowing
      // keeps to the one type that run() promises.
      throw std::runtime_error(e.what());
    }
  }
  // The handler below holds a reference to this local, which works because webview::run returns
  // only after the window has closed.
  CommandContext commands{*app_, context->config, runtime};
  webview::ShellSettings settings;
  settings.config = &context->config;
  settings.icons = app_icon_pngs();
  // The lambda owns a share of the context, so the assets live as long as the callback does.
  settings.asset = [context](std::string_view key) { return context->assets.get(key); };
  // With no handler set, a call is reported as unhandled instead of invoking an empty
  // std::function, which would throw.
  settings.handler = [&commands, handler = handler_](Call&& call) {
    return handler && handler(commands, std::move(call));
  };
  settings.test = test_hooks_;
  const char* bench = std::getenv(webview::kBenchBootVariable);
  settings.bench_boot = bench && std::string_view(bench) == "1";
  webview::run(settings);
}

}  // namespace skarvel
