#pragma once
// The page, built into the executable: one brotli stream per file, keyed by
// "/" + the file's path under page/, looked up by exact key.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace skarvel {

struct AssetEntry {
  std::string_view key;      // "/index.html", case kept
  std::uint64_t offset;      // of the brotli stream inside the blob
  std::uint64_t size;        // stored bytes
  std::uint64_t plain_size;  // bytes after decoding
};

// What the packer produced: entries sorted by key (byte order), the blob the
// assembler embedded, and "'sha256-<base64>'" for every script file.
struct AssetPack {
  std::span<const AssetEntry> entries;
  std::span<const std::uint8_t> blob;
  std::span<const std::string_view> script_hashes;
};

// Defined by the packed page that the executable links (tools/pack).
const AssetPack& embedded_assets();

class AssetTable {
 public:
  // Checks the pack's shape (sorted unique keys, every stream inside the
  // blob); throws std::runtime_error when it is broken.
  explicit AssetTable(const AssetPack& pack);

  // The entry with exactly this key, or nullptr.
  const AssetEntry* find(std::string_view key) const;
  // The decoded bytes of the file with exactly this key, or nothing. Throws
  // std::runtime_error when the stored stream does not decode to its size.
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const;
  // The stored brotli stream of an entry.
  std::span<const std::uint8_t> stored(const AssetEntry& entry) const;

  std::span<const AssetEntry> entries() const { return pack_.entries; }
  std::span<const std::string_view> script_hashes() const { return pack_.script_hashes; }

 private:
  AssetPack pack_;
};

// Decodes one whole brotli stream that must come to exactly plain_size bytes.
std::optional<std::vector<std::uint8_t>> brotli_decode(std::span<const std::uint8_t> stream,
                                                       std::uint64_t plain_size);

}  // namespace skarvel
