#pragma once
// Release versions: MAJOR.MINOR.PATCH with an optional pre-release and build,
// ordered by semantic-versioning precedence.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skarvel::update {

struct Version {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre;  // dot-separated pre-release identifiers; empty for a release
};

// Accepts an optional leading "v"; build metadata after "+" is ignored.
std::optional<Version> parse_version(std::string_view text);

// Negative, zero or positive as a sorts before, with or after b.
int compare_versions(const Version& a, const Version& b);

}  // namespace skarvel::update
