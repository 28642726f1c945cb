/*
 * Runs open_room against a network that is unreachable, fails to bind, has no host or has a host
 * that refuses, and checks which short error comes back. Successful opens cover the letter case of
 * the code and a host that goes on after a foreign handshake. Timing checks set only lower bounds,
 * so a slow machine cannot fail them.
 */
#include "fixture.h"

namespace skarvel::room::test {
namespace {

TEST(OpenRoom, HostThatCannotBeReachedAnswersOfflineAndLetsGo) {
  Squad s;
  s.net->set_reachable(false);
  Member h;
  const auto started = std::chrono::steady_clock::now();
  auto r = s.open(h, true);
  EXPECT_EQ(r.error, "offline");
  EXPECT_GE(std::chrono::steady_clock::now() - started, s.limits.relay_wait);
  EXPECT_FALSE(s.net->find(public_key(host_seed("skyhawk"))));  // endpoint closed
}

TEST(OpenRoom, FailedBindAnswersOfflineWithTheReason) {
  Squad s;
  s.net->fail_binds("address in use");
  Member m;
  for (bool host : {true, false}) EXPECT_EQ(s.open(m, host).error, "offline: address in use");
}

TEST(OpenRoom, GuestWithoutHostAnswersNobodyAfterEveryAttemptAndPause) {
  Squad s;
  Member g;
  const auto started = std::chrono::steady_clock::now();
  auto r = s.open(g, false);
  EXPECT_EQ(r.error, "nobody");
  // Three attempts, each with its own pause: with the fast limits that is at least 3 * (40 + 15) =
  // 165 ms.
  EXPECT_GE(std::chrono::steady_clock::now() - started, 3 * (s.limits.dial_timeout + s.limits.dial_pause));
  // The retries dial again from the one endpoint instead of binding a new one.
  EXPECT_EQ(s.net->binds(), 1u);
}

TEST(OpenRoom, GuestFindsTheHostWhateverTheLetterCase) {
  Runtime rt;
  auto net = MemoryNetwork::create();
  Events he, ge;
  auto h = rt.run(open_room(*net, rt.executor(), "SkyHawk", true, he.sink(), fast_limits()));
  ASSERT_TRUE(h.ok());
  auto g = rt.run(open_room(*net, rt.executor(), "sKYhAWK", false, ge.sink(), fast_limits()));
  ASSERT_TRUE(g.ok()) << g.error;
  EXPECT_EQ((*h.value)->me, short_id(public_key(host_seed("skyhawk"))));
  // Only the host's id follows from the code; a guest's must differ, or its messages would pass
  // for the host's.
  EXPECT_NE((*g.value)->me, (*h.value)->me);
  EXPECT_TRUE((*h.value)->is_host);
  EXPECT_FALSE((*g.value)->is_host);
  rt.run(close_room(*g.value));
  rt.run(close_room(*h.value));
}

TEST(OpenRoom, HandshakeInAnotherProtocolFailsAndTheHostCarriesOn) {
  Squad s;
  auto& h = s.host();
  EndpointOptions other;
  other.secret = random_seed();
  other.alpns = {"skarvel/0"};
  auto stranger = s.rt.run(s.net->bind(s.rt.executor(), other));
  ASSERT_TRUE(stranger.ok());
  auto refused = s.rt.run((*stranger.value)->connect(h.room->endpoint->id(), "skarvel/0", 100ms));
  EXPECT_FALSE(refused.ok());
  // A proper guest can still join, and the count of one shows that the stranger took no place.
  auto& g = s.guest();
  EXPECT_TRUE(s.links(h, 1));
  EXPECT_EQ(h.events.count(), 0u);
  (void)g;
  s.rt.run((*stranger.value)->close());
}

}  // namespace
}  // namespace skarvel::room::test

namespace skarvel::room::test {
namespace {

// A host that takes the handshake and then closes at once, with a reason.
asio::awaitable<void> refuse_next(std::shared_ptr<Endpoint> endpoint, std::uint64_t code, std::string reason) {
  std::shared_ptr<Incoming> incoming = co_await endpoint->accept();
  if (!incoming) co_return;
  auto done = co_await incoming->complete();
  if (done.ok()) (*done.value)->close(code, reason);
}

// The reason must match exactly: "fuller" comes with the same code 1 as "full" and still reads as
// nobody.
TEST(OpenRoom, GuestRefusedWhileSettlingAnswersFullOnlyForFull) {
  struct Case {
    std::uint64_t code;
    const char* reason;
    const char* answer;
  } cases[] = {{1, "full", "full"}, {0, "bye", "nobody"}, {1, "fuller", "nobody"}};
  for (const auto& c : cases) {
    Squad s;
    EndpointOptions o;
    // The guest's Squad uses the code "skyhawk" by default, so this seed puts the endpoint at the
    // id it will dial.
    o.secret = host_seed("skyhawk");
    o.alpns = {room_alpn};
    o.accepts = true;
    auto host = s.rt.run(s.net->bind(s.rt.executor(), o));
    ASSERT_TRUE(host.ok());
    // Started before the guest opens, because open blocks this thread until it has an answer.
    asio::co_spawn(s.rt.io, refuse_next(*host.value, c.code, c.reason), asio::detached);
    Member g;
    EXPECT_EQ(s.open(g, false).error, c.answer) << c.reason;
    s.rt.run((*host.value)->close());
  }
}

}  // namespace
}  // namespace skarvel::room::test
