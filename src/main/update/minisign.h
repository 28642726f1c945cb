#pragma once
// minisign signatures: Ed25519 over the data ("Ed", legacy) or over its
// BLAKE2b-512 hash ("ED", prehashed), plus the signature over the trusted
// comment.
#include "../base64.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace skarvel::update {

struct PublicKey {
  std::array<std::uint8_t, 8> id{};
  std::array<std::uint8_t, 32> key{};
};

struct Signature {
  bool prehashed = false;
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> sig{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_sig{};
};

// The text of a public-key file, or of a .minisig file. error says what is wrong.
std::optional<PublicKey> parse_public_key(std::string_view file_text, std::string& error);
std::optional<Signature> parse_signature(std::string_view file_text, std::string& error);

// Empty when data carries a valid signature by key, else why not.
std::string verify(std::span<const std::uint8_t> data, const Signature& signature, const PublicKey& key);

// The form the configuration and the manifest use: each file as Base64.
std::string verify_base64(std::span<const std::uint8_t> data, std::string_view signature_base64,
                          std::string_view public_key_base64);

}  // namespace skarvel::update
