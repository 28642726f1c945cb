/*
 * Prepares a GnuTLS session for a QUIC handshake and hands the decision about the peer's
 * certificate to the connection's owner. make_tls_session stores a pointer into the caller's
 * TlsLink in the session; during the handshake verify_peer follows it back and calls the link's
 * check. Once the handshake has chosen a protocol, selected_alpn reads it.
 */
#include "net/tls_session.h"

#include <ngtcp2/ngtcp2_crypto_gnutls.h>

#include <type_traits>

namespace skarvel::net {

namespace {

// verify_peer casts a pointer to the ref member back to the whole TlsLink, which holds only for a
// standard-layout type with ref as its first member.
static_assert(std::is_standard_layout_v<TlsLink>);

// QUIC requires TLS 1.3 and forbids its middlebox compatibility mode.
constexpr char kPriority[] =
    "NORMAL:-VERS-ALL:+VERS-TLS1.3:-CIPHER-ALL:+AES-128-GCM:+AES-256-GCM:+CHACHA20-POLY1305:"
    "-GROUP-ALL:+GROUP-X25519:+GROUP-SECP256R1:%DISABLE_TLS13_COMPAT_MODE";

int verify_peer(gnutls_session_t session) {
  auto* link = reinterpret_cast<TlsLink*>(gnutls_session_get_ptr(session));
  // With no link or no check the peer is refused; a nonzero return aborts the handshake.
  if (!link || !link->check) return -1;
  return link->check(link->owner, session) ? 0 : -1;
}

std::string tls_error(const char* what, int rv) {
  return std::string(what) + ": " + gnutls_strerror(rv);
}

}  // namespace

room::Result<TlsSession> make_tls_session(const TlsSessionSetup& setup) {
  using R = room::Result<TlsSession>;
  gnutls_session_t raw = nullptr;
  // No session tickets: every handshake proves the peer's key afresh.
  const unsigned flags =
      (setup.server ? GNUTLS_SERVER : GNUTLS_CLIENT) | GNUTLS_NO_END_OF_EARLY_DATA | GNUTLS_NO_TICKETS;
  if (int rv = gnutls_init(&raw, flags); rv < 0) return R::failure(tls_error("TLS session", rv));
  TlsSession session(raw);
  int rv = gnutls_priority_set_direct(raw, kPriority, nullptr);
  if (rv < 0) return R::failure(tls_error("TLS priorities", rv));
  rv = setup.server ? ngtcp2_crypto_gnutls_configure_server_session(raw)
                    : ngtcp2_crypto_gnutls_configure_client_session(raw);
  if (rv != 0) return R::failure("TLS session: QUIC set-up failed");
  // Only the address is stored, so the link must stay alive and in place while the session can run
  // its callbacks.
  gnutls_session_set_ptr(raw, &setup.link->ref);
  if (rv = gnutls_credentials_set(raw, GNUTLS_CRD_CERTIFICATE, setup.credentials); rv < 0)
    return R::failure(tls_error("TLS credentials", rv));
  // Both sides prove their key: the server asks for the guest's certificate.
  if (setup.server) gnutls_certificate_server_set_request(raw, GNUTLS_CERT_REQUIRE);
  gnutls_session_set_verify_function(raw, verify_peer);

  // These datums borrow the strings in setup.alpns; GnuTLS copies the names when they are set.
  std::vector<gnutls_datum_t> protocols;
  for (const auto& a : setup.alpns)
    protocols.push_back({reinterpret_cast<unsigned char*>(const_cast<char*>(a.data())),
                         static_cast<unsigned>(a.size())});
  if (protocols.empty()) return R::failure("TLS session: no ALPN identifier");
  // With the mandatory flag, a handshake without a common protocol fails instead of continuing
  // without one.
  rv = gnutls_alpn_set_protocols(raw, protocols.data(), static_cast<unsigned>(protocols.size()),
                                 GNUTLS_ALPN_MANDATORY);
  if (rv < 0) return R::failure(tls_error("TLS ALPN", rv));
  return R::of(std::move(session));
}

std::string selected_alpn(gnutls_session_t session) {
  gnutls_datum_t d{};
  // Empty when no protocol was negotiated.
  if (gnutls_alpn_get_selected_protocol(session, &d) < 0 || !d.data) return {};
  return std::string(reinterpret_cast<const char*>(d.data), d.size);
}

}  // namespace skarvel::net
