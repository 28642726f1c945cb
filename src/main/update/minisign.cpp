/*
 * Checks minisign signatures with OpenSSL's EVP functions. verify_base64 decodes the key and
 * signature files, the two parsers turn their text into fixed-size structs, and verify then makes
 * two Ed25519 checks with the same key: one over the data or its hash, one over the signature
 * joined with the trusted comment. Parsers report through error, the verify functions through
 * their returned text, where empty means valid.
 */
#include "minisign.h"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>

namespace skarvel::update {
namespace {

// Splits at "\n" (a "\r" before it is dropped); a final newline ends the last line.
std::vector<std::string_view> lines_of(std::string_view text) {
  // The pieces are views into text, so its buffer must outlive them. Blank lines count: "a\n\n"
  // gives "a" and "", which matters to the exact line counts the parsers demand.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto end = text.find('\n');
    auto line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";

// Lets unique_ptr release the OpenSSL object on each return path.
struct PkeyFree {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

bool ed25519_verify(const std::array<std::uint8_t, 32>& key, std::span<const std::uint8_t> message,
                    const std::array<std::uint8_t, 64>& sig) {
  std::unique_ptr<EVP_PKEY, PkeyFree> pkey(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()));
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  if (!pkey || !ctx) return false;
  // No digest is named because Ed25519 does its own hashing; OpenSSL takes the message in one
  // call, not in pieces.
  if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
  // Compared with 1 because failure may be 0 or a negative number, and a negative one would count
  // as true.
  return EVP_DigestVerify(ctx.get(), sig.data(), sig.size(), message.data(), message.size()) == 1;
}

std::optional<std::array<std::uint8_t, 64>> blake2b512(std::span<const std::uint8_t> data) {
  std::array<std::uint8_t, 64> out{};
  unsigned int len = 0;
  if (EVP_Digest(data.data(), data.size(), out.data(), &len, EVP_blake2b512(), nullptr) != 1 || len != 64)
    return std::nullopt;
  return out;
}

}  // namespace

std::optional<PublicKey> parse_public_key(std::string_view file_text, std::string& error) {
  const auto lines = lines_of(file_text);
  if (lines.size() != 2 || !lines[0].starts_with(kUntrusted)) {
    error = "invalid public key: not a minisign public-key file";
    return std::nullopt;
  }
  const auto raw = decode_base64(lines[1]);
  // 42 bytes are 2 for the algorithm, 8 for the key id and 32 for the key, which explains the
  // offsets 2 and 10 below.
  if (!raw || raw->size() != 42 || (*raw)[0] != 'E' || (*raw)[1] != 'd') {
    error = "invalid public key: not an Ed25519 minisign key";
    return std::nullopt;
  }
  PublicKey key;
  std::copy_n(raw->begin() + 2, 8, key.id.begin());
  std::copy_n(raw->begin() + 10, 32, key.key.begin());
  return key;
}

std::optional<Signature> parse_signature(std::string_view file_text, std::string& error) {
  const auto lines = lines_of(file_text);
  if (lines.size() != 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted)) {
    error = "invalid signature: not a minisign signature file";
    return std::nullopt;
  }
  const auto raw = decode_base64(lines[1]);
  // 74 bytes are 2 for the algorithm, 8 for the key id and 64 for the signature. The second
  // letter's case selects the form: 'd' for the data itself, 'D' for its hash.
  if (!raw || raw->size() != 74 || (*raw)[0] != 'E' || ((*raw)[1] != 'd' && (*raw)[1] != 'D')) {
    error = "invalid signature: unknown signature form";
    return std::nullopt;
  }
  const auto global = decode_base64(lines[3]);
  if (!global || global->size() != 64) {
    error = "invalid signature: bad trusted-comment signature";
    return std::nullopt;
  }
  Signature s;
  s.prehashed = (*raw)[1] == 'D';
  std::copy_n(raw->begin() + 2, 8, s.key_id.begin());
  std::copy_n(raw->begin() + 10, 64, s.sig.begin());
  // The prefix is cut off because the second signature covers only the text after it.
  s.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  std::copy(global->begin(), global->end(), s.global_sig.begin());
  return s;
}

std::string verify(std::span<const std::uint8_t> data, const Signature& signature, const PublicKey& key) {
  // The id only gives a clearer message for a wrong key; the proof is in the Ed25519 checks below.
  if (signature.key_id != key.id) return "the update was signed with another key";
  std::optional<std::array<std::uint8_t, 64>> hash;
  if (signature.prehashed && !(hash = blake2b512(data))) return "could not hash the update";
  // The span points into hash or data without copying, so hash is declared outside any inner block
  // to live through the check.
  const std::span<const std::uint8_t> message = signature.prehashed ? std::span<const std::uint8_t>(*hash) : data;
  if (!ed25519_verify(key.key, message, signature.sig)) return "the update's signature does not match it";
  // The trusted comment is signed together with the signature itself.
  std::vector<std::uint8_t> global(signature.sig.begin(), signature.sig.end());
  // Order matters: the 64 signature bytes come first, then the comment without prefix or line
  // ending.
  global.insert(global.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
  if (!ed25519_verify(key.key, global, signature.global_sig))
    return "the update's trusted comment does not match its signature";
  return {};
}

std::string verify_base64(std::span<const std::uint8_t> data, std::string_view signature_base64,
                          std::string_view public_key_base64) {
  std::string error;
  const auto key_file = decode_base64(public_key_base64);
  if (!key_file) return "invalid public key: not Base64";
  // The parser's views point into key_file, but the PublicKey it returns holds its own copy of the
  // bytes.
  const auto key = parse_public_key(std::string_view(reinterpret_cast<const char*>(key_file->data()), key_file->size()), error);
  if (!key) return error;
  const auto sig_file = decode_base64(signature_base64);
  if (!sig_file) return "invalid signature: not Base64";
  const auto sig = parse_signature(std::string_view(reinterpret_cast<const char*>(sig_file->data()), sig_file->size()), error);
  if (!sig) return error;
  return verify(data, *sig, *key);
}

}  // namespace skarvel::update
