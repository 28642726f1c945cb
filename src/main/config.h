#pragma once
// The application's settings, generated at build time from config/.
#include <cstdint>
#include <string>
#include <vector>

namespace skarvel {

struct Rgba {
  std::uint8_t r, g, b, a;
};

struct WindowConfig {
  std::string label;  // "main"
  std::string page;   // "index.html" of the embedded assets
  std::string title;
  int width = 0, height = 0;
  int min_width = 0, min_height = 0;
  bool centre = false;
  bool resizable = true, maximizable = true, minimizable = true, closable = true;
  bool file_drop = false;  // the shell's own drag-and-drop handling
  bool fullscreen = false;
  Rgba background{0, 0, 0, 255};
  std::string browser_args;  // the web view's start arguments, as the configuration gives them
};

struct UpdaterConfig {
  std::vector<std::string> endpoints;  // latest.json addresses
  std::string pubkey;                  // Base64 of a minisign public-key file
  std::string install_mode;            // "passive"
};

struct Capability {
  std::string identifier;
  std::vector<std::string> windows;
  std::vector<std::string> permissions;
};

struct Config {
  std::string product_name;
  std::string version;
  std::string identifier;
  WindowConfig window;
  std::vector<std::string> icons;
  UpdaterConfig updater;
  Capability capability;
  // Relay and address-lookup servers, "host:port" each, in the build's order;
  // squads meet through the first two that rendezvous hashing picks per id.
  std::vector<std::string> relays;
};

}  // namespace skarvel
