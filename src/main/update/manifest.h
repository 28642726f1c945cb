#pragma once
// The release manifest, latest.json:
//   {"version": "1.2.0", "notes": "...", "pub_date": "...",
//    "platforms": {"linux-x86_64": {"url": "https://...", "signature": "<Base64 of the .minisig>"}}}
#include "updater.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace skarvel::update {

struct ManifestCheck {
  std::shared_ptr<const UpdateHandle> update;  // null: nothing newer
  std::string error;
};

// The release for platform when it is newer than current_version.
ManifestCheck read_manifest(std::span<const std::uint8_t> body, const std::string& current_version,
                            const std::string& platform);

}  // namespace skarvel::update
