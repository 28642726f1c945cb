#pragma once
// The GnuTLS session of one QUIC connection: TLS 1.3 only, our certificate,
// the peer's certificate always requested, and ALPN required.
#include <gnutls/gnutls.h>
#include <ngtcp2/ngtcp2_crypto.h>

#include <memory>
#include <string>
#include <vector>

#include "room/transport.h"

namespace skarvel::net {

struct SessionDeleter {
  void operator()(gnutls_session_int* s) const { gnutls_deinit(s); }
};
using TlsSession = std::unique_ptr<gnutls_session_int, SessionDeleter>;

// Called while the handshake runs, once the peer's certificate is in;
// returns false to abort the handshake.
using PeerCheck = bool (*)(void* owner, gnutls_session_t session);

// What ngtcp2's crypto layer and our certificate check find through the
// session's pointer. Owned by the connection; outlives its session.
struct TlsLink {
  ngtcp2_crypto_conn_ref ref;  // first: ngtcp2 reads the session pointer as this
  PeerCheck check = nullptr;
  void* owner = nullptr;
};

struct TlsSessionSetup {
  bool server = false;
  gnutls_certificate_credentials_t credentials = nullptr;
  std::vector<std::string> alpns;  // the only identifiers offered or accepted
  TlsLink* link = nullptr;
};

room::Result<TlsSession> make_tls_session(const TlsSessionSetup& setup);

// The ALPN identifier the handshake settled on, empty when none.
std::string selected_alpn(gnutls_session_t session);

}  // namespace skarvel::net
