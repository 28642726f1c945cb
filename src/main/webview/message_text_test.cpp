// Reading a page's call text: bad Unicode mended the same way everywhere,
// the right answer for each kind of bad call, and large objects read whole.
#include "webview/message_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace skarvel::webview {
namespace {

const std::string R = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

TEST(MessageText, MakesBytesWellFormedUtf8) {
  struct Case {
    const char* what;
    std::string in, out;
  };
  // The number of replacements follows how far a sequence could still have been valid. In ED A0 80
  // the second byte is above the 9F allowed after ED, so ED is replaced alone and A0 and 80 follow
  // as strays: three marks. In E2 82 z the first two bytes are a good start, so they share one
  // mark and z is kept.
  const std::vector<Case> cases = {
      {"ASCII", "version", "version"},
      {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"an encoded high surrogate", "a\xED\xA0\x80z", "a" + R + R + R + "z"},
      {"an encoded low surrogate", "\xED\xB0\x80", R + R + R},
      {"an overlong slash", "\xC0\xAF", R + R},
      {"an overlong three-byte form", "\xE0\x80\xAF", R + R + R},
      {"above U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R},
      {"a stray continuation byte", "a\x80z", "a" + R + "z"},
      {"a sequence cut short, then text", "\xE2\x82z", R + "z"},
      {"a sequence cut short at the end", "ok\xF0\x9F\x98", "ok" + R},
      {"a byte that never leads", "\xFF", R},
      {"a NUL kept", std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) EXPECT_EQ(well_formed_utf8(c.in), c.out) << c.what;
}

TEST(MessageText, MendsLoneSurrogateEscapesOnly) {
  struct Case {
    const char* what;
    std::string in, out;
  };
  // With two high halves and a low one, the first high half is not followed by a low one and is
  // replaced; the scan then goes on and finds the other two as a pair. In the escaped backslash
  // case the scan steps over both backslashes together, so the u after them is plain text.
  const std::vector<Case> cases = {
      {"a lone high half", R"(["a\ud800b"])", R"(["a\uFFFDb"])"},
      {"a lone low half", R"(["\uDC00"])", R"(["\uFFFD"])"},
      {"a whole pair stays", R"(["\ud83d\ude00"])", R"(["\ud83d\ude00"])"},
      {"a reversed pair", R"(["\ude00\ud83d"])", R"(["\uFFFD\uFFFD"])"},
      {"a high half before another escape", R"(["\ud800\u0041"])", R"(["\uFFFD\u0041"])"},
      {"two high halves, then a low one", R"(["\ud800\ud800\udc00"])", R"(["\uFFFD\ud800\udc00"])"},
      {"a half cut off by the string's end", R"(["x\ud83d","y"])", R"(["x\uFFFD","y"])"},
      {"an escaped backslash before u", R"(["\\ud800"])", R"(["\\ud800"])"},
      {"an escaped quote does not end the string", R"(["\"\ud800"])", R"(["\"\uFFFD"])"},
      {"in a key", R"({"k\udc00":1})", R"({"k\uFFFD":1})"},
  };
  for (const auto& c : cases) {
    // A copy, because the mending is done in place and the cases are const.
    std::string text = c.in;
    mend_lone_surrogates(text);
    EXPECT_EQ(text, c.out) << c.what;
  }
}

TEST(MessageText, ReadsHeaderValuesSentOneByteACharacter) {
  struct Case {
    const char* what;
    std::string received, out;
  };
  // For the e acute, C3 83 folds to the byte C3 and C2 A9 to A9, which together are valid UTF-8.
  // Received as C3 A9, the text folds to the single byte E9, a lead byte with nothing after it,
  // hence one replacement.
  const std::vector<Case> cases = {
      {"ASCII", "film.webm", "film.webm"},
      // The page sent the bytes C3 A9 as two characters; each arrived as its UTF-8 form.
      {"an e acute", "\xC3\x83\xC2\xA9", "\xC3\xA9"},
      {"a replaced lone half", "a\xC3\xAF\xC2\xBF\xC2\xBD", "a" + R},
      {"bytes that are not UTF-8 themselves", "\xC3\xA9", R},
      {"a character above U+00FF: taken as it came", "\xE2\x82\xAC", "\xE2\x82\xAC"},
      {"bad UTF-8 as it came", "\xFF", R},
  };
  for (const auto& c : cases) EXPECT_EQ(header_text(c.received), c.out) << c.what;
}

TEST(MessageText, ParsesWithKeyOrderAndRepeatedKeysAsJavaScriptDoes) {
  // The key b keeps its first place with its last value, 3. The inner object's repeats are merged
  // on their own, when that object closes.
  auto v = parse_call_text(R"({"b":1,"a":2,"b":3,"c":{"x":1,"x":2}})");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->dump(), R"({"b":3,"a":2,"c":{"x":2}})");

  // The raw string is broken off to put in real surrogate bytes, which give three marks, while
  // each escaped half gives one.
  auto lone = parse_call_text(R"({"k\ud800":"v\udc00","raw":")" + std::string("\xED\xA0\x80") + R"("})");
  ASSERT_TRUE(lone);
  EXPECT_EQ((*lone)["k" + R], "v" + R);
  EXPECT_EQ((*lone)["raw"], R + R + R);

  // Text left over after a complete value is refused as well, as in the case ending in x.
  for (const char* bad : {"", "{", R"({"a":})", R"({"a":1}x)", "[1,]", "nul"}) EXPECT_FALSE(parse_call_text(bad)) << bad;
}

TEST(MessageText, ReadsAnObjectOfAMillionKeysWhole) {
  // A key given again at the end must still be found among a million.
  std::string text = R"({"ch":0,"s":"x")";
  for (int i = 0; i < 1000000; ++i) text += ",\"k" + std::to_string(i) + "\":" + std::to_string(i);
  text += R"(,"k17":"again"})";
  auto v = parse_call_text(text);
  ASSERT_TRUE(v);
  // The two leading keys and the million numbered ones; the second k17 adds none.
  ASSERT_EQ(v->size(), 1000002u);
  const auto& items = v->get_ref<const Json::object_t&>();
  EXPECT_EQ(items.begin()->first, "ch");
  // Two keys come before k0, so k17 stands at index 17 + 2 = 19.
  EXPECT_EQ((items.begin() + 19)->first, "k17");
  EXPECT_EQ((items.begin() + 19)->second, "again");
  // The repeated k17 was last in the text, so this shows that its entry was merged away and not
  // left at the end.
  EXPECT_EQ(items.back().first, "k999999");
}

TEST(MessageText, LimitsNesting) {
  auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(parse_call_text(nested(kMaxCallDepth)));
  // The limit is tested before a container is opened: with 512 open, the 513th is refused.
  EXPECT_FALSE(parse_call_text(nested(kMaxCallDepth + 1)));
  EXPECT_FALSE(parse_call_text(nested(1000000)));  // no recursion to run out of stack
}

TEST(MessageText, AnswersEachKindOfBadCall) {
  const std::string token = "0123abcd";
  struct Case {
    const char* what;
    std::string text;
    std::string error;  // empty: read
    std::string command = {};
    // What a call without arguments, or with null, must yield: an empty object.
    std::string args = "{}";
  };
  // The token is checked before the name and the arguments. The wrong token of equal length
  // differs only in its last character, so every byte has to count. The 129-character name is one
  // over the limit of 128.
  const std::vector<Case> cases = {
      {"a whole call", R"({"token":"0123abcd","cmd":"room_say","args":{"ch":0,"s":"x"}})", "", "room_say",
       R"({"ch":0,"s":"x"})"},
      {"no arguments", R"({"token":"0123abcd","cmd":"version"})", "", "version"},
      {"null arguments", R"({"token":"0123abcd","cmd":"version","args":null})", "", "version"},
      {"a lone half in the name", R"({"token":"0123abcd","cmd":"version\ud800"})", "", "version" + R},
      {"a lone half in a key and a value", R"({"token":"0123abcd","cmd":"x","args":{"k\udc00":"\ud83d"}})", "", "x",
       "{\"k" + R + "\":\"" + R + "\"}"},
      {"not JSON", "{token", "malformed call"},
      {"JSON but not an object", R"(["0123abcd","version"])", "malformed call"},
      {"a lone half breaking nothing but the text", "{\"token\":\"0123abcd\",\"cmd\":\"v\xED\xA0\x80\"}", "", "v" + R + R + R},
      {"no token", R"({"cmd":"version"})", "refused: not the app's page"},
      {"another token", R"({"token":"0123abce","cmd":"version"})", "refused: not the app's page"},
      {"a longer token", R"({"token":"0123abcd0","cmd":"version"})", "refused: not the app's page"},
      {"a token that is not text", R"({"token":123,"cmd":"version"})", "refused: not the app's page"},
      {"no name", R"({"token":"0123abcd"})", "malformed call"},
      {"an empty name", R"({"token":"0123abcd","cmd":""})", "malformed call"},
      {"a name that is not text", R"({"token":"0123abcd","cmd":7})", "malformed call"},
      {"a name too long", R"({"token":"0123abcd","cmd":")" + std::string(129, 'v') + "\"}", "malformed call"},
      {"arguments that are a list", R"({"token":"0123abcd","cmd":"version","args":[]})", "arguments must be an object"},
  };
  for (const auto& c : cases) {
    CallText read = read_call_text(c.text, token);
    EXPECT_EQ(read.error.value_or(""), c.error) << c.what;
    // A refused call has only its error to compare; its command is never filled in.
    if (!c.error.empty()) continue;
    EXPECT_EQ(read.command, c.command) << c.what;
    EXPECT_EQ(read.args.dump(), c.args) << c.what;
  }
}

}  // namespace
}  // namespace skarvel::webview
