/*
 * Builds the certificate credentials an endpoint presents in TLS and reads the other side's key
 * out of a session. The endpoint id is the raw 32-byte Ed25519 public key, so make embeds it in
 * the certificate and peer_ed25519_key recovers the same bytes at the far end. Failures come back
 * as a failed Result or nullopt, and the deleters release half-built GnuTLS objects on each early
 * return.
 */
#include "net/tls_identity.h"

#include <gnutls/crypto.h>
#include <gnutls/x509.h>
#include <nettle/eddsa.h>

#include <ctime>
#include <string>

namespace skarvel::net {

namespace {

struct CrtDeleter {
  void operator()(gnutls_x509_crt_int* c) const { gnutls_x509_crt_deinit(c); }
};
struct KeyDeleter {
  void operator()(gnutls_x509_privkey_int* k) const { gnutls_x509_privkey_deinit(k); }
};
using CrtPtr = std::unique_ptr<gnutls_x509_crt_int, CrtDeleter>;
using KeyPtr = std::unique_ptr<gnutls_x509_privkey_int, KeyDeleter>;

std::string tls_error(const char* what, int rv) {
  return std::string(what) + ": " + gnutls_strerror(rv);
}

}  // namespace

room::EndpointId ed25519_public_key(const room::SecretSeed& seed) {
  room::EndpointId pub{};
  nettle_ed25519_sha512_public_key(pub.data(), seed.data());
  return pub;
}

room::Result<std::shared_ptr<TlsIdentity>> TlsIdentity::make(const room::SecretSeed& seed) {
  using R = room::Result<std::shared_ptr<TlsIdentity>>;
  // The constructor is private, so make_shared could not reach it.
  std::shared_ptr<TlsIdentity> self(new TlsIdentity());
  self->id_ = ed25519_public_key(seed);

  gnutls_x509_privkey_t raw_key = nullptr;
  if (int rv = gnutls_x509_privkey_init(&raw_key); rv < 0) return R::failure(tls_error("key", rv));
  KeyPtr key(raw_key);
  // GnuTLS only reads these datums.
  gnutls_datum_t x{const_cast<unsigned char*>(self->id_.data()), 32};
  // The private scalar argument is the seed itself; y is null because an Ed25519 public key is one
  // 32-byte string.
  gnutls_datum_t k{const_cast<unsigned char*>(seed.data()), 32};
  if (int rv = gnutls_x509_privkey_import_ecc_raw(key.get(), GNUTLS_ECC_CURVE_ED25519, &x, nullptr, &k);
      rv < 0)
    return R::failure(tls_error("key import", rv));

  gnutls_x509_crt_t raw_crt = nullptr;
  if (int rv = gnutls_x509_crt_init(&raw_crt); rv < 0) return R::failure(tls_error("certificate", rv));
  CrtPtr crt(raw_crt);
  unsigned char serial[8];
  gnutls_rnd(GNUTLS_RND_NONCE, serial, sizeof serial);
  // DER integers are signed, so a set top bit would read as negative: 0x9c becomes 0x1c.
  serial[0] &= 0x7f;  // a positive serial number
  const std::time_t now = std::time(nullptr);
  static constexpr char cn[] = "skarvel";
  // From here the first negative rv skips the remaining setters and reaches the single check after
  // signing, which reports it.
  int rv = gnutls_x509_crt_set_version(crt.get(), 3);
  if (rv >= 0) rv = gnutls_x509_crt_set_serial(crt.get(), serial, sizeof serial);
  // Peers check the key, never the dates; a day back allows for skewed clocks.
  if (rv >= 0) rv = gnutls_x509_crt_set_activation_time(crt.get(), now - 86400);
  if (rv >= 0) rv = gnutls_x509_crt_set_expiration_time(crt.get(), now + 86400L * 3650);
  if (rv >= 0) rv = gnutls_x509_crt_set_dn_by_oid(crt.get(), GNUTLS_OID_X520_COMMON_NAME, 0, cn, sizeof cn - 1);
  if (rv >= 0) rv = gnutls_x509_crt_set_key(crt.get(), key.get());
  // Signing comes last because the signature covers the fields set above. The certificate is its
  // own issuer.
  if (rv >= 0) rv = gnutls_x509_crt_sign2(crt.get(), crt.get(), key.get(), GNUTLS_DIG_UNKNOWN, 0);
  if (rv < 0) return R::failure(tls_error("self-signed certificate", rv));

  if (rv = gnutls_certificate_allocate_credentials(&self->credentials_); rv < 0)
    return R::failure(tls_error("credentials", rv));
  // GnuTLS keeps its own copies of the chain and key, so crt and key can be released when make
  // returns.
  gnutls_x509_crt_t chain[1] = {crt.get()};
  if (rv = gnutls_certificate_set_x509_key(self->credentials_, chain, 1, key.get()); rv < 0)
    return R::failure(tls_error("credentials", rv));
  return R::of(std::move(self));
}

TlsIdentity::~TlsIdentity() {
  // Null when make failed before allocating the credentials.
  if (credentials_) gnutls_certificate_free_credentials(credentials_);
}

std::optional<room::EndpointId> peer_ed25519_key(gnutls_session_t session) {
  unsigned count = 0;
  // The list belongs to the session and must not be freed here; entry 0 is the peer's own
  // certificate.
  const gnutls_datum_t* certs = gnutls_certificate_get_peers(session, &count);
  if (!certs || count == 0) return std::nullopt;
  gnutls_x509_crt_t raw = nullptr;
  if (gnutls_x509_crt_init(&raw) < 0) return std::nullopt;
  CrtPtr crt(raw);
  if (gnutls_x509_crt_import(crt.get(), &certs[0], GNUTLS_X509_FMT_DER) < 0) return std::nullopt;
  if (gnutls_x509_crt_get_pk_algorithm(crt.get(), nullptr) != GNUTLS_PK_EDDSA_ED25519) return std::nullopt;
  gnutls_ecc_curve_t curve{};
  gnutls_datum_t x{}, y{};
  if (gnutls_x509_crt_get_pk_ecc_raw(crt.get(), &curve, &x, &y) < 0) return std::nullopt;
  std::optional<room::EndpointId> id;
  // The size check keeps the copy within the 32-byte id.
  if (curve == GNUTLS_ECC_CURVE_ED25519 && x.size == 32) {
    id.emplace();
    std::copy(x.data, x.data + 32, id->begin());
  }
  // GnuTLS allocated these for the caller, so they are freed whether or not an id was taken.
  gnutls_free(x.data);
  gnutls_free(y.data);
  return id;
}

}  // namespace skarvel::net
