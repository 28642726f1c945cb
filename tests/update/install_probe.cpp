// Stands in for the app: checks, fetches and installs an update the way the
// commands do, which replaces this very executable and restarts it.
//   probe MARKER ENDPOINT CA_FILE PUBKEY_BASE64
#include "update/update_commands.h"

#include <iostream>

int main(int argc, char** argv) {
  if (argc != 5) return 1;
  skarvel::App app;
  skarvel::update::UpdaterSettings settings;
  settings.current_version = "1.0.0";
  settings.endpoints = {argv[2]};
  settings.http.ca_file = argv[3];
  settings.pubkey = argv[4];

  const skarvel::Answer checked = skarvel::update::update_check(app, settings);
  if (!checked.ok || checked.value.is_null()) {
    std::cerr << "check: " << (checked.ok ? "no update" : checked.error) << "\n";
    return 2;
  }
  const skarvel::Answer fetched = skarvel::update::update_fetch(app, settings, nullptr);
  if (!fetched.ok) {
    std::cerr << "fetch: " << fetched.error << "\n";
    return 3;
  }
  const skarvel::Answer installed = skarvel::update::update_install(app, settings);
  std::cerr << "install: " << installed.error << "\n";  // reached only when it failed
  return 4;
}
