#pragma once
// The updater: finds a newer signed release in the manifest, downloads its
// package and checks the signature, and installs it over the running
// executable.
#include "../config.h"
#include "http.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace skarvel {

// A release found by a check. Immutable once made, so sharing it is copying it.
struct UpdateHandle {
  std::string version;
  std::optional<std::string> notes;
  std::string pub_date;
  std::string platform;   // the manifest entry it came from, e.g. "linux-x86_64"
  std::string url;        // the package
  std::string signature;  // Base64 of the package's .minisig file
};

namespace update {

// The manifest's platform key for this build, e.g. "linux-x86_64".
std::string this_platform();

struct UpdaterSettings {
  std::string current_version;
  std::vector<std::string> endpoints;  // latest.json addresses, tried in order
  std::string pubkey;                  // Base64 of the minisign public-key file
  std::string install_mode;            // kept for the configuration; this platform has no installer
  std::string platform = this_platform();
  HttpOptions http;
  std::size_t max_manifest_bytes = 1 << 20;
  std::size_t max_package_bytes = std::size_t{512} << 20;  // held in memory until install
  std::filesystem::path executable;  // what install replaces; empty: the running executable
};

UpdaterSettings settings_from(const Config& config);

struct CheckResult {
  std::shared_ptr<const UpdateHandle> update;  // null: no newer release
  std::string error;
};
CheckResult check(const UpdaterSettings& settings);

struct DownloadResult {
  std::vector<std::uint8_t> bytes;  // verified against the handle's signature
  std::string error;
};
DownloadResult download(const UpdateHandle& update, const UpdaterSettings& settings,
                        const ChunkCallback& on_chunk);

// Verifies the bytes again and puts them in place of the executable. Empty on
// success, else why not; the executable is untouched on failure.
std::string install(const UpdateHandle& update, std::span<const std::uint8_t> bytes,
                    const UpdaterSettings& settings);

// Starts the installed executable in place of this process with the same
// arguments; returns only on failure, with the reason.
std::string restart(const UpdaterSettings& settings);

}  // namespace update
}  // namespace skarvel
