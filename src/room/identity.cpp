/*
 * Checks squad codes, derives or draws key seeds, and writes endpoint ids as text. A code goes
 * through host_seed and then public_key to give the host's id, so whoever has the same code and
 * build prefix computes the same id without asking anyone.
 */
#include "identity.h"

#include <nettle/eddsa.h>
#include <nettle/sha2.h>
#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

#ifndef SKARVEL_SQUAD_KEY_PREFIX
#error "SKARVEL_SQUAD_KEY_PREFIX must be set by the build"
#endif

namespace skarvel::room {
namespace {

constexpr std::string_view squad_key_prefix = SKARVEL_SQUAD_KEY_PREFIX;
static_assert(squad_key_prefix.size() == 17, "the squad-key prefix is 17 bytes");

// Plain ranges rather than the C library's tests, so the locale can't change which codes pass.
bool is_letter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_blank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

bool valid_code(std::string_view code) {
  if (code.size() < 4 || code.size() > 12) return false;
  for (unsigned char c : code)
    if (!is_letter(c)) return false;
  return true;
}

SecretSeed host_seed(std::string_view code) {
  while (!code.empty() && is_blank(code.front())) code.remove_prefix(1);
  while (!code.empty() && is_blank(code.back())) code.remove_suffix(1);
  // Spelling variants must hash alike: " abCd" and "ABCD" both become "ABCD". Changing this step
  // or the prefix changes the host's id, and members built differently would no longer agree on
  // it.
  std::string upper(code);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');

  sha256_ctx ctx;
  sha256_init(&ctx);
  sha256_update(&ctx, squad_key_prefix.size(), reinterpret_cast<const std::uint8_t*>(squad_key_prefix.data()));
  sha256_update(&ctx, upper.size(), reinterpret_cast<const std::uint8_t*>(upper.data()));
  SecretSeed seed{};
  sha256_digest(&ctx, seed.size(), seed.data());
  return seed;
}

EndpointId public_key(const SecretSeed& seed) {
  EndpointId id{};
  ed25519_sha512_public_key(id.data(), seed.data());
  return id;
}

SecretSeed random_seed() {
  SecretSeed seed{};
  std::size_t got = 0;
  while (got < seed.size()) {
    // One call may deliver fewer bytes than asked or be interrupted by a signal, so the loop goes
    // on from got. Other errors throw, and no partly filled seed is returned.
    ssize_t n = getrandom(seed.data() + got, seed.size() - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("no random numbers from the system");
    }
    got += static_cast<std::size_t>(n);
  }
  return seed;
}

std::string hex_id(const EndpointId& id) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(id.size() * 2);
  for (std::uint8_t b : id) {
    // High half first, with leading zeros kept: 0x0b becomes "0b".
    text.push_back(digits[b >> 4]);
    text.push_back(digits[b & 15]);
  }
  return text;
}

std::string short_id(const EndpointId& id) { return hex_id(id).substr(0, 12); }

bool is_short_id(std::string_view text) {
  if (text.size() != 12) return false;
  // Upper case fails because hex_id writes lower case and ids are compared as plain text.
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace skarvel::room
