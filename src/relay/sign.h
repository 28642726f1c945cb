#pragma once
// The endpoint's half of a registration: both signatures over a relay's
// challenge. Kept beside the formats so the endpoint and the relay sign and
// check the very same bytes.
#include "relay/wire.h"

namespace skarvel::relay {

using Seed = std::array<std::uint8_t, 32>;

// The Ed25519 public key of a seed (what the room calls an endpoint id).
Id key_of(const Seed& seed);

// A registration of the id of `id_seed`, by the instance of `instance_seed`,
// answering `challenge` and naming the endpoint's own local addresses.
Register make_register(const Seed& id_seed, const Seed& instance_seed, const Challenge& challenge,
                       const Locals& locals);

}  // namespace skarvel::relay
