// The shell's pieces that need no display: configuration, content types,
// browser switches, origins, the page script, the updater section, decoding.
#include "app_config.h"
#include "assets.h"
#include "content_type.h"
#include "framework.h"
#include "webview/bridge_script.h"
#include "webview/browser_args.h"
#include "webview/invoke.h"
#include "webview/origin.h"

#include <brotli/encode.h>
#include <gnutls/gnutls.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace skarvel;

// The expected values are written out here, so a change to the configuration has to be made in
// this test as well.
TEST(AppConfig, CarriesTheConfiguredWindowAndIdentity) {
  Config c = app_config();
  EXPECT_EQ(c.product_name, "Skarvel");
  EXPECT_EQ(c.version, "1.0.0");
  EXPECT_EQ(c.identifier, "com.skarvel.game");
  EXPECT_EQ(c.window.label, "main");
  EXPECT_EQ(c.window.page, "index.html");
  EXPECT_EQ(c.window.title, "Skarvel");
  EXPECT_EQ(c.window.width, 1440);
  EXPECT_EQ(c.window.height, 860);
  EXPECT_EQ(c.window.min_width, 900);
  EXPECT_EQ(c.window.min_height, 560);
  EXPECT_TRUE(c.window.centre);
  EXPECT_FALSE(c.window.file_drop);
  EXPECT_FALSE(c.window.fullscreen);
  // Packed into an array so that one comparison covers all four channels; alpha 255 makes the
  // background opaque.
  EXPECT_EQ((std::array{c.window.background.r, c.window.background.g, c.window.background.b, c.window.background.a}),
            (std::array<std::uint8_t, 4>{12, 26, 39, 255}));
  EXPECT_EQ(c.icons.size(), 5u);
  EXPECT_EQ(c.capability.windows, std::vector<std::string>{"main"});
  EXPECT_EQ(c.capability.permissions.size(), 9u);
}

// Joins the list with commas again, as the build setting spells it, so order counts too and an
// empty list must match an empty setting.
TEST(AppConfig, TakesTheRelayListFromTheBuild) {
  Config c = app_config();
  std::string joined;
  for (const auto& r : c.relays) joined += (joined.empty() ? "" : ",") + r;
  EXPECT_EQ(joined, SKARVEL_RELAYS);
}

TEST(AppConfig, TakesTheUpdateHostAndKeyFromTheBuild) {
  Config c = app_config();
  ASSERT_EQ(c.updater.endpoints.size(), 1u);
  EXPECT_EQ(c.updater.endpoints[0], std::string("https://") + SKARVEL_UPDATE_HOST + "/latest.json");
  EXPECT_EQ(c.updater.install_mode, "passive");
  // Read as binary, because the configured key is the Base64 of the whole key file, byte for byte,
  // including any line end.
  std::ifstream in(SKARVEL_UPDATE_PUBKEY_FILE, std::ios::binary);
  std::ostringstream file;
  file << in.rdbuf();
  std::string bytes = file.str();
  gnutls_datum_t raw{reinterpret_cast<unsigned char*>(bytes.data()), static_cast<unsigned>(bytes.size())}, b64{};
  ASSERT_EQ(gnutls_base64_encode2(&raw, &b64), 0);
  EXPECT_EQ(c.updater.pubkey, std::string(reinterpret_cast<char*>(b64.data), b64.size));
  gnutls_free(b64.data);
  // Ties the real configuration to the check that the next test feeds with broken sections.
  EXPECT_NO_THROW(check_updater_section(c.updater));
}

TEST(UpdaterSection, RefusesWhatCannotVerifyOrFetch) {
  // Each case copies this accepted section and changes one field, so a refusal can only come from
  // that field.
  UpdaterConfig good = app_config().updater;
  struct Case {
    const char* what;
    UpdaterConfig section;
  };
  auto with = [&](auto change) {
    UpdaterConfig u = good;
    change(u);
    return u;
  };
  // The shortened key loses eight characters, two whole Base64 groups. What remains is still
  // well-formed Base64, so the check has to look at the decoded key and not just at its encoding.
  Case cases[] = {
      {"no endpoint", with([](UpdaterConfig& u) { u.endpoints.clear(); })},
      {"plain http", with([](UpdaterConfig& u) { u.endpoints = {"http://updates.example/latest.json"}; })},
      {"key not Base64", with([](UpdaterConfig& u) { u.pubkey = "not base64!"; })},
      {"key of another form", with([](UpdaterConfig& u) { u.pubkey = "aGVsbG8gd29ybGQK"; })},
      {"key cut short", with([](UpdaterConfig& u) { u.pubkey = u.pubkey.substr(0, u.pubkey.size() - 8); })},
      {"unknown install mode", with([](UpdaterConfig& u) { u.install_mode = "loud"; })},
  };
  for (const auto& c : cases) EXPECT_THROW(check_updater_section(c.section), std::invalid_argument) << c.what;
}

TEST(Builder, KeepsOnePluginPerName) {
  Builder b;
  b.plugin(updater_plugin());
  EXPECT_TRUE(b.find_plugin("updater"));
  // A second plug-in of the same name is refused instead of replacing the first, and a plug-in
  // without a name is refused too.
  EXPECT_THROW(b.plugin(updater_plugin()), std::invalid_argument);
  EXPECT_THROW(b.plugin(Plugin{"", nullptr}), std::invalid_argument);
}

// Only the text after the last dot of the last path segment counts: "three.module.js" is a script,
// while "/dir.js/file" has no extension. Case counts as well, so ".JS" falls back to the type for
// unknown bytes.
TEST(ContentType, FollowsTheExtensionExactly) {
  struct Case {
    const char* key;
    const char* type;
  } cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/scripts/main.js", "text/javascript; charset=utf-8"},
      {"/vendor/three.module.js", "text/javascript; charset=utf-8"},
      {"/data/voice/core.json", "application/json"},
      {"/data/height.png", "image/png"},
      {"/data/light.jpg", "image/jpeg"},
      {"/data/voice/core.mp3", "audio/mpeg"},
      {"/fonts/jost.woff2", "font/woff2"},
      {"/fonts/OFL.txt", "text/plain; charset=utf-8"},
      {"/style.css", "text/css; charset=utf-8"},
      {"/README", "application/octet-stream"},
      {"/dir.js/file", "application/octet-stream"},
      {"/shout.JS", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(content_type(c.key), c.type) << c.key;
}

TEST(BrowserArgs, MapToTheWebViewSwitches) {
  auto s = webview::read_browser_args(app_config().window.browser_args);
  EXPECT_TRUE(s.media_without_gesture);
  EXPECT_TRUE(s.force_gpu);
  EXPECT_TRUE(s.ignored.empty());
  // Both switches land in the ignored list, the autoplay one because its value differs from the
  // one that lifts the gesture rule. The extra blanks must not add empty entries, hence exactly
  // two.
  auto other = webview::read_browser_args("  --disable-features=msWebOOUI  --autoplay-policy=user-gesture-required ");
  EXPECT_FALSE(other.media_without_gesture);
  EXPECT_FALSE(other.force_gpu);
  EXPECT_EQ(other.ignored.size(), 2u);
}

// Scheme and host must both match exactly, and a port or a user name already makes the address
// foreign. Path, query and fragment play no part, while "skarvel:app" fails because it has no host
// at all.
TEST(Origin, OnlyTheAppPageIsOurs) {
  struct Case {
    const char* uri;
    bool ours;
  } cases[] = {
      {"skarvel://app/index.html", true},
      {"skarvel://app/index.html?test#x", true},
      {"skarvel://app/", true},
      {"skarvel://other/index.html", false},
      {"skarvel://app:8080/index.html", false},
      {"skarvel://user@app/index.html", false},
      {"https://app/index.html", false},
      {"http://127.0.0.1/", false},
      {"file:///etc/passwd", false},
      {"data:text/html,hi", false},
      {"about:blank", false},
      {"", false},
      {"skarvel:app/index.html", false},
  };
  for (const auto& c : cases) EXPECT_EQ(webview::is_app_uri(c.uri), c.ours) << c.uri;
}

// The token ends up inside a single-quoted script string, so one that contains a quote could close
// the string and add code. Such a token must throw instead of being inserted.
TEST(BridgeScript, CarriesItsTokenAndNothingElse) {
  std::string s = webview::bridge_script("00ff12ab");
  EXPECT_NE(s.find("'00ff12ab'"), std::string::npos);
  EXPECT_EQ(s.find('@'), std::string::npos) << "a placeholder was left";
  EXPECT_THROW(webview::bridge_script("x'; alert(1); '"), std::invalid_argument);
}

namespace {
std::vector<std::uint8_t> compress(const std::string& text) {
  // Room for the worst case, since the encoder fails when its output does not fit. n goes in as
  // the capacity and comes out as the length used.
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
  std::size_t n = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(9, 22, BROTLI_MODE_GENERIC, text.size(),
                                    reinterpret_cast<const std::uint8_t*>(text.data()), &n, out.data()));
  out.resize(n);
  return out;
}
}  // namespace

// The stated size must match exactly. The text has 5000 + 7 = 5007 bytes, so 5006 and 5008 both
// fail, as do half a stream and bytes that are no stream.
TEST(BrotliDecode, GivesExactlyTheStatedSizeOrNothing) {
  std::string text(5000, 'x');
  text += "the end";
  auto stream = compress(text);
  auto ok = brotli_decode(stream, text.size());
  ASSERT_TRUE(ok);
  EXPECT_EQ(std::string(ok->begin(), ok->end()), text);
  EXPECT_FALSE(brotli_decode(stream, text.size() - 1)) << "longer than its entry";
  EXPECT_FALSE(brotli_decode(stream, text.size() + 1)) << "shorter than its entry";
  EXPECT_FALSE(brotli_decode(std::span(stream).first(stream.size() / 2), text.size())) << "cut short";
  std::vector<std::uint8_t> garbage{0xff, 0x00, 0x13, 0x37, 0x42};
  EXPECT_FALSE(brotli_decode(garbage, 5));
  // Even empty text compresses to a stream of at least one byte. Its result is an optional holding
  // an empty vector, which must stay distinct from the nullopt of a failure.
  auto empty = compress("");
  auto none = brotli_decode(empty, 0);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

TEST(AssetTable, RefusesABrokenPack) {
  // Eight bytes are the whole pack, and the entries below are measured against that length.
  static const std::uint8_t blob[8] = {};
  using namespace std::string_view_literals;
  const AssetEntry unsorted[] = {{"/b"sv, 0, 1, 1}, {"/a"sv, 1, 1, 1}};
  const AssetEntry twice[] = {{"/a"sv, 0, 1, 1}, {"/a"sv, 1, 1, 1}};
  // 4 + 5 = 9 passes the end of the eight bytes by one.
  const AssetEntry outside[] = {{"/a"sv, 4, 5, 1}};
  // In 64 bits 1 + (2^64 - 1) wraps to 0, so a bounds check that simply adds the two would let
  // this entry through.
  const AssetEntry huge[] = {{"/a"sv, 1, ~0ull, 1}};
  const AssetEntry no_slash[] = {{"a"sv, 0, 1, 1}};
  for (std::span<const AssetEntry> entries : {std::span<const AssetEntry>(unsorted), std::span<const AssetEntry>(twice),
                                              std::span<const AssetEntry>(outside), std::span<const AssetEntry>(huge),
                                              std::span<const AssetEntry>(no_slash)})
    EXPECT_THROW(AssetTable(AssetPack{entries, blob, {}}), std::runtime_error);
  // Sorted, distinct keys whose ranges fill the blob exactly, bytes 0 to 3 and 4 to 7, so reaching
  // the very end is allowed.
  const AssetEntry fine[] = {{"/a"sv, 0, 4, 1}, {"/b"sv, 4, 4, 1}};
  EXPECT_NO_THROW(AssetTable(AssetPack{fine, blob, {}}));
}

// The view is a plain object standing in for one: anything the bridge sends
// to it is refused by WebKit's type check, with a critical message counted here.
TEST(Bridge, ChannelMessagesQueuedForAnEarlierPageNeverReachTheNewOne) {
  // Static, because the log handler is a plain function pointer and its lambda cannot capture a
  // local. It is set to 0 separately so that a repeated run in the same process starts afresh.
  static int sent;
  sent = 0;
  const GLogFunc previous = g_log_set_default_handler(
      +[](const gchar*, GLogLevelFlags level, const gchar*, gpointer) {
        if (level & G_LOG_LEVEL_CRITICAL) ++sent;
      },
      nullptr);
  GObject* stand_in = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
  auto bridge = std::make_shared<webview::Bridge>(reinterpret_cast<WebKitWebView*>(stand_in), nullptr,
                                                  CommandHandler{}, "ab", true);
  // Runs whatever is waiting on the default main context without blocking, and returns once
  // nothing is ready.
  const auto settle = [] {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  };

  bridge->page_loaded();
  bridge->deliver(1, 1, "\"for this page\"");
  settle();
  EXPECT_EQ(sent, 1) << "a message of the current page is sent";

  // No settle() between these two calls: the message must still be queued when the next page is
  // reported. The count staying at 1 then shows that it was dropped.
  bridge->deliver(1, 1, "\"queued, then the page changes\"");
  bridge->page_loaded();
  settle();
  EXPECT_EQ(sent, 1) << "a message queued before the new page committed is dropped";

  bridge->detach();
  bridge.reset();
  settle();  // the bridge's own script context is released on the event loop
  g_log_set_default_handler(previous, nullptr);
  g_object_unref(stand_in);
}
