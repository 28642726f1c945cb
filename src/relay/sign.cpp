/*
 * Signs and checks registrations with nettle's Ed25519. An endpoint builds its registration with
 * make_register, which derives both public keys from their seeds and signs one buffer with each.
 * verify turns away weak keys before it looks at the signature.
 */
#include "relay/sign.h"

#include <nettle/eddsa.h>

#include <algorithm>

namespace skarvel::relay {
namespace {

// The y coordinates (little-endian, sign bit clear) of the eight points of
// small order: 1 (order 1), p-1 (order 2), 0 (order 4) and the two of order 8.
constexpr std::uint8_t kSmallOrderY[5][32] = {
    {0x01},
    {0xec, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
     0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f},
    {0x00},
    {0xc7, 0x17, 0x6a, 0x70, 0x3d, 0x4d, 0xd8, 0x4f, 0xba, 0x3c, 0x0b, 0x76, 0x0d, 0x10, 0x67, 0x0f,
     0x2a, 0x20, 0x53, 0xfa, 0x2c, 0x39, 0xcc, 0xc6, 0x4e, 0xc7, 0xfd, 0x77, 0x92, 0xac, 0x03, 0x7a},
    {0x26, 0xe8, 0x95, 0x8f, 0xc2, 0xb2, 0x27, 0xb0, 0x45, 0xc3, 0xf4, 0x89, 0xf2, 0xef, 0x98, 0xf0,
     0xd5, 0xdf, 0xac, 0x05, 0xd3, 0xc6, 0x33, 0x39, 0xb1, 0x38, 0x02, 0x88, 0x6d, 0x53, 0xfc, 0x05},
};

}  // namespace

// Clearing the top bit drops the sign of x, so five y values cover all eight points: 1 and p-1
// have one point each, the other three have two. In little-endian p is 0xed, thirty bytes of 0xff,
// then 0x7f, so only a lowest byte from 0xed up can make y reach p.
bool weak_key(const Id& key) {
  std::array<std::uint8_t, 32> y = key;
  y[31] &= 0x7f;
  // y >= p = 2^255 - 19: the canonical encoding is the one below p.
  if (y[31] == 0x7f && std::all_of(y.begin() + 1, y.begin() + 31, [](std::uint8_t b) { return b == 0xff; }) &&
      y[0] >= 0xed)
    return true;
  return std::any_of(std::begin(kSmallOrderY), std::end(kSmallOrderY),
                     [&](const std::uint8_t(&small)[32]) { return std::equal(y.begin(), y.end(), small); });
}

// The key is hashed into the signature, so one that does not belong to the seed gives a signature
// that fails to verify.
Signature sign(const Seed& seed, const Id& key, std::span<const std::uint8_t> bytes) {
  Signature s{};
  ed25519_sha512_sign(key.data(), seed.data(), bytes.size(), bytes.data(), s.data());
  return s;
}

bool verify(const Id& key, std::span<const std::uint8_t> bytes, const Signature& signature) {
  return !weak_key(key) && ed25519_sha512_verify(key.data(), bytes.size(), bytes.data(), signature.data()) == 1;
}

Id key_of(const Seed& seed) {
  Id id{};
  ed25519_sha512_public_key(id.data(), seed.data());
  return id;
}

Register make_register(const Seed& id_seed, const Seed& instance_seed, const Challenge& challenge,
                       const Locals& locals) {
  Register r{};
  r.id = key_of(id_seed);
  r.instance = key_of(instance_seed);
  r.challenge = challenge;
  r.locals = locals;
  std::array<std::uint8_t, kSignedMax> buf;
  // The id, instance, challenge and locals are filled in before this call, which writes the bytes
  // to sign. Both signatures cover the same n bytes.
  const std::size_t n = signed_part(r, buf);
  ed25519_sha512_sign(r.id.data(), id_seed.data(), n, buf.data(), r.id_signature.data());
  ed25519_sha512_sign(r.instance.data(), instance_seed.data(), n, buf.data(), r.instance_signature.data());
  return r;
}

}  // namespace skarvel::relay
