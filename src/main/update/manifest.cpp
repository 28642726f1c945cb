/*
 * Turns the bytes of a release manifest into an UpdateHandle for one platform, or into a reason
 * why not. The version is compared first, and the remaining fields are read only for a newer
 * release. The handle is filled in locally and handed out as pointer to const, so callers can
 * share it without copying.
 */
#include "manifest.h"

#include "version.h"

#include <nlohmann/json.hpp>

namespace skarvel::update {

ManifestCheck read_manifest(std::span<const std::uint8_t> body, const std::string& current_version,
                            const std::string& platform) {
  using nlohmann::json;
  // The false turns off exceptions: malformed text gives a discarded value, tested below.
  const json m = json::parse(body.begin(), body.end(), nullptr, false);
  auto fail = [](std::string what) { return ManifestCheck{nullptr, "invalid update manifest: " + what}; };
  if (m.is_discarded() || !m.is_object()) return fail("not a JSON object");

  const auto version_it = m.find("version");
  if (version_it == m.end() || !version_it->is_string()) return fail("`version` is not text");
  const std::string version = version_it->get<std::string>();
  const auto remote = parse_version(version);
  if (!remote) return fail("`version` " + version + " is not a version");
  const auto current = parse_version(current_version);
  if (!current) return {nullptr, "this build's version " + current_version + " is not a version"};
  // Equal or older leaves both fields empty, meaning no update and no error. With 1.2.0 on both
  // sides the result is 0, and a broken `platforms` object goes unreported.
  if (compare_versions(*remote, *current) <= 0) return {};

  auto handle = std::make_shared<UpdateHandle>();
  handle->version = version;
  handle->platform = platform;
  if (auto it = m.find("notes"); it != m.end() && !it->is_null()) {
    if (!it->is_string()) return fail("`notes` is not text");
    handle->notes = it->get<std::string>();
  }
  // Unlike `notes`, a `pub_date` of the wrong type is ignored and stays empty.
  if (auto it = m.find("pub_date"); it != m.end() && it->is_string()) handle->pub_date = it->get<std::string>();

  const auto platforms = m.find("platforms");
  if (platforms == m.end() || !platforms->is_object()) return fail("`platforms` is not an object");
  const auto entry = platforms->find(platform);
  if (entry == platforms->end()) return {nullptr, "the update " + version + " has no package for " + platform};
  if (!entry->is_object()) return fail("`platforms." + platform + "` is not an object");
  const auto url = entry->find("url");
  const auto signature = entry->find("signature");
  if (url == entry->end() || !url->is_string()) return fail("`platforms." + platform + ".url` is not text");
  if (signature == entry->end() || !signature->is_string())
    return fail("`platforms." + platform + ".signature` is not text");
  handle->url = url->get<std::string>();
  handle->signature = signature->get<std::string>();
  if (handle->url.rfind("https://", 0) != 0) return fail("`platforms." + platform + ".url` is not https");
  return {std::move(handle), {}};
}

}  // namespace skarvel::update
