/*
 * Turns relay messages into datagrams and back, and builds the bytes that a registration signs.
 * parse() checks size, version and type, then body() reads the fields through one Reader, which
 * remembers a failed read or a field out of range. A message comes out only if nothing failed and
 * no byte is left over. write() lays out the same fields through a Writer, so both field orders
 * must change together. Parsed payloads are views into the input and must not outlive it.
 */
#include "relay/wire.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace skarvel::relay {
namespace {

// Leads the signed bytes, so a signature over data without this prefix does not fit a
// registration. Changing the text invalidates signatures made over the old one.
constexpr std::string_view kContext = "skarvel-relay-register-v1";

// Reads fields in order; any read past the end marks the whole parse failed.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> b) : b_(b) {}
  bool ok() const { return ok_; }
  bool done() const { return ok_ && at_ == b_.size(); }
  std::size_t left() const { return ok_ ? b_.size() - at_ : 0; }
  std::uint8_t byte() {
    if (!need(1)) return 0;
    return b_[at_++];
  }
  std::uint16_t u16() {
    if (!need(2)) return 0;
    std::uint16_t v = static_cast<std::uint16_t>(b_[at_] << 8 | b_[at_ + 1]);
    at_ += 2;
    return v;
  }
  template <std::size_t N>
  void bytes(std::array<std::uint8_t, N>& out) {
    if (!need(N)) return;
    std::memcpy(out.data(), b_.data() + at_, N);
    at_ += N;
  }
  // Gives a view, not a copy, and consumes the remainder, so done() then holds unless something
  // failed. at_ never passes the size, even after a failure, which keeps subspan() in range.
  std::span<const std::uint8_t> rest() {
    auto r = b_.subspan(at_);
    at_ = b_.size();
    return r;
  }
  // Padding must be zero, so that padded requests carry nothing hidden.
  void zeros() {
    for (; at_ < b_.size(); ++at_)
      if (b_[at_] != 0) ok_ = false;
  }
  void fail() { ok_ = false; }

 private:
  // Failure sticks: once ok_ is false, later fixed-size reads return zero or leave their output
  // alone, so callers need not check after each field. The subtraction cannot wrap, because at_
  // advances only after this check or to the very end.
  bool need(std::size_t n) {
    if (!ok_ || b_.size() - at_ < n) {
      ok_ = false;
      return false;
    }
    return true;
  }
  std::span<const std::uint8_t> b_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

// Appends at a running offset without checking the room left, so the caller must supply a buffer
// that holds the whole result.
class Writer {
 public:
  explicit Writer(std::span<std::uint8_t> b) : b_(b) {}
  void byte(std::uint8_t v) { b_[at_++] = v; }
  void u16(std::uint16_t v) {
    byte(static_cast<std::uint8_t>(v >> 8));
    byte(static_cast<std::uint8_t>(v));
  }
  void bytes(std::span<const std::uint8_t> v) {
    std::memcpy(b_.data() + at_, v.data(), v.size());
    at_ += v.size();
  }
  void pad_to(std::size_t n) {
    while (at_ < n) byte(0);
  }
  std::size_t size() const { return at_; }

 private:
  std::span<std::uint8_t> b_;
  std::size_t at_ = 0;
};

bool valid(const Address& a) {
  if (a.port == 0) return false;
  if (a.family == 6) return true;
  if (a.family != 4) return false;
  return std::all_of(a.ip.begin() + 4, a.ip.end(), [](std::uint8_t b) { return b == 0; });
}

Address read_address(Reader& r) {
  Address a;
  a.family = r.byte();
  r.bytes(a.ip);
  a.port = r.u16();
  if (r.ok() && !valid(a)) r.fail();
  return a;
}

void write_address(Writer& w, const Address& a) {
  w.byte(a.family);
  w.bytes(a.ip);
  w.u16(a.port);
}

Locals read_locals(Reader& r) {
  Locals l;
  l.count = r.byte();
  // Must come before the loop: list has four slots, and a count of 5 would index past them.
  if (l.count > kMaxLocals) {
    r.fail();
    return l;
  }
  for (std::size_t i = 0; i < l.count; ++i) l.list[i] = read_address(r);
  return l;
}

void write_locals(Writer& w, const Locals& l) {
  // Clamping once keeps the count byte equal to the number of addresses that follow: a count of 7
  // writes a 4 and four addresses.
  const std::uint8_t n = std::min<std::uint8_t>(l.count, kMaxLocals);
  w.byte(n);
  for (std::size_t i = 0; i < n; ++i) write_address(w, l.list[i]);
}

// With refuses_forward() and Reason::version, which body() handles first, this accounts for all
// eight reasons. A new reason that is in none of them is refused on parsing.
bool refuses_register(Reason r) {
  return r == Reason::signature || r == Reason::stale || r == Reason::replayed || r == Reason::held ||
         r == Reason::full;
}

bool refuses_forward(Reason r) { return r == Reason::not_registered || r == Reason::unknown_target; }

// Returns a message even when a read failed, with some fields unset or zero, so the result counts
// only once parse() has checked done().
std::optional<Message> body(Type type, Reader& r) {
  switch (type) {
    case Type::hello: {
      Hello m;
      r.bytes(m.id);
      r.bytes(m.nonce);
      r.zeros();
      return m;
    }
    case Type::challenge: {
      ChallengeMsg m;
      r.bytes(m.challenge);
      m.seen = read_address(r);
      r.bytes(m.nonce);
      return m;
    }
    case Type::register_: {
      Register m;
      r.bytes(m.id);
      r.bytes(m.instance);
      r.bytes(m.challenge);
      m.locals = read_locals(r);
      r.bytes(m.id_signature);
      r.bytes(m.instance_signature);
      return m;
    }
    case Type::registered: {
      Registered m;
      m.seen = read_address(r);
      m.refresh_s = r.u16();
      r.bytes(m.challenge);
      return m;
    }
    case Type::lookup: {
      Lookup m;
      r.bytes(m.id);
      r.bytes(m.nonce);
      r.zeros();
      return m;
    }
    case Type::found: {
      Found m;
      r.bytes(m.id);
      r.bytes(m.nonce);
      const std::uint8_t held = r.byte();
      // Only 0 and 1 are accepted, so the flag has one encoding; the address and locals are on the
      // wire only after a 1.
      if (held > 1) r.fail();
      m.held = held == 1;
      if (m.held) {
        m.outside = read_address(r);
        m.locals = read_locals(r);
      }
      return m;
    }
    case Type::forward: {
      Forward m;
      r.bytes(m.to);
      m.payload = r.rest();
      if (m.payload.empty() || m.payload.size() > kMaxPayload) r.fail();
      return m;
    }
    case Type::deliver: {
      Deliver m;
      r.bytes(m.from);
      m.payload = r.rest();
      if (m.payload.empty() || m.payload.size() > kMaxPayload) r.fail();
      return m;
    }
    case Type::refused: {
      Refused m;
      m.about = static_cast<Type>(r.byte());
      const std::uint8_t reason = r.byte();
      if (reason < 1 || reason > static_cast<std::uint8_t>(Reason::full)) r.fail();
      m.reason = static_cast<Reason>(reason);
      if (!r.ok()) return m;
      // Each refusal the relay makes has one form, echo included.
      if (m.reason == Reason::version) return m;
      if (m.about == Type::register_ && refuses_register(m.reason)) r.bytes(m.challenge);
      else if (m.about == Type::forward && refuses_forward(m.reason)) r.bytes(m.tail);
      else r.fail();
      return m;
    }
  }
  return std::nullopt;
}

// Padded requests have one size, so every datagram has one form.
std::size_t fixed_size(Type type) {
  switch (type) {
    case Type::hello: return kHelloSize;
    case Type::lookup: return kLookupSize;
    // Zero means no fixed size: parse() then leaves the length to body() and done().
    default: return 0;
  }
}

}  // namespace

bool Locals::operator==(const Locals& o) const {
  if (count != o.count) return false;
  // Slots past count are ignored, so leftover addresses there do not make two lists differ.
  for (std::size_t i = 0; i < count && i < kMaxLocals; ++i)
    if (list[i] != o.list[i]) return false;
  return true;
}

Parsed parse(std::span<const std::uint8_t> bytes) {
  Parsed p;
  // The 0x40 test comes before the version test, so a QUIC packet counts as noise and not as
  // another version of this protocol.
  if (bytes.size() < 2 || bytes.size() > kMaxDatagram || bytes[0] >= 0x40) return p;
  if (bytes[0] != kVersion) {
    p.other_version = true;
    return p;
  }
  const std::uint8_t t = bytes[1];
  if (t < 1 || t > static_cast<std::uint8_t>(Type::refused)) return p;
  const Type type = static_cast<Type>(t);
  // zeros() accepts any amount of zero padding, so a Hello of 65 bytes has to be turned away here.
  if (const std::size_t n = fixed_size(type); n && bytes.size() != n) return p;
  Reader r(bytes.subspan(2));
  auto m = body(type, r);
  if (m && r.done()) p.message = std::move(m);
  return p;
}

std::size_t write(const Message& message, std::span<std::uint8_t> out) {
  Writer w(out);
  w.byte(kVersion);
  std::visit(
      [&](const auto& m) {
        using T = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<T, Hello>) {
          w.byte(static_cast<std::uint8_t>(Type::hello));
          w.bytes(m.id);
          w.bytes(m.nonce);
          w.pad_to(kHelloSize);
        } else if constexpr (std::is_same_v<T, ChallengeMsg>) {
          w.byte(static_cast<std::uint8_t>(Type::challenge));
          w.bytes(m.challenge);
          write_address(w, m.seen);
          w.bytes(m.nonce);
        } else if constexpr (std::is_same_v<T, Register>) {
          w.byte(static_cast<std::uint8_t>(Type::register_));
          w.bytes(m.id);
          w.bytes(m.instance);
          w.bytes(m.challenge);
          write_locals(w, m.locals);
          w.bytes(m.id_signature);
          w.bytes(m.instance_signature);
        } else if constexpr (std::is_same_v<T, Registered>) {
          w.byte(static_cast<std::uint8_t>(Type::registered));
          write_address(w, m.seen);
          w.u16(m.refresh_s);
          w.bytes(m.challenge);
        } else if constexpr (std::is_same_v<T, Lookup>) {
          w.byte(static_cast<std::uint8_t>(Type::lookup));
          w.bytes(m.id);
          w.bytes(m.nonce);
          w.pad_to(kLookupSize);
        } else if constexpr (std::is_same_v<T, Found>) {
          w.byte(static_cast<std::uint8_t>(Type::found));
          w.bytes(m.id);
          w.bytes(m.nonce);
          w.byte(m.held ? 1 : 0);
          if (m.held) {
            write_address(w, m.outside);
            write_locals(w, m.locals);
          }
        } else if constexpr (std::is_same_v<T, Forward>) {
          w.byte(static_cast<std::uint8_t>(Type::forward));
          w.bytes(m.to);
          // 2 + 32 bytes and at most 1500 of payload make exactly kMaxDatagram; a longer payload
          // is cut to fit.
          w.bytes(m.payload.first(std::min(m.payload.size(), kMaxPayload)));
        } else if constexpr (std::is_same_v<T, Deliver>) {
          w.byte(static_cast<std::uint8_t>(Type::deliver));
          w.bytes(m.from);
          w.bytes(m.payload.first(std::min(m.payload.size(), kMaxPayload)));
        } else {
          w.byte(static_cast<std::uint8_t>(Type::refused));
          w.byte(static_cast<std::uint8_t>(m.about));
          w.byte(static_cast<std::uint8_t>(m.reason));
          // Leaves only the lambda, so write() still returns the size.
          if (m.reason == Reason::version) return;
          if (m.about == Type::register_) w.bytes(m.challenge);
          else if (m.about == Type::forward) w.bytes(m.tail);
        }
      },
      message);
  return w.size();
}

// Any change of order or content here changes what the signatures cover. The count ahead of the
// addresses fixes how many follow. The longest result is 25 + 24 + 32 + 32 + 1 + 76 = 190 bytes,
// within kSignedMax.
std::size_t signed_part(const Register& r, std::span<std::uint8_t, kSignedMax> out) {
  Writer w(out);
  w.bytes({reinterpret_cast<const std::uint8_t*>(kContext.data()), kContext.size()});
  w.bytes(r.challenge);
  w.bytes(r.id);
  w.bytes(r.instance);
  write_locals(w, r.locals);
  return w.size();
}

// Aligns to the right: the input 1, 2, 3 lands in slots 13 to 15, and the zeros from the
// initialiser stay in front.
Tail tail_of(std::span<const std::uint8_t> forward) {
  Tail t{};
  const std::size_t n = std::min(forward.size(), t.size());
  std::copy(forward.end() - static_cast<std::ptrdiff_t>(n), forward.end(), t.end() - static_cast<std::ptrdiff_t>(n));
  return t;
}

bool is_v4(const Address& a) { return a.family == 4; }

std::string to_text(const Address& a) {
  char buf[64];
  if (a.family == 4) {
    std::snprintf(buf, sizeof buf, "%u.%u.%u.%u:%u", a.ip[0], a.ip[1], a.ip[2], a.ip[3], a.port);
    return buf;
  }
  std::string s = "[";
  // Prints eight hex groups without leading zeros and without shortening runs of zero: fd first,
  // 07 last and port 6000 give [fd00:0:0:0:0:0:0:7]:6000. Any family other than 4 takes this path.
  for (int i = 0; i < 16; i += 2) {
    std::snprintf(buf, sizeof buf, "%s%x", i ? ":" : "", a.ip[i] << 8 | a.ip[i + 1]);
    s += buf;
  }
  std::snprintf(buf, sizeof buf, "]:%u", a.port);
  return s + buf;
}

}  // namespace skarvel::relay
