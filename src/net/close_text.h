#pragma once
// How this transport words the end of a connection. The room passes the text
// on to the page as it stands, so it names the code and the peer's reason.
#include <ngtcp2/ngtcp2.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "room/transport.h"

namespace skarvel::net {

// Longest close reason sent or taken from a peer, in bytes.
constexpr std::size_t kMaxReason = 200;

// "TLS alert 120: No supported application protocol could be negotiated".
std::string alert_text(std::uint8_t alert);

// A close the peer sent: "closed by peer: code 1: full", "closed by peer:
// transport error 0x178 (TLS alert 120: ...)". The reason is cleaned first.
room::CloseError peer_close(const ngtcp2_connection_close_error& e);

// Our own close: "closed here: code 0: bye".
room::CloseError own_close(std::uint64_t code, std::string reason);

// An end without a close frame (time-outs, failed handshakes).
room::CloseError local_end(std::string text);

}  // namespace skarvel::net
