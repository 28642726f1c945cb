#pragma once
// An endpoint's key as TLS sees it: the Ed25519 key of its 32-byte seed and a
// self-signed certificate for it, made at start-up; and reading a peer's key
// back out of the certificate it presented.
#include <gnutls/gnutls.h>

#include <memory>
#include <optional>

#include "room/transport.h"

namespace skarvel::net {

// The Ed25519 public key (the endpoint id) of a secret seed.
room::EndpointId ed25519_public_key(const room::SecretSeed& seed);

// GnuTLS certificate credentials holding the endpoint's key and certificate.
class TlsIdentity {
 public:
  static room::Result<std::shared_ptr<TlsIdentity>> make(const room::SecretSeed& seed);
  TlsIdentity(const TlsIdentity&) = delete;
  TlsIdentity& operator=(const TlsIdentity&) = delete;
  ~TlsIdentity();

  gnutls_certificate_credentials_t credentials() const { return credentials_; }
  const room::EndpointId& id() const { return id_; }

 private:
  TlsIdentity() = default;
  gnutls_certificate_credentials_t credentials_ = nullptr;
  room::EndpointId id_{};
};

// The Ed25519 key of the leaf certificate the peer presented in `session`,
// or nullopt when there is none or it holds another kind of key. The TLS 1.3
// handshake itself proves that the peer holds the matching secret key.
std::optional<room::EndpointId> peer_ed25519_key(gnutls_session_t session);

}  // namespace skarvel::net
