// The update commands against a real HTTPS server on loopback.
#include "update/update_commands.h"

#include "https_fixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <memory>

namespace skarvel::update {
namespace {
namespace fs = std::filesystem;
using skarvel::testing::read_file;
using skarvel::testing::write_file;

// Keeps the messages in the order they were sent, so a test can look at the whole course of the
// progress after the fetch has returned.
class RecordingChannel : public Channel {
 public:
  std::vector<Json> sent;
  void send(const Json& m) override { sent.push_back(m); }
};

// One server, two keys and a signed package for the whole suite.
struct World {
  skarvel::testing::HttpsServer server;
  fs::path keys = skarvel::testing::make_temp_dir("skarvel-keys");
  // Both keys are made inside the keys directory, so it has to be declared before them. The
  // package likewise comes before the constructor body that writes and signs it.
  skarvel::testing::SigningKey key{keys / "release"};
  skarvel::testing::SigningKey other{keys / "other"};
  std::vector<std::uint8_t> package = [] {
    std::vector<std::uint8_t> p(300000);
    std::uint32_t x = 12345;
    // A fixed seed and unsigned arithmetic that wraps at 32 bits give the same bytes on each run.
    // Bits 16 to 23 are taken, as the low bits of such a generator repeat after a short period.
    for (auto& b : p) b = static_cast<std::uint8_t>((x = x * 1103515245 + 12345) >> 16);
    return p;
  }();
  std::string signature;
  World() {
    write_file(server.root() / "pkg.bin", package);
    signature = key.sign(server.root() / "pkg.bin");
  }
  ~World() { fs::remove_all(keys); }
};

class UpdatesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { w = std::make_unique<World>(); }
  static void TearDownTestSuite() { w.reset(); }

  // gtest builds a new fixture object for each test, so changes to settings or app end with the
  // test; only w is shared. The server's own CA file is what lets the TLS connection succeed.
  UpdatesTest() {
    settings.current_version = "1.0.0";
    settings.pubkey = w->key.public_key_base64();
    settings.http.ca_file = w->server.ca_file().string();
    settings.http.connect_timeout_s = 5;
    settings.http.stall_timeout_s = 5;
  }

  // Serves a manifest under name and points the settings at it.
  void publish(const std::string& name, const Json& manifest) {
    const std::string text = manifest.dump();
    write_file(w->server.root() / name, {text.begin(), text.end()});
    // The endpoints are replaced, not added to, so the next update_check sees this manifest alone.
    // The server's root outlives the test, which is why the tests use different manifest names.
    settings.endpoints = {w->server.url(name)};
  }
  // The package path becomes a URL on the test server. Paths such as "chunked/pkg.bin" or
  // "status/500" choose how the server answers. The signature is put in as given, so a test can
  // pair a package with a wrong one.
  Json release(const std::string& version, const std::string& package_path, const std::string& signature) {
    return {{"version", version},
            {"notes", "Faster jets"},
            {"pub_date", "2026-12-01T10:00:00Z"},
            {"platforms", {{"linux-x86_64", {{"url", w->server.url(package_path)}, {"signature", signature}}}}}};
  }

  static inline std::unique_ptr<World> w;
  App app;
  UpdaterSettings settings;
};

TEST(Progress, CountOverTotalCappedAtOne) {
  // With no total there is nothing to divide by, and the progress stays at zero.
  EXPECT_EQ(progress_of(500, std::nullopt), 0.0);
  // An empty package counts as complete; dividing 0 by 0 would not give a usable number.
  EXPECT_EQ(progress_of(0, 0), 1.0);
  EXPECT_EQ(progress_of(5, 10), 0.5);
  EXPECT_EQ(progress_of(10, 10), 1.0);
  EXPECT_EQ(progress_of(12, 10), 1.0);  // a server that sends more than it announced
}

TEST_F(UpdatesTest, ANewerReleaseIsFoundWithItsNotes) {
  publish("newer.json", release("1.2.0", "pkg.bin", w->signature));
  const Answer a = update_check(app, settings);
  ASSERT_TRUE(a.ok) << a.error;
  // The whole value is compared, so the date, the URL and the signature must not appear in the
  // answer.
  EXPECT_EQ(a.value, (Json{{"version", "1.2.0"}, {"notes", "Faster jets"}}));
  ASSERT_TRUE(app.pending_update.get());
  EXPECT_EQ(app.pending_update.get()->version, "1.2.0");

  // A later check that finds nothing forgets it, and leaves fetched bytes alone.
  app.fetched_update.set(std::vector<std::uint8_t>{9});
  // A release equal to the current version is not an update. The check still succeeds and answers
  // null, so "nothing new" can be told from a failed check.
  publish("same.json", release("1.0.0", "pkg.bin", w->signature));
  const Answer none = update_check(app, settings);
  ASSERT_TRUE(none.ok) << none.error;
  EXPECT_TRUE(none.value.is_null());
  EXPECT_FALSE(app.pending_update.get());
  EXPECT_TRUE(app.fetched_update.get());
}

TEST_F(UpdatesTest, ProgressRisesToExactlyOneWithAKnownLength) {
  publish("known.json", release("1.2.0", "pkg.bin", w->signature));
  ASSERT_TRUE(update_check(app, settings).ok);
  auto channel = std::make_shared<RecordingChannel>();
  const Answer a = update_fetch(app, settings, channel);
  ASSERT_TRUE(a.ok) << a.error;
  EXPECT_TRUE(a.value.is_null());
  // At least two messages are needed for the comparison of neighbours below to say anything.
  ASSERT_GE(channel->sent.size(), 2u);
  double last = 0;
  for (const Json& m : channel->sent) {
    ASSERT_TRUE(m.is_number());
    EXPECT_GE(m.get<double>(), last);
    EXPECT_LE(m.get<double>(), 1.0);
    last = m.get<double>();
  }
  // Exact comparison of doubles is right here: the last count equals the total, and 300000 /
  // 300000 is exactly 1.0.
  EXPECT_EQ(channel->sent.back().get<double>(), 1.0);
  EXPECT_EQ(app.fetched_update.get(), w->package);
  EXPECT_TRUE(app.pending_update.get()) << "the slot keeps the handle";
}

TEST_F(UpdatesTest, ProgressStaysZeroWithoutALength) {
  publish("chunked.json", release("1.2.0", "chunked/pkg.bin", w->signature));
  ASSERT_TRUE(update_check(app, settings).ok);
  auto channel = std::make_shared<RecordingChannel>();
  const Answer a = update_fetch(app, settings, channel);
  ASSERT_TRUE(a.ok) << a.error;
  ASSERT_FALSE(channel->sent.empty());
  // Without an announced length each report is 0.0, as in progress_of(500, std::nullopt); the
  // bytes must still arrive whole.
  for (const Json& m : channel->sent) EXPECT_EQ(m, Json(0.0));
  EXPECT_EQ(app.fetched_update.get(), w->package);
}

TEST_F(UpdatesTest, ALegacySignatureIsAccepted) {
  write_file(w->server.root() / "legacy.bin", w->package);
  publish("legacy.json", release("1.2.0", "legacy.bin", w->key.sign(w->server.root() / "legacy.bin", true)));
  ASSERT_TRUE(update_check(app, settings).ok);
  // A null channel is allowed: the fetch has to succeed with nobody to report to.
  const Answer a = update_fetch(app, settings, nullptr);
  EXPECT_TRUE(a.ok) << a.error;
}

TEST_F(UpdatesTest, BadPackagesAreRefusedAndNothingIsKept) {
  auto flipped = w->package;
  // One bit of byte 150000 changes and the size stays the same, so the signature is what must
  // reveal it.
  flipped[flipped.size() / 2] ^= 0x01;
  write_file(w->server.root() / "flipped.bin", flipped);
  write_file(w->server.root() / "other.bin", w->package);
  // The bytes are those of the real package and just the key differs, so the error must name the
  // key and not the content.
  const std::string by_other = w->other.sign(w->server.root() / "other.bin");

  // The malformed case cuts the signature to 61 characters, which is not a multiple of four and so
  // cannot be Base64. The case after it decodes, but not to a signature file. The last two fail on
  // the HTTP status, before any signature matters.
  struct Case {
    std::string name, path, signature, error;
  } cases[] = {
      {"flipped", "flipped.bin", w->signature, "the update's signature does not match it"},
      {"other-key", "other.bin", by_other, "the update was signed with another key"},
      {"malformed", "pkg.bin", w->signature.substr(0, 61), "invalid signature: not Base64"},
      {"not-minisign", "pkg.bin", "aGVsbG8gd29ybGQ=", "invalid signature: not a minisign signature file"},
      {"missing", "nothing-here.bin", w->signature, "Download request failed with status: 404"},
      {"status", "status/500", w->signature, "Download request failed with status: 500"},
  };
  for (const auto& c : cases) {
    // Each case gets its own App, so bytes kept by one case cannot be taken for those of another.
    App fresh;
    publish(c.name + ".json", release("1.2.0", c.path, c.signature));
    // The check has to succeed even for a malformed signature or a package that is not there;
    // these are judged at the fetch.
    ASSERT_TRUE(update_check(fresh, settings).ok) << c.name;
    const Answer a = update_fetch(fresh, settings, std::make_shared<RecordingChannel>());
    EXPECT_FALSE(a.ok) << c.name;
    EXPECT_EQ(a.error, c.error) << c.name;
    EXPECT_FALSE(fresh.fetched_update.get()) << c.name;
  }
}

TEST_F(UpdatesTest, NeitherARedirectToPlainHttpNorAnOversizedPackageIsFollowed) {
  publish("redirect.json", release("1.2.0", "redirect-http/pkg.bin", w->signature));
  ASSERT_TRUE(update_check(app, settings).ok);
  Answer a = update_fetch(app, settings, nullptr);
  EXPECT_FALSE(a.ok);
  // The first letter is left out so that both "Protocol" and "protocol" match.
  EXPECT_NE(a.error.find("rotocol"), std::string::npos) << a.error;

  publish("large.json", release("1.2.0", "pkg.bin", w->signature));
  ASSERT_TRUE(update_check(app, settings).ok);
  // The package has 300000 bytes, three times this limit. The limit is set after the check, so it
  // is the fetch that has to apply it.
  settings.max_package_bytes = 100000;
  a = update_fetch(app, settings, nullptr);
  EXPECT_EQ(a.error, "download larger than 100000 bytes");
  EXPECT_FALSE(app.fetched_update.get());
}

TEST_F(UpdatesTest, AServerTheSystemDoesNotTrustIsRefused) {
  publish("trusted.json", release("1.2.0", "pkg.bin", w->signature));
  settings.http.ca_file.clear();  // the system's authorities only
  // The manifest comes over the same kind of verified connection as the package, so the refusal
  // already happens at the check and no update becomes pending.
  const Answer a = update_check(app, settings);
  EXPECT_FALSE(a.ok);
  EXPECT_NE(a.error.find("certificate"), std::string::npos) << a.error;
  EXPECT_FALSE(app.pending_update.get());
}

// The install runs in a process of its own, started from a copy of the probe, so the restart
// cannot replace the test program. The new release is the marker program, which writes its
// arguments to the marker file; that file therefore shows both that the new program ran and what
// it was given.
TEST_F(UpdatesTest, InstallReplacesTheExecutableAndRestartsIt) {
  const fs::path dir = skarvel::testing::make_temp_dir("skarvel-install");
  const fs::path app_path = dir / "app";
  // The marker lies outside dir, because the test later expects the executable to be the single
  // entry there.
  const fs::path marker = w->keys / "marker.txt";
  fs::copy_file(SKARVEL_INSTALL_PROBE, app_path);
  // This is mode 0750. The new file must end up with the same bits, which is checked below.
  fs::permissions(app_path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);

  fs::copy_file(SKARVEL_MARKER_PROGRAM, w->server.root() / "new-app", fs::copy_options::overwrite_existing);
  const std::string sig = w->key.sign(w->server.root() / "new-app");
  publish("install.json", release("1.2.0", "new-app", sig));

  const std::string command = app_path.string() + " " + marker.string() + " " + settings.endpoints[0] + " " +
                              settings.http.ca_file + " " + settings.pubkey;
  const int status = std::system(command.c_str());
  // WEXITSTATUS has a meaning only after a normal exit, so this must stop the test first.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the restarted program is the new release";

  std::ifstream in(marker);
  // The extra parentheses keep this line from being read as the declaration of a function.
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "restarted " + marker.string() + " " + settings.endpoints[0] + " " + settings.http.ca_file + " " +
                      settings.pubkey)
      << "restarted with the same arguments";
  EXPECT_EQ(read_file(app_path), read_file(SKARVEL_MARKER_PROGRAM));
  EXPECT_EQ(fs::status(app_path).permissions() & fs::perms::all,
            fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "no temporary file left";
  fs::remove_all(dir);
}

TEST_F(UpdatesTest, AnInstallOfSomethingNotExecutableLeavesTheTargetAlone) {
  const fs::path dir = skarvel::testing::make_temp_dir("skarvel-install");
  const fs::path target = dir / "app";
  write_file(target, {1, 2, 3});
  // The package is correctly signed, so check and fetch both pass and the refusal can come only
  // from the look at its content during the install.
  publish("notexe.json", release("1.2.0", "pkg.bin", w->signature));
  settings.executable = target;
  ASSERT_TRUE(update_check(app, settings).ok);
  ASSERT_TRUE(update_fetch(app, settings, nullptr).ok);
  const Answer a = update_install(app, settings);
  EXPECT_EQ(a.error, "the update is not an executable for this platform");
  EXPECT_EQ(read_file(target), (std::vector<std::uint8_t>{1, 2, 3}));
  // A refused install still empties both slots, so another attempt has to begin with a new check.
  EXPECT_FALSE(app.pending_update.get());
  EXPECT_FALSE(app.fetched_update.get());
  fs::remove_all(dir);
}

TEST_F(UpdatesTest, BytesChangedAfterTheFetchAreRefusedAtInstall) {
  const fs::path dir = skarvel::testing::make_temp_dir("skarvel-install");
  const fs::path target = dir / "app";
  write_file(target, {1, 2, 3});
  settings.executable = target;
  publish("tampered.json", release("1.2.0", "pkg.bin", w->signature));
  ASSERT_TRUE(update_check(app, settings).ok);
  ASSERT_TRUE(update_fetch(app, settings, nullptr).ok);
  // The fetch has already verified these bytes. Taking them out, changing one bit and putting them
  // back shows that the install verifies again and does not rely on the earlier result.
  auto bytes = *app.fetched_update.take();
  bytes[0] ^= 0x80;
  app.fetched_update.set(std::move(bytes));
  EXPECT_EQ(update_install(app, settings).error, "the update's signature does not match it");
  EXPECT_EQ(read_file(target), (std::vector<std::uint8_t>{1, 2, 3}));
  // The target is the single entry, so the refused install left no temporary file beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace skarvel::update
