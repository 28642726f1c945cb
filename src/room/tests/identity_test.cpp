/*
 * Checks the path from a squad code to an id: the code is validated, hashed into the host seed,
 * turned into a public key and printed as hex. The functions are called directly, with no room or
 * network.
 */
#include "room/identity.h"

#include <gtest/gtest.h>

namespace skarvel::room {
namespace {

TEST(SquadCode, AcceptsFourToTwelveAsciiLetters) {
  struct Case {
    const char* code;
    bool valid;
  } cases[] = {
      {"abcd", true},         {"ABCDEFGHIJKL", true}, {"SkyHawk", true},
      {"abc", false},         {"abcdefghijklm", false}, {"", false},
      {"abc1", false},        {"abc de", false},      {" abcd", false},
      {"abcd\n", false},      {"caf\xc3\xa9", false},  {"ab\0cd", false},
  };
  for (const auto& c : cases) EXPECT_EQ(valid_code(c.code), c.valid) << '"' << c.code << '"';
  // In the table the last code is a const char*, so it ends at the zero byte and is refused as the
  // two-letter "ab". The explicit length 5 here puts the zero byte itself in front of valid_code.
  EXPECT_FALSE(valid_code(std::string_view("ab\0cd", 5)));
}

TEST(HostKey, SameKeyForAnyLetterCaseAndSurroundingBlanks) {
  const auto key = host_seed("SQUAD");
  for (const char* code : {"squad", "SqUaD", "sQUAd", "  squad\t"}) EXPECT_EQ(host_seed(code), key) << code;
  EXPECT_NE(host_seed("squads"), key);
}

// The test above compares host_seed only with itself, so it would still pass if the prefix or the
// hash changed. The fixed answers here would not.
TEST(HostKey, KnownAnswer) {
  // SHA-256("skarvel-squad-v1:" + "SQUAD") and its Ed25519 public key.
  if (std::string_view(SKARVEL_SQUAD_KEY_PREFIX) != "skarvel-squad-v1:")
    GTEST_SKIP() << "vector is for the default squad-key prefix";
  const auto seed = host_seed("squad");
  // Seed and id are both 32 bytes; the copy only lets hex_id print the seed.
  EndpointId as_id;
  std::copy(seed.begin(), seed.end(), as_id.begin());
  EXPECT_EQ(hex_id(as_id), "8057a348912281a6e941375328bd8d00dec573fa395e2aae4a174771a04294e3");
  EXPECT_EQ(hex_id(public_key(seed)), "02b0f15ac52fa0214eea039c8bd3002e509eb352e175ad7fafb13e2304e4f135");
  EXPECT_EQ(short_id(public_key(seed)), "02b0f15ac52f");
}

TEST(EndpointKey, PublicKeyOfSeedMatchesEd25519TestVector) {
  // First test vector of the Ed25519 definition (RFC 8032, 7.1).
  SecretSeed seed{0x9d, 0x61, 0xb1, 0x9d, 0xef, 0xfd, 0x5a, 0x60, 0xba, 0x84, 0x4a, 0xf4, 0x92, 0xec, 0x2c, 0xc4,
                  0x44, 0x49, 0xc5, 0x69, 0x7b, 0x32, 0x69, 0x19, 0x70, 0x3b, 0xac, 0x03, 0x1c, 0xae, 0x7f, 0x60};
  EXPECT_EQ(hex_id(public_key(seed)), "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
}

TEST(EndpointKey, RandomSeedsDiffer) { EXPECT_NE(random_seed(), random_seed()); }

TEST(ShortId, TwelveLowerCaseHexDigits) {
  EXPECT_TRUE(is_short_id("0123456789ab"));
  for (const char* bad : {"0123456789a", "0123456789abc", "0123456789AB", "0123456789ag", ""})
    EXPECT_FALSE(is_short_id(bad)) << bad;
}

}  // namespace
}  // namespace skarvel::room
