#include "relay/sign.h"

#include <nettle/eddsa.h>

namespace skarvel::relay {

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
  const std::size_t n = signed_part(r, buf);
  ed25519_sha512_sign(r.id.data(), id_seed.data(), n, buf.data(), r.id_signature.data());
  ed25519_sha512_sign(r.instance.data(), instance_seed.data(), n, buf.data(), r.instance_signature.data());
  return r;
}

}  // namespace skarvel::relay
