/*
 * Ties download, manifest, signature and installation together into the steps of an update. check
 * yields a handle, download fetches and verifies its package, install verifies the bytes again and
 * replaces the executable, and restart runs it. Nothing is kept between the calls, so the caller
 * carries the handle, the bytes and the settings from one to the next.
 */
#include "updater.h"

#include "install.h"
#include "manifest.h"
#include "minisign.h"

namespace skarvel::update {

std::string this_platform() {
#if defined(__x86_64__)
  return "linux-x86_64";
#elif defined(__aarch64__)
  return "linux-aarch64";
#elif defined(__i386__)
  return "linux-i686";
#elif defined(__arm__)
  return "linux-armv7";
#else
#error "no update platform known for this processor"
#endif
}

UpdaterSettings settings_from(const Config& config) {
  // The platform, the size limits and the empty executable path keep their defaults.
  UpdaterSettings s;
  s.current_version = config.version;
  s.endpoints = config.updater.endpoints;
  s.pubkey = config.updater.pubkey;
  s.install_mode = config.updater.install_mode;
  s.http.user_agent = config.product_name.empty() ? "Skarvel/" + config.version
                                                  : config.product_name + "/" + config.version;
  return s;
}

CheckResult check(const UpdaterSettings& settings) {
  if (settings.endpoints.empty()) return {nullptr, "no update endpoint is configured"};
  std::string error;
  // The first endpoint that answers with a readable manifest decides.
  for (const auto& endpoint : settings.endpoints) {
    HttpResult got = https_get(endpoint, "application/json", settings.max_manifest_bytes, settings.http);
    if (!got.error.empty()) {
      error = got.error;
      continue;
    }
    ManifestCheck found = read_manifest(got.body, settings.current_version, settings.platform);
    if (!found.error.empty()) {
      error = found.error;
      continue;
    }
    // A manifest with nothing newer also ends the search, with a null update; later endpoints are
    // not asked.
    return {std::move(found.update), {}};
  }
  // With several failed endpoints, only the last one's error is reported.
  return {nullptr, error};
}

DownloadResult download(const UpdateHandle& update, const UpdaterSettings& settings,
                        const ChunkCallback& on_chunk) {
  HttpResult got = https_get(update.url, "application/octet-stream", settings.max_package_bytes,
                             settings.http, on_chunk);
  if (!got.error.empty()) return {{}, got.error};
  // Runs before the bytes are handed out, so a failed check returns the reason and no bytes.
  if (std::string bad = verify_base64(got.body, update.signature, settings.pubkey); !bad.empty())
    return {{}, bad};
  return {std::move(got.body), {}};
}

std::string install(const UpdateHandle& update, std::span<const std::uint8_t> bytes,
                    const UpdaterSettings& settings) {
  // The bytes come from the caller and may have been held for a while, so download's check is not
  // relied on.
  if (std::string bad = verify_base64(bytes, update.signature, settings.pubkey); !bad.empty()) return bad;
  if (std::string bad = check_executable_image(bytes); !bad.empty()) return bad;
  ExecutablePath target{settings.executable, {}};
  if (target.path.empty()) target = running_executable();
  if (!target.error.empty()) return target.error;
  return replace_file_atomically(target.path, bytes);
}

std::string restart(const UpdaterSettings& settings) {
  // update_install fills in the path before installing, so install and restart work on the same
  // file.
  ExecutablePath target{settings.executable, {}};
  if (target.path.empty()) target = running_executable();
  if (!target.error.empty()) return target.error;
  return exec_self(target.path);
}

}  // namespace skarvel::update
