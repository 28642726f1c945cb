/*
 * Checks the update signature code with one generated key and one package, signed in both the
 * prehashed and the legacy form. Signature files travel as Base64, so a test that alters one
 * decodes it with sig_text, edits the lines and encodes the result again before verify_base64 sees
 * it. verify_base64 answers with an empty string on success and with an error text otherwise, and
 * the tests compare that text exactly. The key and signatures are made once for the suite and only
 * read by the tests.
 */
#include "update/minisign.h"

#include "https_fixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace skarvel::update {
namespace {
namespace fs = std::filesystem;
using skarvel::testing::make_temp_dir;
using skarvel::testing::read_file;

std::string as_text(const std::vector<std::uint8_t>& v) { return {v.begin(), v.end()}; }

// Reads three bytes as one 24-bit number and cuts it into four 6-bit digits; missing bytes of the
// last group become '='. "hi" is 0x686900, digits 26, 6 and 36, which gives "aGk=".
std::string encode_base64(const std::string& s) {
  static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < s.size(); i += 3) {
    std::uint32_t n = static_cast<std::uint8_t>(s[i]) << 16;
    if (i + 1 < s.size()) n |= static_cast<std::uint8_t>(s[i + 1]) << 8;
    if (i + 2 < s.size()) n |= static_cast<std::uint8_t>(s[i + 2]);
    out += abc[n >> 18 & 63];
    out += abc[n >> 12 & 63];
    out += i + 1 < s.size() ? abc[n >> 6 & 63] : '=';
    out += i + 2 < s.size() ? abc[n & 63] : '=';
  }
  return out;
}

// One key and one package, signed in both forms, for the whole suite.
struct Signed {
  fs::path dir = make_temp_dir("skarvel-minisign");
  // Members are initialised in the order they are declared: the directory must exist before the
  // key is made in it, and the data before the constructor signs it.
  skarvel::testing::SigningKey key{dir / "k"};
  std::vector<std::uint8_t> data = [] {
    std::vector<std::uint8_t> d(100000);
    // 131 is odd, so the low byte passes through all 256 values before the pattern repeats.
    for (std::size_t i = 0; i < d.size(); ++i) d[i] = static_cast<std::uint8_t>(i * 131 + 7);
    return d;
  }();
  std::string prehashed, legacy;
  Signed() {
    skarvel::testing::write_file(dir / "pkg", data);
    prehashed = key.sign(dir / "pkg");
    legacy = key.sign(dir / "pkg", true);
  }
  ~Signed() { fs::remove_all(dir); }
};

class MinisignTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { s = std::make_unique<Signed>(); }
  static void TearDownTestSuite() { s.reset(); }
  static std::string sig_text(const std::string& b64) { return as_text(*decode_base64(b64)); }
  static inline std::unique_ptr<Signed> s;
  // These bind when a test object is built, which gtest does after SetUpTestSuite, so s is already
  // set.
  const std::vector<std::uint8_t>& data = s->data;
  const skarvel::testing::SigningKey& key = s->key;
  const std::string& prehashed = s->prehashed;
  const std::string& legacy = s->legacy;
};

TEST_F(MinisignTest, BothSignatureFormsVerify) {
  EXPECT_EQ(verify_base64(data, prehashed, key.public_key_base64()), "");
  EXPECT_EQ(verify_base64(data, legacy, key.public_key_base64()), "");
  std::string error;
  EXPECT_TRUE(parse_signature(sig_text(prehashed), error)->prehashed);
  EXPECT_FALSE(parse_signature(sig_text(legacy), error)->prehashed);
}

TEST_F(MinisignTest, AnAlteredTrustedCommentIsRefused) {
  std::string text = sig_text(prehashed);
  // The leading newline keeps the search from matching inside "untrusted comment: ". The searched
  // string has 18 characters, so at is the first character of the comment itself.
  const auto at = text.find("\ntrusted comment: ") + 18;  // not the untrusted comment, which nothing signs
  text.insert(at, "x");
  EXPECT_EQ(verify_base64(data, encode_base64(text), key.public_key_base64()),
            "the update's trusted comment does not match its signature");
}

TEST_F(MinisignTest, ASignatureOfTheLegacyFormIsNotTakenAsPrehashed) {
  // The same signature bytes under the other form's tag must fail.
  std::string error;
  auto sig = parse_signature(sig_text(legacy), error);
  ASSERT_TRUE(sig);
  sig->prehashed = true;
  auto key_file = decode_base64(key.public_key_base64());
  auto pk = parse_public_key(as_text(*key_file), error);
  ASSERT_TRUE(pk);
  EXPECT_EQ(verify(data, *sig, *pk), "the update's signature does not match it");
}

TEST_F(MinisignTest, MalformedFilesAreRefused) {
  const std::string good = sig_text(prehashed);
  const auto lines_from = [](const std::string& t) {
    std::vector<std::string> out;
    std::size_t s = 0;
    while (s < t.size()) {
      auto e = t.find('\n', s);
      out.push_back(t.substr(s, e - s));
      s = e + 1;
    }
    return out;
  };
  const auto l = lines_from(good);
  ASSERT_EQ(l.size(), 4u);
  // The four lines are the untrusted comment, the signature, the trusted comment and its
  // signature. A signature line holds 74 bytes: a 2-byte form tag, an 8-byte key id and 64 bytes
  // of signature. Cutting it to 40 digits leaves 30 bytes, while the "EX" case has the full length
  // and only the tag is wrong.
  struct Case {
    std::string sig_base64, error;
  } cases[] = {
      {"%%%%", "invalid signature: not Base64"},
      {encode_base64("hello"), "invalid signature: not a minisign signature file"},
      {encode_base64(l[0] + "\n" + l[1] + "\n" + l[2] + "\n"), "invalid signature: not a minisign signature file"},
      {encode_base64(l[0] + "\n" + l[1].substr(0, 40) + "\n" + l[2] + "\n" + l[3] + "\n"),
       "invalid signature: unknown signature form"},
      {encode_base64(l[0] + "\n" + encode_base64("EX" + std::string(72, 'a')) + "\n" + l[2] + "\n" + l[3] + "\n"),
       "invalid signature: unknown signature form"},
      {encode_base64(l[0] + "\n" + l[1] + "\n" + l[2] + "\n" + "AAAA\n"), "invalid signature: bad trusted-comment signature"},
  };
  for (const auto& c : cases) EXPECT_EQ(verify_base64(data, c.sig_base64, key.public_key_base64()), c.error);

  EXPECT_EQ(verify_base64(data, prehashed, "!!"), "invalid public key: not Base64");
  // "AAAA" is valid Base64 but gives just three bytes, so this gets past the decoding and fails on
  // the key's form.
  EXPECT_EQ(verify_base64(data, prehashed, encode_base64("untrusted comment: x\nAAAA\n")),
            "invalid public key: not an Ed25519 minisign key");
}

TEST(Base64, StrictDecoding) {
  EXPECT_EQ(as_text(*decode_base64("aGk=")), "hi");
  EXPECT_EQ(as_text(*decode_base64("")), "");
  // In order: padding missing, a digit after padding, leftover bits that are not zero ('l' is 37,
  // whose low two bits would be lost), a lone digit, data after the padding, and a newline.
  for (const char* bad : {"aGk", "aG=k", "aGl=", "a===", "aGk=aGk=", "aGk\n"}) EXPECT_FALSE(decode_base64(bad)) << bad;
}

}  // namespace
}  // namespace skarvel::update
