// The QUIC transport between endpoints of one process on loopback.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <random>
#include <thread>

#include "net/quic_transport.h"
#include "net/tls_identity.h"

namespace skarvel::net {
namespace {

using namespace std::chrono_literals;
using room::Connection;
using room::Endpoint;
using room::EndpointId;
using room::SecretSeed;

// Default protocol identifier for bind and the one link dials, so two endpoints made with defaults
// can finish a handshake. A test that wants a mismatch passes its own list.
constexpr const char* kAlpn = "skarvel/1";

// Fills the whole secret with n, so the same number gives the same key pair. A test can therefore
// work out an endpoint's id without binding it, as ed25519_public_key(seed(1)), and needs
// different numbers for different peers.
SecretSeed seed(std::uint8_t n) {
  SecretSeed s{};
  s.fill(n);
  return s;
}

// Test bodies stay on the gtest thread and block on futures while three other threads run io_ and
// with it the coroutines. Anything a coroutine shares with the test body therefore crosses
// threads.
class QuicTest : public ::testing::Test {
 protected:
  // The work guard exists before the threads start; without it io_.run() would return at once for
  // lack of work. The threads start in the constructor body, when the other members are already
  // built.
  QuicTest() : work_(io_.get_executor()), transport_(loopback()) {
    for (int i = 0; i < 3; ++i) threads_.emplace_back([this] { io_.run(); });
  }
  // The threads must be joined before the members go, since they run handlers that use them.
  // stop() abandons handlers still queued, so tests close their endpoints themselves before this
  // point.
  ~QuicTest() override {
    work_.reset();
    io_.stop();
    for (auto& t : threads_) t.join();
  }

  // Port 0 lets the system pick a free port, so endpoints never compete for a fixed one;
  // local_address gives the real port after the bind. The options come back by value, so a test
  // can alter its own copy.
  static QuicOptions loopback() {
    QuicOptions o;
    o.accept_address = {asio::ip::make_address("127.0.0.1"), 0};
    o.dial_address = {asio::ip::make_address("127.0.0.1"), 0};
    return o;
  }

  template <typename T>
  std::future<T> start(asio::awaitable<T> work) {
    // The future carries the coroutine's result, or the exception it threw, which get() raises
    // again in the test body.
    return asio::co_spawn(io_, std::move(work), asio::use_future);
  }
  // Blocks the test thread until the work ends. The 20 s limit turns a hang into an exception that
  // fails the test; it does not cancel the coroutine, which goes on running on the io threads.
  template <typename T>
  T run(asio::awaitable<T> work) {
    auto f = start(std::move(work));
    if (f.wait_for(20s) != std::future_status::ready) throw std::runtime_error("timed out");
    return f.get();
  }
  // Waits for work begun earlier with start. get() empties the future, so each one can be waited
  // for once.
  template <typename T>
  static T wait(std::future<T>& f) {
    if (f.wait_for(20s) != std::future_status::ready) throw std::runtime_error("timed out");
    return f.get();
  }

  // Binds an endpoint whose identity follows from key. A null transport means the fixture's own; a
  // test with special options passes its own transport.
  std::shared_ptr<Endpoint> bind(std::uint8_t key, bool accepts, std::vector<std::string> alpns = {kAlpn},
                                 QuicTransport* transport = nullptr) {
    if (!transport) transport = &transport_;
    room::EndpointOptions o;
    o.secret = seed(key);
    o.alpns = std::move(alpns);
    o.accepts = accepts;
    auto r = run(transport->bind(io_.get_executor(), o));
    if (!r.ok()) throw std::runtime_error(r.error);
    auto e = *r.value;
    // Dialling is by id, so an accepting endpoint's address goes into the address map of the
    // transport it was bound on. A guest bound on another transport does not see this entry and
    // needs its own. Later calls to set can point the id elsewhere.
    if (accepts) transport->addresses().set(e->id(), *local_address(*e));
    return e;
  }

  // Accepting has two steps: accept() yields an incoming attempt, or nothing once the endpoint is
  // closed, and complete() sees its handshake through. The endpoint is taken by value so that the
  // coroutine keeps it alive while suspended.
  static asio::awaitable<room::Result<std::shared_ptr<Connection>>> accept_one(std::shared_ptr<Endpoint> host) {
    auto incoming = co_await host->accept();
    if (!incoming) co_return room::Result<std::shared_ptr<Connection>>::failure("endpoint closed");
    co_return co_await incoming->complete();
  }

  struct Link {
    std::shared_ptr<Connection> host_side, guest_side;
  };
  // A host, a guest, and the connection between them.
  Link link(std::shared_ptr<Endpoint> host, std::shared_ptr<Endpoint> guest) {
    // The accept has to be under way first, because run blocks this thread until the dial is over
    // and the host must take part in the handshake meanwhile.
    auto accepted = start(accept_one(host));
    auto dialled = run(guest->connect(host->id(), kAlpn, 5s));
    if (!dialled.ok()) throw std::runtime_error(dialled.error);
    auto a = wait(accepted);
    if (!a.ok()) throw std::runtime_error(a.error);
    return {*a.value, *dialled.value};
  }

  // One call sends one stream, which pairs with one call of receive on the other side.
  static asio::awaitable<room::Status> send(std::shared_ptr<Connection> c, std::vector<std::uint8_t> bytes) {
    auto s = co_await c->open_uni();
    if (!s.ok()) co_return room::Status::failure(s.error);
    // Two writes, so a stream of several chunks is covered.
    const auto half = bytes.size() / 2;
    // The tail takes the odd byte: 5 bytes go as 2 and 3. With 0 bytes both writes are empty and
    // finish alone marks the end.
    std::vector<std::uint8_t> head(bytes.begin(), bytes.begin() + half), tail(bytes.begin() + half, bytes.end());
    if (auto st = co_await (*s.value)->write(std::move(head)); !st.ok()) co_return st;
    if (auto st = co_await (*s.value)->write(std::move(tail)); !st.ok()) co_return st;
    co_return co_await (*s.value)->finish();
  }

  // The default limit of 65536 is what the size cases in the read limit test are built around.
  static asio::awaitable<room::Result<std::vector<std::uint8_t>>> receive(std::shared_ptr<Connection> c,
                                                                          std::size_t limit = 65536) {
    auto s = co_await c->accept_uni();
    if (!s.ok()) co_return room::Result<std::vector<std::uint8_t>>::failure(s.error);
    co_return co_await (*s.value)->read_to_end(limit);
  }

  // i * 7 alone would repeat every 256 bytes, so i / 251 is added to show up misplaced chunks:
  // byte 0 is 0, while byte 256 is 1792 + 1, which wraps to 1. The values depend on the index
  // alone, so a receiver can rebuild the expected content from the length.
  static std::vector<std::uint8_t> bytes(std::size_t n) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    return v;
  }

  // io_ comes first because work_ is built from its executor. Members are destroyed in reverse, so
  // io_ also outlives the others.
  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  std::vector<std::thread> threads_;
  QuicTransport transport_;
};

TEST_F(QuicTest, HandshakeProvesBothKeysAndGivesAPath) {
  auto host = bind(1, true);
  auto guest = bind(2, false);
  EXPECT_EQ(host->id(), ed25519_public_key(seed(1)));
  auto l = link(host, guest);
  EXPECT_EQ(l.guest_side->remote_id(), host->id());
  EXPECT_EQ(l.host_side->remote_id(), guest->id());
  auto path = l.guest_side->path();
  ASSERT_TRUE(path);
  EXPECT_TRUE(path->direct);
  EXPECT_GT(path->rtt.count(), 0);
  // A loopback round trip is normally far shorter than this; the wide bound leaves room for a busy
  // machine.
  EXPECT_LT(path->rtt, 100ms);
  EXPECT_FALSE(l.guest_side->close_error());
  // Closing needs the io threads, so it is done here and not left to the fixture's destructor,
  // which stops them.
  run(guest->close());
  run(host->close());
}

TEST_F(QuicTest, AClientProvesItsAddressWhenTheHostAsks) {
  QuicOptions always = loopback();
  always.retry_above = 0;  // every client must answer a Retry first
  QuicTransport transport(always);
  // Host and guests share this transport, so the address that bind records for the host is there
  // when a guest dials.
  auto host = bind(1, true, {kAlpn}, &transport);
  // The second guest meets a host that has already served and lost one, and has to prove its own
  // address afresh.
  for (std::uint8_t key : {2, 3}) {
    auto guest = bind(key, false, {kAlpn}, &transport);
    auto l = link(host, guest);
    EXPECT_EQ(l.host_side->remote_id(), guest->id());
    auto got = start(receive(l.host_side));
    EXPECT_TRUE(run(send(l.guest_side, bytes(5000))).ok());
    auto r = wait(got);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(*r.value, bytes(5000));
    run(guest->close());
  }
  run(host->close());
}

TEST_F(QuicTest, OneAddressHoldsAtMostEightConnections) {
  auto host = bind(1, true);
  std::vector<std::shared_ptr<Endpoint>> guests;
  std::vector<Link> links;
  for (std::uint8_t key = 10; key < 18; ++key) {
    guests.push_back(bind(key, false));
    links.push_back(link(host, guests.back()));
  }
  auto extra = bind(30, false);
  EXPECT_FALSE(run(extra->connect(host->id(), kAlpn, 500ms)).ok());
  run(extra->close());
  for (auto& g : guests) run(g->close());
  run(host->close());
}

TEST_F(QuicTest, StreamsCarryBytesBothWaysUpToTheReadLimit) {
  auto host = bind(1, true);
  auto guest = bind(2, false);
  auto l = link(host, guest);
  struct Case {
    std::size_t size;
    bool guest_sends;
    bool arrives;
  };
  // 65536 is exactly the read limit and must arrive; 65537 is one byte over and must not. Size 0
  // checks that an empty stream is a success and not an error.
  for (const Case c : {Case{0, true, true}, Case{5, false, true}, Case{65536, true, true},
                       Case{65536, false, true}, Case{65537, true, false}, Case{300000, false, false}}) {
    auto from = c.guest_sends ? l.guest_side : l.host_side;
    auto to = c.guest_sends ? l.host_side : l.guest_side;
    // Reading starts before sending, so that data is being taken while run(send) blocks this
    // thread.
    auto got = start(receive(to));
    // For a refused stream the sender may finish before the refusal reaches it or fail because of
    // it, so its result counts only where the data should arrive.
    EXPECT_TRUE(run(send(from, bytes(c.size))).ok() || !c.arrives) << c.size;
    auto r = wait(got);
    EXPECT_EQ(r.ok(), c.arrives) << c.size << " " << r.error;
    if (c.arrives && r.ok()) {
      EXPECT_EQ(*r.value, bytes(c.size)) << c.size;
    }
  }
  // An over-long stream is refused alone: the connection carries on.
  auto got = start(receive(l.host_side));
  EXPECT_TRUE(run(send(l.guest_side, bytes(10))).ok());
  EXPECT_TRUE(wait(got).ok());
  EXPECT_FALSE(l.host_side->close_error());
  run(guest->close());
  run(host->close());
}

TEST_F(QuicTest, ManyStreamsInFlightAllArrive) {
  auto host = bind(1, true);
  auto guest = bind(2, false);
  auto l = link(host, guest);
  constexpr int kStreams = 400;  // more than the peer's stream credit at once
  // The lambda captures nothing and takes the connection as a parameter. Parameters are copied
  // into the coroutine's frame, whereas captures would die with the temporary lambda while the
  // coroutine still runs. The other lambdas passed to start follow the same rule.
  auto sent = start([](std::shared_ptr<Connection> c) -> asio::awaitable<int> {
    int ok = 0;
    for (int i = 0; i < kStreams; ++i) ok += (co_await send(c, bytes(3700))).ok();
    co_return ok;
  }(l.guest_side));
  // Sender and receiver must run side by side: the sender needs fresh stream credit to get through
  // all 400, and that depends on the receiver taking streams. Waiting for the sender before
  // starting this would stall.
  auto received = start([](std::shared_ptr<Connection> c) -> asio::awaitable<int> {
    int ok = 0;
    for (int i = 0; i < kStreams; ++i) {
      auto r = co_await receive(c);
      ok += r.ok() && *r.value == bytes(3700);
    }
    co_return ok;
  }(l.host_side));
  EXPECT_EQ(wait(sent), kStreams);
  EXPECT_EQ(wait(received), kStreams);
  run(guest->close());
  run(host->close());
}

// Forwards datagrams between one guest and a host, losing one in `every`.
class LossyProxy {
 public:
  // The receive loop, cut and the closing of the socket all run on the socket's strand, so every_
  // and socket_ need no lock. The loop is spawned in the body, once the members it uses are built.
  LossyProxy(asio::io_context& io, asio::ip::udp::endpoint host, unsigned every)
      : socket_(asio::make_strand(io), {asio::ip::make_address("127.0.0.1"), 0}), host_(host), every_(every) {
    asio::co_spawn(socket_.get_executor(), run(), asio::detached);
  }
  // From now on nothing gets through, as when a peer's machine dies.
  void cut() {
    // Any number modulo 1 is 0, so the loop's drop test now holds for every datagram, in both
    // directions.
    asio::post(socket_.get_executor(), [this] { every_ = 1; });
  }
  // Closing the socket makes the pending receive fail, which ends the loop and sets done_. Waiting
  // for that keeps the loop from touching a destroyed proxy. It needs running io threads, so a
  // proxy must be gone before the fixture is torn down.
  ~LossyProxy() {
    asio::post(socket_.get_executor(), [this] { socket_.close(); });
    done_.get_future().wait();
  }
  asio::ip::udp::endpoint address() const { return socket_.local_endpoint(); }

 private:
  asio::awaitable<void> run() {
    std::vector<std::uint8_t> buf(65536);
    asio::ip::udp::endpoint from, guest;
    for (;;) {
      auto [ec, n] = co_await socket_.async_receive_from(asio::buffer(buf), from,
                                                         asio::experimental::as_tuple(asio::use_awaitable));
      if (ec) break;
      // Whoever is not the host is taken to be the guest, and the latest such sender wins, so a
      // proxy serves one guest at a time.
      if (from != host_) guest = from;
      // With every_ at 8, about one datagram in eight is dropped. The fixed seed repeats the
      // sequence of draws between runs, though timing decides which datagram meets which draw.
      if (rng_() % every_ == 0) continue;
      asio::error_code ignored;
      // Both directions leave from the same socket, so the guest sees replies from the address it
      // dialled and the host sees the proxy as its peer. A failed send is ignored and amounts to
      // one more lost datagram.
      socket_.send_to(asio::buffer(buf.data(), n), from == host_ ? guest : host_, 0, ignored);
    }
    done_.set_value();
  }
  asio::ip::udp::socket socket_;
  asio::ip::udp::endpoint host_;
  unsigned every_;
  std::minstd_rand rng_{7};
  std::promise<void> done_;
};

TEST_F(QuicTest, LostDatagramsAreMadeGood) {
  auto host = bind(1, true);
  LossyProxy proxy(io_, *local_address(*host), 8);
  // Replaces the direct address that bind recorded, and must come before link, or the guest would
  // dial the host past the proxy.
  transport_.addresses().set(host->id(), proxy.address());
  auto guest = bind(2, false);
  auto l = link(host, guest);
  constexpr int kStreams = 40;
  for (bool guest_sends : {true, false}) {
    auto from = guest_sends ? l.guest_side : l.host_side;
    auto to = guest_sends ? l.host_side : l.guest_side;
    auto sent = start([](std::shared_ptr<Connection> c) -> asio::awaitable<int> {
      int ok = 0;
      // Each stream has its own length, 20000 to 20039, so the sizes alone tell which streams
      // arrived and whether one came twice.
      for (int i = 0; i < kStreams; ++i) ok += (co_await send(c, bytes(20000 + i))).ok();
      co_return ok;
    }(from));
    auto received = start([](std::shared_ptr<Connection> c) -> asio::awaitable<std::vector<std::size_t>> {
      std::vector<std::size_t> sizes;
      for (int i = 0; i < kStreams; ++i) {
        auto r = co_await receive(c);
        if (r.ok() && *r.value == bytes(r.value->size())) sizes.push_back(r.value->size());
      }
      co_return sizes;
    }(to));
    EXPECT_EQ(wait(sent), kStreams);
    auto sizes = wait(received);
    // Sorted because loss can change the order in which streams are received; the check is for a
    // complete set, not for order.
    std::sort(sizes.begin(), sizes.end());
    ASSERT_EQ(sizes.size(), std::size_t{kStreams});
    for (int i = 0; i < kStreams; ++i) EXPECT_EQ(sizes[i], std::size_t(20000 + i));
  }
  // The close has to cross the same lossy path, so the reason must get through even if a datagram
  // carrying it is dropped.
  l.host_side->close(1, "full");
  auto end = run(l.guest_side->wait_closed(5s));
  ASSERT_TRUE(end);
  EXPECT_EQ(end->reason, "full");
  run(guest->close());
  run(host->close());
}

TEST_F(QuicTest, APeerThatFallsSilentTimesOutWhileAQuietLinkStaysUp) {
  QuicOptions quick = loopback();
  // With a keep-alive each 250 ms, several fit into one idle period of 1000 ms. The 2500 ms wait
  // below spans two and a half idle periods, so a link without keep-alives would have ended by
  // then.
  quick.times.idle_timeout = 1000ms;
  quick.times.keep_alive = 250ms;
  QuicTransport transport(quick);
  auto host = bind(1, true, {kAlpn}, &transport);
  // The generator yields 1 to 2147483646, and the one multiple of 1073741824 in that range is that
  // number itself, so in effect nothing is dropped until cut.
  LossyProxy proxy(io_, *local_address(*host), 1u << 30);
  transport.addresses().set(host->id(), proxy.address());
  auto guest = bind(2, false, {kAlpn}, &transport);
  auto l = link(host, guest);
  // Keep-alives hold an idle link open past the idle timeout.
  EXPECT_FALSE(run(l.guest_side->wait_closed(2500ms)));
  proxy.cut();
  // Nothing crosses any more, not even a close, so each side has to notice the silence by itself.
  // That is why by_peer must be false on both.
  for (auto side : {l.guest_side, l.host_side}) {
    auto end = run(side->wait_closed(3s));
    ASSERT_TRUE(end);
    EXPECT_FALSE(end->by_peer);
    EXPECT_NE(end->text.find("timed out"), std::string::npos) << end->text;
  }
  run(guest->close());
  run(host->close());
}

TEST_F(QuicTest, StreamsDroppedUnreadGiveTheirCreditBack) {
  auto host = bind(1, true);
  auto guest = bind(2, false);
  auto l = link(host, guest);
  constexpr int kStreams = 300;  // more than the stream credit the receiver grants at once
  auto sent = start([](std::shared_ptr<Connection> c) -> asio::awaitable<int> {
    int ok = 0;
    // Even streams carry 100 bytes and odd ones 200000, so the receiver drops some that are short
    // and some that may still have much to send.
    for (int i = 0; i < kStreams; ++i) ok += (co_await send(c, bytes(i % 2 ? 200000 : 100))).ok();
    co_return ok;
  }(l.guest_side));
  auto dropped = start([](std::shared_ptr<Connection> c) -> asio::awaitable<int> {
    int n = 0;
    for (int i = 0; i < kStreams; ++i) n += (co_await c->accept_uni()).ok();  // each handle dropped at once
    co_return n;
  }(l.host_side));
  EXPECT_EQ(wait(dropped), kStreams);
  wait(sent);  // writes to stopped streams may fail; they must not stall
  // A stream read in full afterwards shows that the dropped ones, up to 150 times 200000 bytes of
  // the large kind, did not use up the connection's own allowance for data.
  auto got = start(receive(l.host_side));
  EXPECT_TRUE(run(send(l.guest_side, bytes(1000))).ok());
  auto r = wait(got);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(*r.value, bytes(1000));
  run(guest->close());
  run(host->close());
}

// A peer may grant far more streams than it takes data for; our streams keep
// their bytes until acknowledged, so a sender must stop opening new ones
// rather than hold every frame queued for such a peer.
TEST_F(QuicTest, ASenderHoldsABoundedNumberOfStreamsForAPeerThatTakesNothing) {
  QuicOptions generous = loopback();
  generous.stream_credit = 100000;
  QuicTransport host_transport(generous);
  auto host = bind(1, true, {kAlpn}, &host_transport);
  // The host was bound on host_transport, so bind recorded its address there; the guest dials
  // through transport_, which needs the entry too.
  transport_.addresses().set(host->id(), *local_address(*host));
  auto guest = bind(2, false);
  auto l = link(host, guest);
  constexpr int kStreams = 300;
  // Atomic because an io thread counts while the test thread reads, and shared so that the
  // coroutine's copy stays valid even if the test body leaves early.
  auto done = std::make_shared<std::atomic<int>>(0);
  auto sent = start([](std::shared_ptr<Connection> c, std::shared_ptr<std::atomic<int>> done) -> asio::awaitable<int> {
    int ok = 0;
    for (int i = 0; i < kStreams; ++i) {
      // 65000 bytes stay below the default limit of receive, so each stream can later be read
      // whole.
      ok += (co_await send(c, bytes(65000))).ok();
      ++*done;
    }
    co_return ok;
  }(l.guest_side, done));
  // Polls for up to 5 s until 128 sends have finished, since the sender must get that far before
  // it is held back.
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (*done < 128 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
  EXPECT_GE(done->load(), 128);
  // Nothing the host does can free a stream now; the sender must be waiting.
  EXPECT_NE(sent.wait_for(500ms), std::future_status::ready);
  // Together with the check above, this puts the pause somewhere from 128 to 299 finished sends:
  // the sender made progress but did not queue everything.
  EXPECT_LT(done->load(), kStreams);
  // Once the host reads, everything goes out.
  auto received = start([](std::shared_ptr<Connection> c) -> asio::awaitable<int> {
    int ok = 0;
    for (int i = 0; i < kStreams; ++i) {
      auto r = co_await receive(c);
      ok += r.ok() && r.value->size() == 65000;
    }
    co_return ok;
  }(l.host_side));
  EXPECT_EQ(wait(sent), kStreams);
  EXPECT_EQ(wait(received), kStreams);
  run(guest->close());
  run(host->close());
}

TEST_F(QuicTest, CloseCodeAndReasonReachThePeer) {
  auto host = bind(1, true);
  // Each round binds a new guest with the same key, so the host also has to take back an identity
  // whose earlier connection was closed.
  for (bool host_closes : {true, false}) {
    auto guest = bind(2, false);
    auto l = link(host, guest);
    auto closer = host_closes ? l.host_side : l.guest_side;
    auto other = host_closes ? l.guest_side : l.host_side;
    closer->close(1, "full");
    closer->close(2, "later");  // only the first close counts
    auto end = run(other->wait_closed(5s));
    ASSERT_TRUE(end) << host_closes;
    EXPECT_TRUE(end->by_peer);
    EXPECT_EQ(end->code, 1u);
    EXPECT_EQ(end->reason, "full");
    EXPECT_NE(end->text.find("full"), std::string::npos) << end->text;
    EXPECT_NE(end->text.find("code 1"), std::string::npos) << end->text;
    EXPECT_EQ(other->close_error()->text, end->text);
    // Once closed, a connection has no path, and stream calls must return an error instead of
    // waiting for a peer that is gone.
    EXPECT_FALSE(other->path());
    EXPECT_FALSE(run(other->accept_uni()).ok());
    EXPECT_FALSE(run(other->open_uni()).ok());
    // The side that closed gets an end as well, marked as its own doing.
    auto own = run(closer->wait_closed(1s));
    ASSERT_TRUE(own);
    EXPECT_FALSE(own->by_peer);
    run(guest->close());
  }
  run(host->close());
}

TEST_F(QuicTest, EndpointCloseEndsAcceptAndReachesPeers) {
  auto host = bind(1, true);
  auto guest = bind(2, false);
  auto l = link(host, guest);
  // This accept has no guest to serve, so the endpoint's close is what must end it, with a failure
  // and not a hang.
  auto pending = start(accept_one(host));
  run(host->close());
  EXPECT_FALSE(wait(pending).ok());
  auto end = run(l.guest_side->wait_closed(5s));
  ASSERT_TRUE(end);
  EXPECT_TRUE(end->by_peer);
  EXPECT_EQ(end->code, 0u);
  run(host->close());  // idempotent
  run(guest->close());
}

TEST_F(QuicTest, GuestRefusesAServerWithAnotherKey) {
  auto impostor = bind(3, true);
  const EndpointId real = ed25519_public_key(seed(1));
  // Sends the guest to the impostor's address under the id of seed(1). The handshake there can
  // only prove the key of seed(3), so the dial must fail on the identity and not for want of an
  // answer.
  transport_.addresses().set(real, *local_address(*impostor));
  auto guest = bind(2, false);
  auto accepted = start(accept_one(impostor));
  auto r = run(guest->connect(real, kAlpn, 5s));
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error.find("not the id dialled"), std::string::npos) << r.error;
  EXPECT_FALSE(wait(accepted).ok());
  run(guest->close());
  run(impostor->close());
}

TEST_F(QuicTest, OtherAlpnFailsTheHandshakeOnBothSides) {
  auto host = bind(1, true);
  // Guest and host have no identifier in common, so the addresses and keys are in order and the
  // protocol choice is what fails.
  auto guest = bind(2, false, {"other/1"});
  auto accepted = start(accept_one(host));
  auto r = run(guest->connect(host->id(), "other/1", 5s));
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error.find("handshake failed"), std::string::npos) << r.error;
  EXPECT_FALSE(wait(accepted).ok());
  // An identifier the endpoint was not set up with is not offered at all.
  EXPECT_FALSE(run(guest->connect(host->id(), kAlpn, 5s)).ok());
  run(guest->close());
  run(host->close());
}

TEST_F(QuicTest, NoAnswerTimesOut) {
  // A bound socket that never answers.
  asio::ip::udp::socket silent(io_, {asio::ip::make_address("127.0.0.1"), 0});
  const EndpointId nobody = ed25519_public_key(seed(9));
  // The socket stays open and unread, so its port accepts the datagrams quietly and the dial has
  // to run into its own time limit.
  transport_.addresses().set(nobody, silent.local_endpoint());
  auto guest = bind(2, false);
  const auto t0 = std::chrono::steady_clock::now();
  auto r = run(guest->connect(nobody, kAlpn, 500ms));
  EXPECT_FALSE(r.ok());
  // The dial is given 500 ms; the bound of 3 s allows for a slow machine but catches a dial that
  // ignores its limit.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 3s);
  EXPECT_FALSE(run(guest->connect(ed25519_public_key(seed(8)), kAlpn, 500ms)).ok());  // no address at all
  run(guest->close());
}

TEST_F(QuicTest, GarbageDatagramsChangeNothing) {
  auto host = bind(1, true);
  auto guest = bind(2, false);
  auto l = link(host, guest);
  // The junk comes from a socket of its own, so its source address is not that of the connected
  // guest.
  asio::ip::udp::socket junk(io_, {asio::ip::make_address("127.0.0.1"), 0});
  const auto to = *local_address(*host);
  std::vector<std::vector<std::uint8_t>> datagrams = {
      {}, {0x00}, {0xc0}, {0xc0, 0, 0, 0, 1}, {0xc0, 0, 0, 0, 1, 0xff}, {0x40, 1, 2, 3}, bytes(1200), bytes(65000)};
  std::vector<std::uint8_t> long_header(1200, 0);
  long_header[0] = 0xc3;
  long_header[4] = 1;  // version 1, then cid lengths of 0
  datagrams.push_back(long_header);
  // Tries first bytes 0 to 254 on an otherwise equal datagram. The bound must stay below 256, as
  // an 8-bit counter would wrap to 0 and the loop would never end.
  for (std::uint8_t b = 0; b < 255; ++b) {
    auto d = bytes(1200);
    d[0] = b;
    datagrams.push_back(d);
  }
  for (const auto& d : datagrams) junk.send_to(asio::buffer(d), to);
  // The connection made before the junk must still carry a stream and show no close.
  auto got = start(receive(l.host_side));
  EXPECT_TRUE(run(send(l.guest_side, bytes(100))).ok());
  EXPECT_TRUE(wait(got).ok());
  EXPECT_FALSE(l.host_side->close_error());
  // A second guest still gets in.
  auto guest2 = bind(4, false);
  auto l2 = link(host, guest2);
  EXPECT_EQ(l2.host_side->remote_id(), guest2->id());
  run(guest2->close());
  run(guest->close());
  run(host->close());
}

}  // namespace
}  // namespace skarvel::net
