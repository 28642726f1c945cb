#pragma once
// Who a machine is in a squad: squad codes, the host key every member derives
// from the code, endpoint ids and their short text form.
#include "transport.h"

#include <string>
#include <string_view>

namespace skarvel::room {

// 4 to 12 bytes, each an ASCII letter; anything else (digits, blanks, bytes
// above 127) makes the code invalid.
bool valid_code(std::string_view code);

// The host's Ed25519 seed: SHA-256 over the build's 17-byte squad-key prefix
// followed by the code, trimmed of white space and upper-cased.
SecretSeed host_seed(std::string_view code);

// The Ed25519 public key (endpoint id) of a seed.
EndpointId public_key(const SecretSeed& seed);

// A fresh random seed from the system's generator.
SecretSeed random_seed();

// 64 lower-case hexadecimal digits.
std::string hex_id(const EndpointId& id);

// The first 12 of the 64 digits: how peers are named everywhere.
std::string short_id(const EndpointId& id);

// true for 12 lower-case hexadecimal digits.
bool is_short_id(std::string_view text);

}  // namespace skarvel::room
