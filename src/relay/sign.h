#pragma once
// The endpoint's half of a registration: both signatures over a relay's
// challenge. Kept beside the formats so the endpoint and the relay sign and
// check the very same bytes.
#include <span>

#include "relay/wire.h"

namespace skarvel::relay {

using Seed = std::array<std::uint8_t, 32>;

// The Ed25519 public key of a seed (what the room calls an endpoint id).
Id key_of(const Seed& seed);

// A key no one can be held to: one of the eight points of small order (for
// which signatures can be made without any secret) or an encoding that is not
// the canonical one of its point. Signatures by such keys are never taken.
bool weak_key(const Id& key);

// An Ed25519 signature by the key of `seed` (whose public key is `key`).
Signature sign(const Seed& seed, const Id& key, std::span<const std::uint8_t> bytes);
// Whether `signature` is `key`'s over `bytes`; false for every weak key.
bool verify(const Id& key, std::span<const std::uint8_t> bytes, const Signature& signature);

// A registration of the id of `id_seed`, by the instance of `instance_seed`,
// answering `challenge` and naming the endpoint's own local addresses.
Register make_register(const Seed& id_seed, const Seed& instance_seed, const Challenge& challenge,
                       const Locals& locals);

}  // namespace skarvel::relay
