/*
 * Serves files out of a packed blob of brotli streams. The constructor checks the whole entry
 * table once, and the lookups rely on it: find runs a binary search that needs sorted keys, and
 * stored slices the blob with no check of its own. get chains the two and passes the slice to
 * brotli_decode, whose nullopt for a bad stream it turns into an exception.
 */
#include "assets.h"

#include <brotli/decode.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace skarvel {

AssetTable::AssetTable(const AssetPack& pack) : pack_(pack) {
  for (std::size_t i = 0; i < pack_.entries.size(); ++i) {
    const AssetEntry& e = pack_.entries[i];
    if (e.key.empty() || e.key.front() != '/')
      throw std::runtime_error("asset key without a leading slash: " + std::string(e.key));
    // Strictly less, so a duplicate key is refused as well as a misplaced one.
    if (i > 0 && !(pack_.entries[i - 1].key < e.key))
      throw std::runtime_error("asset keys out of order at " + std::string(e.key));
    // The subtraction cannot wrap after the first test, while offset + size could. With a blob of
    // 100, offset 90 and size 11 are refused because 11 > 10.
    if (e.offset > pack_.blob.size() || e.size > pack_.blob.size() - e.offset)
      throw std::runtime_error("asset stream outside the embedded data: " + std::string(e.key));
  }
}

const AssetEntry* AssetTable::find(std::string_view key) const {
  auto it = std::lower_bound(pack_.entries.begin(), pack_.entries.end(), key,
                             [](const AssetEntry& e, std::string_view k) { return e.key < k; });
  // lower_bound stops at the first key not below the wanted one, which may be a different key.
  if (it == pack_.entries.end() || it->key != key) return nullptr;
  return &*it;
}

std::span<const std::uint8_t> AssetTable::stored(const AssetEntry& entry) const {
  return pack_.blob.subspan(entry.offset, entry.size);
}

std::optional<std::vector<std::uint8_t>> AssetTable::get(std::string_view key) const {
  const AssetEntry* e = find(key);
  if (!e) return std::nullopt;
  auto bytes = brotli_decode(stored(*e), e->plain_size);
  if (!bytes) throw std::runtime_error("embedded asset does not decode: " + std::string(key));
  return bytes;
}

std::optional<std::vector<std::uint8_t>> brotli_decode(std::span<const std::uint8_t> stream,
                                                       std::uint64_t plain_size) {
  std::vector<std::uint8_t> out(plain_size);
  auto state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!state) return std::nullopt;
  std::size_t in_left = stream.size();
  const std::uint8_t* in = stream.data();
  std::size_t out_left = out.size();
  std::uint8_t* next_out = out.data();
  auto result = BrotliDecoderDecompressStream(state, &in_left, &in, &out_left, &next_out, nullptr);
  // One more byte of room would only be taken by a stream longer than its entry says.
  bool exact = result == BROTLI_DECODER_RESULT_SUCCESS && out_left == 0 && in_left == 0;
  BrotliDecoderDestroyInstance(state);
  if (!exact) return std::nullopt;
  return out;
}

}  // namespace skarvel
