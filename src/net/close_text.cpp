/*
 * Turns the ways a connection can end into a room::CloseError, whose text is a ready sentence and
 * whose code and reason stay available separately where there are any. A peer's close is worded by
 * its type, with TLS alerts spelled out through GnuTLS.
 */
#include "net/close_text.h"

#include <gnutls/gnutls.h>

#include <cstdio>

#include "net/text.h"

namespace skarvel::net {

namespace {

std::string hex(std::uint64_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(v));
  return buf;
}

}  // namespace

std::string alert_text(std::uint8_t alert) {
  // GnuTLS returns null for an alert it does not know; the number then stands alone.
  const char* name = gnutls_alert_get_name(static_cast<gnutls_alert_description_t>(alert));
  return "TLS alert " + std::to_string(alert) + (name ? std::string(": ") + name : std::string());
}

room::CloseError peer_close(const ngtcp2_connection_close_error& e) {
  room::CloseError why;
  why.by_peer = true;
  why.code = e.error_code;
  // The reason comes as a pointer and a length, so the length must go with it.
  why.reason = clean_text({e.reason, e.reasonlen}, kMaxReason);
  if (e.type == NGTCP2_CONNECTION_CLOSE_ERROR_CODE_TYPE_APPLICATION) {
    why.text = "closed by peer: code " + std::to_string(e.error_code);
  } else if (e.type == NGTCP2_CONNECTION_CLOSE_ERROR_CODE_TYPE_TRANSPORT) {
    why.text = "closed by peer: transport error " + hex(e.error_code);
    // TLS alerts occupy the 256 codes from NGTCP2_CRYPTO_ERROR up: 0x178 less 0x100 is 120. The
    // range check keeps the cast to one byte exact.
    if (e.error_code >= NGTCP2_CRYPTO_ERROR && e.error_code <= NGTCP2_CRYPTO_ERROR + 0xff) {
      why.text += " (" + alert_text(static_cast<std::uint8_t>(e.error_code - NGTCP2_CRYPTO_ERROR)) + ")";
    }
  } else {
    why.text = "reset by peer";
  }
  if (!why.reason.empty()) why.text += ": " + why.reason;
  return why;
}

room::CloseError local_end(std::string text) {
  room::CloseError why;
  why.text = std::move(text);
  return why;
}

room::CloseError own_close(std::uint64_t code, std::string reason) {
  room::CloseError why;
  why.code = code;
  why.text = "closed here: code " + std::to_string(code) + (reason.empty() ? "" : ": " + reason);
  // Moved only after text has been built from it.
  why.reason = std::move(reason);
  return why;
}

}  // namespace skarvel::net
