#include "relay/client.h"

#include <nettle/sha2.h>

#include <algorithm>

namespace skarvel::relay {
namespace {

using namespace std::chrono_literals;

constexpr Clock::duration kFirstRetry = 500ms;
constexpr Clock::duration kLastRetry = 8s;
// A held id is asked for again after this: the holder may have gone.
constexpr Clock::duration kHeldPause = 10s;
// Unconfirmed this long, a registration is taken as lost (the relay forgets at 60 s).
constexpr Clock::duration kLost = 50s;

}  // namespace

Client::Client(const Seed& id_seed, const Seed& instance_seed, Send send)
    : id_seed_(id_seed), instance_seed_(instance_seed), id_(key_of(id_seed)), send_(std::move(send)) {}

void Client::send(const Message& m) { send_(std::span<const std::uint8_t>(out_.data(), write(m, out_))); }

void Client::hello(Clock::time_point now) {
  asked_ = now;
  send(Hello{id_});
}

void Client::start(Clock::time_point now) {
  state_ = State::asking;
  retry_ = kFirstRetry;
  hello(now);
}

void Client::renew(Clock::time_point now) {
  if (state_ == State::idle) return;
  start(now);
}

void Client::tick(Clock::time_point now) {
  switch (state_) {
    case State::idle: return;
    case State::asking:
      if (now - asked_ >= retry_) {
        retry_ = std::min(retry_ * 2, kLastRetry);
        hello(now);
      }
      return;
    case State::registered:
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
  Event e;
  const Parsed p = parse(datagram);
  if (!p.message || state_ == State::idle) return e;
  if (const auto* c = std::get_if<ChallengeMsg>(&*p.message)) {
    outside_ = c->seen;
    send(make_register(id_seed_, instance_seed_, c->challenge, locals_));
  } else if (const auto* r = std::get_if<Registered>(&*p.message)) {
    state_ = State::registered;
    outside_ = r->seen;
    confirmed_ = now;
    retry_ = kFirstRetry;
    due_ = now + std::chrono::seconds(std::clamp<int>(r->refresh_s, 5, 40));
    e.kind = Event::Kind::registered;
  } else if (const auto* f = std::get_if<Found>(&*p.message)) {
    e.kind = Event::Kind::found;
    e.found = *f;
  } else if (const auto* d = std::get_if<Deliver>(&*p.message)) {
    e.kind = Event::Kind::delivered;
    e.from = d->from;
    e.payload = d->payload;
  } else if (const auto* x = std::get_if<Refused>(&*p.message)) {
    e.kind = Event::Kind::refused;
    e.refused = *x;
    if (x->about == Type::register_ && x->reason == Reason::held) {
      state_ = State::held;
      due_ = now + kHeldPause;
    } else if (x->about == Type::forward && x->reason == Reason::not_registered && state_ != State::held) {
      // The relay restarted or forgot us: register again at once, not at the next renewal.
      if (state_ == State::registered || now - asked_ >= kFirstRetry) start(now);
    }
  }
  return e;
}

void Client::lookup(const Id& id) { send(Lookup{id}); }

std::size_t Client::wrap(const Id& to, std::span<const std::uint8_t> payload, std::span<std::uint8_t> out) const {
  if (payload.empty() || payload.size() > kMaxPayload || out.size() < 34 + payload.size()) return 0;
  return write(Forward{to, payload}, out);
}

std::vector<std::string> home_relays(const Id& id, const std::vector<std::string>& relays, std::size_t n) {
  std::vector<std::pair<std::uint64_t, std::size_t>> ranked;
  for (std::size_t i = 0; i < relays.size(); ++i) {
    sha256_ctx ctx;
    sha256_init(&ctx);
    sha256_update(&ctx, relays[i].size(), reinterpret_cast<const std::uint8_t*>(relays[i].data()));
    sha256_update(&ctx, id.size(), id.data());
    std::uint8_t d[8];
    sha256_digest(&ctx, sizeof d, d);
    std::uint64_t w = 0;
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
    if (std::find(out.begin(), out.end(), r) == out.end()) out.push_back(r);
  }
  return out;
}

}  // namespace skarvel::relay
