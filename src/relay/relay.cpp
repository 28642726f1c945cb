/*
 * Registers endpoints by id and passes datagrams between them, with no sockets of its own.
 * handle() charges the sender's rate, parses the datagram and hands it to the function for its
 * type, which returns at most one datagram to send. A hello leaves no entry behind: its challenge
 * carries a time and a keyed hash that registration checks again. Registrations live in three
 * maps, by id, by address and as a count per IP, which have to change together. Answers are built
 * in one shared buffer, so send or copy each before the next call. sweep() has to be called
 * regularly to drop the silent.
 */
#include "relay/relay.h"

#include <nettle/hmac.h>
#include <nettle/memops.h>

#include <cstring>

#include "relay/sign.h"

namespace skarvel::relay {
namespace {

const char* reason_text(Reason r) {
  switch (r) {
    case Reason::version: return "unknown version";
    case Reason::signature: return "bad signature";
    case Reason::stale: return "stale or foreign challenge";
    case Reason::replayed: return "replayed registration";
    case Reason::held: return "id held by another instance";
    case Reason::not_registered: return "sender not registered";
    case Reason::unknown_target: return "no such id";
    case Reason::full: return "no room";
  }
  return "?";
}

// High byte first, whatever the machine: 300 is stored as six zero bytes, then 0x01 and 0x2c.
// get64() reverses it.
void put64(std::uint8_t* p, std::uint64_t v) {
  for (int i = 7; i >= 0; --i, v >>= 8) p[i] = static_cast<std::uint8_t>(v);
}

std::uint64_t get64(const std::uint8_t* p) {
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = v << 8 | p[i];
  return v;
}

}  // namespace

// The first six bytes as twelve hex digits, for log lines. Different ids may share them, so do not
// use the text as a key.
std::string short_text(const Id& id) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < 6; ++i) {
    s.push_back(digits[id[i] >> 4]);
    s.push_back(digits[id[i] & 15]);
  }
  return s;
}

// The port is left out, so endpoints behind one shared address draw on the same buckets and count
// together towards max_per_ip. Counting up and counting down both go through here and have to
// agree.
Relay::Ip Relay::ip_of(const Address& a) {
  Ip ip{a.family, a.ip};
  // One IPv6 subscriber holds a /64 and picks addresses in it at will: it counts as one source.
  if (a.family == 6) std::fill(ip.ip.begin() + 8, ip.ip.end(), 0);
  return ip;
}

Relay::Relay(const Secret& secret, const Limits& limits, Log log)
    : secret_(secret), limits_(limits), log_(std::move(log)) {}

// Needs start_, which handle() sets before anything else. The first datagram is at 1,000,000, and
// time must not run backwards past start_, as the result is unsigned.
std::uint64_t Relay::micros(Clock::time_point now) const {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now - *start_).count());
}

// The result is the time in 8 bytes, then 16 bytes of HMAC over time, id and address. Nothing is
// stored per challenge: on_register() computes it again from what came back, and another id or
// address gives a different hash.
Challenge Relay::make_challenge(std::uint64_t t, const Id& id, const Address& to) const {
  std::uint8_t head[8];
  put64(head, t);
  hmac_sha256_ctx ctx;
  hmac_sha256_set_key(&ctx, secret_.size(), secret_.data());
  hmac_sha256_update(&ctx, sizeof head, head);
  hmac_sha256_update(&ctx, id.size(), id.data());
  // Laid out byte by byte, so padding in the struct cannot enter the hash: family, 16 bytes of IP,
  // then the port high byte first. Port 4000 becomes 0x0f, 0xa0.
  std::uint8_t where[kAddressSize];
  where[0] = to.family;
  std::memcpy(where + 1, to.ip.data(), 16);
  where[17] = static_cast<std::uint8_t>(to.port >> 8);
  where[18] = static_cast<std::uint8_t>(to.port);
  hmac_sha256_update(&ctx, sizeof where, where);
  Challenge c{};
  std::memcpy(c.data(), head, 8);
  hmac_sha256_digest(&ctx, 16, c.data() + 8);
  return c;
}

// The list runs from the latest heard to the longest silent, and the map points into it. Moving a
// node with splice keeps those iterators valid.
Relay::Source& Relay::source(const Address& from, Clock::time_point now) {
  const Ip ip = ip_of(from);
  auto it = source_of_.find(ip);
  if (it != source_of_.end()) {
    sources_.splice(sources_.begin(), sources_, it->second);
    it->second->heard = now;
    return *it->second;
  }
  // Makes room by dropping the source silent longest, which starts with full buckets if it
  // returns. max_sources has to be at least 1, or back() would be called on an empty list.
  if (sources_.size() >= limits_.max_sources) {
    // The map entry goes first, because its key is read from the node that pop_back() destroys.
    source_of_.erase(sources_.back().ip);
    sources_.pop_back();
  }
  sources_.push_front(Source{ip, now, Bucket(limits_.datagrams, now), Bucket(limits_.forward_bytes, now),
                             Bucket(limits_.registers, now), Bucket(limits_.lookups, now)});
  source_of_.emplace(ip, sources_.begin());
  return sources_.front();
}

std::optional<Send> Relay::handle(const Address& from, std::span<const std::uint8_t> datagram,
                                  Clock::time_point now) {
  if (!start_) start_ = now - 1s;  // challenges count from a second before the first datagram
  Source& src = source(from, now);
  // Charged before parsing, so datagrams that make no sense use up the rate too. Going over it is
  // logged but not answered.
  if (!src.datagrams.take(limits_.datagrams, now, 1)) {
    note_refusal(from, "datagram: over its rate", now);
    return std::nullopt;
  }
  const Parsed p = parse(datagram);
  std::optional<Send> answer;
  if (p.other_version) answer = refuse(from, Refused{static_cast<Type>(datagram[1]), Reason::version}, now, "datagram");
  else if (!p.message) return std::nullopt;  // not ours: no answer, no log line per stray packet
  else answer = std::visit(
      [&](const auto& m) -> std::optional<Send> {
        using T = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<T, Hello>) return on_hello(from, m, src, now);
        else if constexpr (std::is_same_v<T, Register>) return on_register(from, m, src, now);
        else if constexpr (std::is_same_v<T, Lookup>) return on_lookup(from, m, src, now);
        else if constexpr (std::is_same_v<T, Forward>) return on_forward(from, m, datagram, src, now);
        // What only a relay sends is never answered, so two relays cannot be set talking.
        else return std::nullopt;
      },
      *p.message);
  // Nothing goes back to a sender larger than what it sent: a forged source gains no amplifier.
  if (answer && answer->to == from && answer->bytes.size() > datagram.size()) return std::nullopt;
  return answer;
}

// The span stays valid until out_ is written again, by the next reply or forward.
std::optional<Send> Relay::reply(const Address& to, const Message& m) {
  const std::size_t n = write(m, out_);
  return Send{to, std::span<const std::uint8_t>(out_.data(), n)};
}

// Limits log lines, not answers. With refusal_lines_per_s at 5, twelve refusals within a second
// give five lines and later one saying 7 more. That count comes with the first refusal after the
// second is over or from sweep(), whichever is earlier.
void Relay::note_refusal(const Address& from, const std::string& what, Clock::time_point now) {
  if (now - log_second_ >= 1s) {
    if (log_dropped_) log_(std::to_string(log_dropped_) + " more refusals not logged");
    log_second_ = now;
    log_lines_ = 0;
    log_dropped_ = 0;
  }
  if (log_lines_ >= limits_.refusal_lines_per_s) {
    ++log_dropped_;
    return;
  }
  ++log_lines_;
  log_("refused " + what + " from " + to_text(from));
}

std::optional<Send> Relay::refuse(const Address& from, const Refused& refusal, Clock::time_point now,
                                  const std::string& what) {
  note_refusal(from, what + ": " + reason_text(refusal.reason), now);
  return reply(from, refusal);
}

std::optional<Send> Relay::on_hello(const Address& from, const Hello& m, Source& src, Clock::time_point now) {
  // Hellos and registrations share this bucket, so one complete registration costs two of its
  // tokens.
  if (!src.registers.take(limits_.registers, now, 1)) {
    note_refusal(from, "hello: over its rate", now);
    return std::nullopt;
  }
  // Strictly rising, so every challenge is newer than any made before it.
  last_issued_ = std::max(micros(now), last_issued_ + 1);
  return reply(from, ChallengeMsg{make_challenge(last_issued_, m.id, from), from, m.nonce});
}

// Checks run from cheap to costly: rate, keyed hash, two signatures, then conflicts with existing
// entries and room. The entry is filled in at the end, in one place for new, moved and renewed
// registrations.
std::optional<Send> Relay::on_register(const Address& from, const Register& m, Source& src,
                                       Clock::time_point now) {
  const std::string what = "registration of " + short_text(m.id);
  // Refusals echo the challenge, so the endpoint knows which registration of its own they answer.
  const auto refuse_it = [&](Reason reason) {
    return refuse(from, Refused{Type::register_, reason, m.challenge}, now, what);
  };
  if (!src.registers.take(limits_.registers, now, 1)) {
    note_refusal(from, what + ": over its rate", now);
    return std::nullopt;
  }
  // This time is the sender's claim until the hash below matches.
  const std::uint64_t t = get64(m.challenge.data());
  const Challenge expect = make_challenge(t, m.id, from);
  const auto life = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(limits_.challenge_life).count());
  // memeql_sec takes the same time wherever the bytes differ, so timing does not tell how much of
  // a guess was right. Testing t against last_issued_ before adding life also keeps the sum from
  // wrapping. With a life of 10 s, a challenge made at 5,000,000 is good up to and including
  // 15,000,000.
  if (!memeql_sec(expect.data(), m.challenge.data(), expect.size()) || t > last_issued_ || t + life < micros(now))
    return refuse_it(Reason::stale);
  std::array<std::uint8_t, kSignedMax> buf;
  const std::span<const std::uint8_t> signed_bytes(buf.data(), signed_part(m, buf));
  // Both keys have to sign the same bytes: one shows the right to the id, the other which running
  // instance is asking.
  if (!verify(m.id, signed_bytes, m.id_signature) || !verify(m.instance, signed_bytes, m.instance_signature))
    return refuse_it(Reason::signature);

  auto it = by_id_.find(m.id);
  const Ip ip = ip_of(from);
  std::string line;
  if (it != by_id_.end()) {
    Endpoint& e = it->second;
    // Another instance gets the id only once the holder has been silent too long, whether or not
    // sweep() has run since.
    if (e.instance != m.instance && alive(e, now)) return refuse_it(Reason::held);
    // For the same instance the time has to rise, so each challenge registers once and an older
    // registration arriving late cannot undo a move.
    if (e.instance == m.instance && t <= e.last_challenge)
      return refuse_it(Reason::replayed);
    // The text is built before forget(), which destroys the entry e refers to.
    if (e.instance != m.instance) line = "registered " + short_text(m.id) + " at " + to_text(from) + " (new instance)";
    else if (e.address != from) line = "moved " + short_text(m.id) + " from " + to_text(e.address) + " to " + to_text(from);
    // At an unchanged address the entry is updated in place, and neither the address map nor the
    // count changes.
    if (e.address != from) {
      // The id leaves its old address; the count of that address's IP goes with it.
      forget(it);
      // The iterator is no longer valid after forget(); setting it to the end sends a move through
      // the same insertion as a new id.
      it = by_id_.end();
    }
  } else {
    line = "registered " + short_text(m.id) + " at " + to_text(from);
  }
  if (it == by_id_.end()) {
    // One id per address: another id still there has moved on or restarted with a new key.
    if (auto other = by_address_.find(from); other != by_address_.end() && other->second != m.id) {
      // Logged first, since forget() erases the map entry that other points to.
      log_("forgot " + short_text(other->second) + ": " + to_text(from) + " now belongs to " + short_text(m.id));
      forget(by_id_.find(other->second));
    }
    // Checked after the id left its old address, so a move within one IP always fits.
    const auto n = per_ip_.find(ip);
    // Looked up with find so that a refused IP leaves no zero count behind. An id renewing at its
    // old address does not get here and is never refused for lack of room.
    if (by_id_.size() >= limits_.max_endpoints || (n != per_ip_.end() && n->second >= limits_.max_per_ip))
      return refuse_it(Reason::full);
    it = by_id_.emplace(m.id, Endpoint{}).first;
    it->second.address = from;
    by_address_[from] = m.id;
    // The counterpart of the decrement in forget(): one count for each entry in by_id_.
    ++per_ip_[ip];
  }
  Endpoint& e = it->second;
  e.instance = m.instance;
  e.locals = m.locals;
  e.last_challenge = t;
  e.heard = now;
  // A plain renewal leaves the line empty and is not logged.
  if (!line.empty()) log_(line);
  return reply(from, Registered{from, limits_.refresh_s, m.challenge});
}

// The asker need not be registered. An id that has gone silent but is not yet swept is answered as
// not held, with no addresses.
std::optional<Send> Relay::on_lookup(const Address& from, const Lookup& m, Source& src, Clock::time_point now) {
  if (!src.lookups.take(limits_.lookups, now, 1)) {
    note_refusal(from, "lookup: over its rate", now);
    return std::nullopt;
  }
  Found f{m.id, false, {}, {}, m.nonce};
  if (auto it = by_id_.find(m.id); it != by_id_.end() && alive(it->second, now)) {
    f.held = true;
    f.outside = it->second.address;
    f.locals = it->second.locals;
  }
  return reply(from, f);
}

std::optional<Send> Relay::on_forward(const Address& from, const Forward& m, std::span<const std::uint8_t> datagram,
                                      Source& src, Clock::time_point now) {
  // Refusals echo the forward's last bytes, so the sender knows them for answers to its own.
  const auto refuse_it = [&](Reason reason) {
    return refuse(from, Refused{Type::forward, reason, {}, tail_of(datagram)}, now, "forward");
  };
  // The sender is known by its source address alone; forwards carry no signature. An endpoint
  // whose address changed is refused here until it registers again.
  auto sender = by_address_.find(from);
  if (sender == by_address_.end()) return refuse_it(Reason::not_registered);
  auto self = by_id_.find(sender->second);
  if (self == by_id_.end() || !alive(self->second, now)) return refuse_it(Reason::not_registered);
  // Charged by the whole datagram, so 1,200 bytes of payload cost 1,234 tokens. Senders that are
  // not registered were turned away above and spend none.
  if (!src.forward_bytes.take(limits_.forward_bytes, now, static_cast<double>(datagram.size()))) {
    note_refusal(from, "forward: over its rate", now);
    return std::nullopt;
  }
  // Sending keeps a registration alive, even when the target turns out to be unknown. Being sent
  // to does not.
  self->second.heard = now;
  auto target = by_id_.find(m.to);
  if (target == by_id_.end() || !alive(target->second, now))
    return refuse_it(Reason::unknown_target);
  // Same size as the forward: only the id changes, from the target's to the sender's.
  out_[0] = kVersion;
  out_[1] = static_cast<std::uint8_t>(Type::deliver);
  // The id comes from the sender's own registration, so the receiver need not rely on anything the
  // sender wrote.
  std::memcpy(out_.data() + 2, self->first.data(), 32);
  std::memcpy(out_.data() + 34, m.payload.data(), m.payload.size());
  return Send{target->second.address, std::span<const std::uint8_t>(out_.data(), 34 + m.payload.size())};
}

// Entries leave by_id_ here and nowhere else in this code, which keeps the three maps in step. The
// iterator passed in must not be used afterwards.
void Relay::forget(std::map<Id, Endpoint>::iterator it) {
  if (it == by_id_.end()) return;
  const Address& a = it->second.address;
  // Erases the address only while it still points to this id, so that a later owner of the address
  // would keep it.
  if (auto b = by_address_.find(a); b != by_address_.end() && b->second == it->first) by_address_.erase(b);
  if (auto n = per_ip_.find(ip_of(a)); n != per_ip_.end() && --n->second == 0) per_ip_.erase(n);
  // Last, because a refers to the address inside this entry.
  by_id_.erase(it);
}

void Relay::sweep(Clock::time_point now) {
  for (auto it = by_id_.begin(); it != by_id_.end();) {
    // Taken before forget(), which invalidates the current iterator but no others in a std::map.
    auto next = std::next(it);
    if (!alive(it->second, now)) {
      log_("forgot " + short_text(it->first) + " at " + to_text(it->second.address) + ": silent");
      forget(it);
    }
    it = next;
  }
  // A source idle this long has every bucket full again: it is as good as new.
  while (!sources_.empty() && now - sources_.back().heard > 30s) {
    source_of_.erase(sources_.back().ip);
    sources_.pop_back();
  }
  // Reports the leftover count when no further refusal comes along to do it. Setting it to zero
  // keeps note_refusal() from reporting it twice.
  if (log_dropped_ && now - log_second_ >= 1s) {
    log_(std::to_string(log_dropped_) + " more refusals not logged");
    log_dropped_ = 0;
  }
}

}  // namespace skarvel::relay
