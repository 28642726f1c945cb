/*
 * Keeps one id registered at a relay: a hello draws a challenge, a signed registration answers it,
 * and the relay's confirmation sets the time of the next renewal. start() opens the exchange,
 * on_datagram() carries it on and tick() begins again from the hello when an answer is lost, so
 * the owner has to keep calling both. Requests are noted before they go out, and a matching answer
 * uses the note up. Lookups and forwards share that bookkeeping, and a refused forward can restart
 * registration. home_relays() stands apart and ranks relays for an id by hash.
 */
#include "relay/client.h"

#include <nettle/sha2.h>
#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <random>

namespace skarvel::relay {
namespace {

using namespace std::chrono_literals;

// Also sets two other gaps: renewals are asked twice this far apart, and a relay that does not
// know us restarts an unfinished registration no sooner than this.
constexpr Clock::duration kFirstRetry = 500ms;
constexpr Clock::duration kLastRetry = 8s;
// A held id is asked for again after this: the holder may have gone.
constexpr Clock::duration kHeldPause = 10s;
// Unconfirmed this long, a registration is taken as lost (the relay forgets at 60 s).
constexpr Clock::duration kLost = 50s;

// getrandom may be interrupted or return fewer bytes than asked, so the loop goes on from where it
// got to. The fallback refills the whole nonce.
Nonce fresh_nonce() {
  Nonce n{};
  std::size_t got = 0;
  while (got < n.size()) {
    const ssize_t r = getrandom(n.data() + got, n.size() - got, 0);
    if (r > 0) got += static_cast<std::size_t>(r);
    else if (errno != EINTR) break;
  }
  if (got < n.size()) {
    // No getrandom (a very old kernel): the system's other source.
    std::random_device device;
    for (auto& b : n) b = static_cast<std::uint8_t>(device());
  }
  return n;
}

}  // namespace

Client::Client(const Seed& id_seed, const Seed& instance_seed, Send send)
    : id_seed_(id_seed), instance_seed_(instance_seed), id_(key_of(id_seed)), send_(std::move(send)) {}

// The span points into out_, which the next send overwrites: the callback has to send or copy the
// bytes before it returns.
void Client::send(const Message& m) { send_(std::span<const std::uint8_t>(out_.data(), write(m, out_))); }

void Client::hello(Clock::time_point now) {
  asked_ = now;
  const Nonce nonce = fresh_nonce();
  hellos_.add(nonce);
  send(Hello{id_, nonce});
}

void Client::start(Clock::time_point now) {
  state_ = State::asking;
  retry_ = kFirstRetry;
  hello(now);
}

// Also cuts short the pause after a held refusal. Before start() it does nothing.
void Client::renew(Clock::time_point now) {
  if (state_ == State::idle) return;
  start(now);
}

void Client::tick(Clock::time_point now) {
  switch (state_) {
    case State::idle: return;
    case State::asking:
      if (now - asked_ >= retry_) {
        // Unanswered hellos go out after gaps of 0.5, 1, 2, 4 and then 8 seconds. A lost
        // registration is retried from the hello too, as the challenge is not kept.
        retry_ = std::min(retry_ * 2, kLastRetry);
        hello(now);
      }
      return;
    case State::registered:
      // With a refresh of 20 s, hellos go out each second from 20 s after the last confirmation;
      // at 50 s the state falls back to asking.
      if (now - confirmed_ >= kLost) {
        start(now);
      } else if (now >= due_ && now - asked_ >= kFirstRetry * 2) {
        // Renewing: we stay registered meanwhile; asked again each second until answered.
        hello(now);
      }
      return;
    case State::held:
      if (now >= due_) start(now);
      return;
  }
}

Client::Event Client::on_datagram(std::span<const std::uint8_t> datagram, Clock::time_point now) {
  const Parsed p = parse(datagram);
  if (!p.message) return {};
  if (state_ == State::idle) {
    ++dropped_.other;
    return {};
  }
  return on_message(*p.message, now);
}

Client::Event Client::on_message(const Message& m, Clock::time_point now) {
  Event e;
  if (const auto* c = std::get_if<ChallengeMsg>(&m)) {
    // Taking the nonce out means a repeated challenge is dropped and does not cause a second
    // registration.
    if (!hellos_.take(c->nonce)) {
      ++dropped_.challenges;
      return e;
    }
    outside_ = c->seen;
    const Register r = make_register(id_seed_, instance_seed_, c->challenge, locals_);
    registers_.add(r.challenge);
    send(r);
  } else if (const auto* r = std::get_if<Registered>(&m)) {
    if (!registers_.take(r->challenge)) {
      ++dropped_.registered;
      return e;
    }
    state_ = State::registered;
    outside_ = r->seen;
    confirmed_ = now;
    retry_ = kFirstRetry;
    // The upper bound of 40 leaves ten seconds of renewal attempts before kLost; the lower bound
    // keeps a relay that says 0 from causing constant renewals.
    due_ = now + std::chrono::seconds(std::clamp<int>(r->refresh_s, 5, 40));
    e.kind = Event::Kind::registered;
  } else if (const auto* f = std::get_if<Found>(&m)) {
    if (!lookups_.take(Asked{f->id, f->nonce})) {
      ++dropped_.found;
      return e;
    }
    e.kind = Event::Kind::found;
    e.found = *f;
  } else if (const auto* d = std::get_if<Deliver>(&m)) {
    // The payload is sealed QUIC: the connection it names checks it.
    e.kind = Event::Kind::delivered;
    e.from = d->from;
    e.payload = d->payload;
  } else if (const auto* x = std::get_if<Refused>(&m)) {
    // A version refusal echoes nothing of the request, so it cannot be matched and is dropped. The
    // type is tested first, so a refusal uses up a note of its own kind only.
    const bool ours = (x->about == Type::register_ && x->reason != Reason::version && registers_.take(x->challenge)) ||
                      (x->about == Type::forward && x->reason != Reason::version && forwards_.take(x->tail));
    if (!ours) {
      ++dropped_.refused;
      return e;
    }
    e.kind = Event::Kind::refused;
    e.refused = *x;
    // Other refused registrations leave the state alone, and tick() asks again in its own time.
    if (x->about == Type::register_ && x->reason == Reason::held) {
      state_ = State::held;
      due_ = now + kHeldPause;
    } else if (x->about == Type::forward && x->reason == Reason::not_registered && state_ != State::held) {
      // The relay restarted or forgot us: register again at once, not at the next renewal.
      if (state_ == State::registered || now - asked_ >= kFirstRetry) start(now);
    }
  } else {
    ++dropped_.other;
  }
  return e;
}

// tick() does not repeat lookups: if no answer comes, the caller asks again. A seventeenth
// outstanding lookup pushes out the oldest.
void Client::lookup(const Id& id) {
  const Nonce nonce = fresh_nonce();
  lookups_.add(Asked{id, nonce});
  send(Lookup{id, nonce});
}

std::size_t Client::wrap(const Id& to, std::span<const std::uint8_t> payload, std::span<std::uint8_t> out) {
  // The 34 bytes are the version, the type and the 32-byte id. An empty payload or too small a
  // buffer gives 0 as well.
  if (payload.empty() || payload.size() > kMaxPayload || out.size() < 34 + payload.size()) return 0;
  const std::size_t n = write(Forward{to, payload}, out);
  forwards_.add(tail_of(out.first(n)));
  return n;
}

std::vector<std::string> home_relays(const Id& id, const std::vector<std::string>& relays, std::size_t n) {
  std::vector<std::pair<std::uint64_t, std::size_t>> ranked;
  for (std::size_t i = 0; i < relays.size(); ++i) {
    sha256_ctx ctx;
    sha256_init(&ctx);
    // A relay's weight depends on its own name and the id alone, so changing the list leaves the
    // order of the other relays as it was.
    sha256_update(&ctx, relays[i].size(), reinterpret_cast<const std::uint8_t*>(relays[i].data()));
    sha256_update(&ctx, id.size(), id.data());
    std::uint8_t d[8];
    sha256_digest(&ctx, sizeof d, d);
    std::uint64_t w = 0;
    // Read high byte first, so machines of either byte order rank alike.
    for (std::uint8_t b : d) w = w << 8 | b;
    ranked.emplace_back(w, i);
  }
  // Highest weight first; equal weights (never in practice) by list order.
  std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });
  std::vector<std::string> out;
  for (std::size_t k = 0; k < ranked.size() && out.size() < n; ++k) {
    const std::string& r = relays[ranked[k].second];
    // A name listed twice has equal weights, and without this check could fill both places. Fewer
    // than n distinct names give a shorter result.
    if (std::find(out.begin(), out.end(), r) == out.end()) out.push_back(r);
  }
  return out;
}

}  // namespace skarvel::relay
