// The start-up benchmark's line from the page's answer: printed only from a
// sound answer, always one line that reads back as the same JSON, and refused
// with a reason for anything malformed, oversized or of the wrong type.
#include "webview/boot_steps.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace skarvel::webview {
namespace {

using nlohmann::json;

// Builds a complete answer with n steps that share one name, so the accepted maximum further down
// also shows that repeated names are kept apart. The starts run 0 to n-1 and each length is 1.
std::string steps_of(int n, const std::string& name = "s") {
  json steps = json::array();
  for (int i = 0; i < n; ++i) steps.push_back({{"name", name}, {"start", i}, {"ms", 1}});
  // Two-element lists that begin with a string make this an object. dump() without an indent gives
  // compact text, and its size is used below to pad answers to an exact byte count.
  return json{{"origin", 1767225600000.0}, {"home", 50}, {"steps", steps}}.dump();
}

// The JSON after the line's "boot-steps " prefix; fails the test where there is none.
json line_json(const BootReading& r) {
  // Null for a pending reading as well as for a refused one. With a pending reading the message
  // below ends after "refused:", as there is no reason to show.
  const auto* line = std::get_if<BootLine>(&r);
  if (!line) {
    ADD_FAILURE() << "no line; refused: "
                  << (std::holds_alternative<BootRefused>(r) ? std::get<BootRefused>(r).why : "");
    // ADD_FAILURE does not stop the test, so the caller goes on with a JSON null. Indexing that by
    // "steps" and then 0 creates empty values instead of throwing, and the caller's comparison
    // fails in turn.
    return nullptr;
  }
  // EXPECT and not ASSERT: ASSERT returns without a value, which a function returning json cannot
  // do.
  EXPECT_EQ(line->text.rfind("boot-steps ", 0), 0u) << line->text;
  EXPECT_EQ(line->text.find('\n'), std::string::npos) << line->text;
  EXPECT_EQ(line->text.find('\r'), std::string::npos) << line->text;
  // 11 is the length of "boot-steps " with its space. Text after it that is not JSON makes parse
  // throw, which also fails the test.
  return json::parse(line->text.substr(11));
}

// A null home is enough for pending: origin and steps may be absent or of the wrong type. A home
// field that is absent altogether is refused instead, as a case in the last test shows.
TEST(BootSteps, PendingUntilTheHomeMark) {
  EXPECT_TRUE(std::holds_alternative<BootPending>(read_boot_steps(R"({"home":null})")));
  // Nothing else is read before the mark.
  EXPECT_TRUE(std::holds_alternative<BootPending>(read_boot_steps(R"({"home":null,"steps":7})")));
}

TEST(BootSteps, LineHoldsEachStepRoundedInPageOrder) {
  // The values sit around the rounding edge: 12.34 gives 12.3, 12.39 gives 12.4, the half 0.05
  // goes up to 0.1, and 876.549 gives 876.5, where rounding by way of 876.55 would give 876.6. The
  // unknown field "extra" is tolerated and left out of the line.
  json got = line_json(
      read_boot_steps(R"({"origin":1767225600123.456,"home":9876.54,"extra":[1],"steps":[)"
                      R"({"name":"renderer","start":12.34,"ms":0.05},{"name":"mountains","start":12.39,"ms":4000},)"
                      R"({"name":"first frame","start":9000,"ms":876.549}]})"));
  json want = {{"origin", 1767225600123.5},
               {"home", 9876.5},
               {"steps",
                {{{"name", "renderer"}, {"start", 12.3}, {"ms", 0.1}},
                 {{"name", "mountains"}, {"start", 12.4}, {"ms", 4000.0}},
                 {{"name", "first frame"}, {"start", 9000.0}, {"ms", 876.5}}}}};
  // Numbers compare by value whether held as integer or float, so a length printed as 4000 or as
  // 4000.0 matches. The order of keys does not matter, but that of the steps does.
  EXPECT_EQ(got, want);
  // Zero is inside the range and an empty list of steps still gives a line. The outer parentheses
  // are needed because the macro would split its arguments at the commas between the braces.
  EXPECT_EQ(line_json(read_boot_steps(R"({"origin":1,"home":0,"steps":[]})")),
            (json{{"origin", 1.0}, {"home", 0.0}, {"steps", json::array()}}));
}

TEST(BootSteps, NamesThatCouldBreakTheLineStayInsideIt) {
  struct Case {
    const char* what;
    std::string name_json, name;
  };
  // name_json is spliced into the answer with its quotes; name is what must come back from the
  // printed line. The stray byte FF and the lone surrogate each come back as U+FFFD, the three
  // bytes EF BF BD, while U+2028 is kept as it is.
  const std::vector<Case> cases = {
      {"quotes and backslashes", R"("a\"b\\c")", "a\"b\\c"},
      {"UTF-8", "\"fl\xC3\xBCgel \xE2\x9C\x88\"", "fl\xC3\xBCgel \xE2\x9C\x88"},
      {"bytes that are not UTF-8", "\"a\xFFz\"", "a\xEF\xBF\xBDz"},
      {"a lone surrogate escape", R"("a\ud800z")", "a\xEF\xBF\xBDz"},
      {"a line separator", R"("a\u2028z")", "a\xE2\x80\xA8z"},
  };
  for (const auto& c : cases) {
    json got = line_json(
        read_boot_steps(R"({"origin":1,"home":2,"steps":[{"name":)" + c.name_json + R"(,"start":0,"ms":1}]})"));
    EXPECT_EQ(got["steps"][0]["name"], c.name) << c.what;
  }
}

TEST(BootSteps, RefusesWhatIsNotASoundAnswer) {
  struct Case {
    const char* what;
    std::string answer;
  };
  const std::string ok_step = R"({"name":"sky","start":1,"ms":2})";
  // Splices the text in unchanged, so it also takes something that is not an object, such as 3, or
  // several steps joined by commas.
  auto with_step = [](const std::string& step) { return R"({"origin":1,"home":2,"steps":[)" + step + "]}"; };
  // Some rows need care. 86400001 is one millisecond more than a day, and 1e999 does not fit a
  // double. The padded answer is valid JSON of 65537 bytes, so its length alone refuses it; the
  // 60000 brackets are under that limit and so test the nesting itself. The DEL literal is split
  // because the "b" after \x7f would be read as another hex digit.
  const std::vector<Case> cases = {
      {"empty", ""},
      {"not JSON", "home"},
      {"cut short", R"({"home":1,"origin":1,"steps":[)"},
      {"a JSON string", R"("{\"home\":null}")"},
      {"a list", "[]"},
      {"null", "null"},
      {"no home field", R"({"origin":1,"steps":[]})"},
      {"home as text", R"({"origin":1,"home":"5","steps":[]})"},
      {"home negative", R"({"origin":1,"home":-1,"steps":[]})"},
      {"home beyond a day", R"({"origin":1,"home":86400001,"steps":[]})"},
      {"home huge", R"({"origin":1,"home":1e999,"steps":[]})"},
      {"home true", R"({"origin":1,"home":true,"steps":[]})"},
      {"no origin", R"({"home":2,"steps":[]})"},
      {"origin as text", R"({"origin":"1","home":2,"steps":[]})"},
      {"no steps", R"({"origin":1,"home":2})"},
      {"steps an object", R"({"origin":1,"home":2,"steps":{"0":{}}})"},
      {"a step a number", with_step("3")},
      {"a step without a name", with_step(R"({"start":1,"ms":2})")},
      {"a name a number", with_step(R"({"name":4,"start":1,"ms":2})")},
      {"an empty name", with_step(R"({"name":"","start":1,"ms":2})")},
      {"a name one byte too long",
       with_step(R"({"name":")" + std::string(kBootNameMax + 1, 'n') + R"(","start":1,"ms":2})")},
      {"a name with a line break", with_step(R"({"name":"a\nb","start":1,"ms":2})")},
      {"a name with a carriage return", with_step(R"({"name":"a\rb","start":1,"ms":2})")},
      {"a name with a tab", with_step(R"({"name":"a\tb","start":1,"ms":2})")},
      {"a name with NUL", with_step(R"({"name":"a\u0000b","start":1,"ms":2})")},
      {"a name with DEL", with_step(R"({"name":"a)"
                                    "\x7f"
                                    R"(b","start":1,"ms":2})")},
      {"a start as text", with_step(R"({"name":"sky","start":"1","ms":2})")},
      {"no start", with_step(R"({"name":"sky","ms":2})")},
      {"a length null", with_step(R"({"name":"sky","start":1,"ms":null})")},
      {"a negative length", with_step(R"({"name":"sky","start":1,"ms":-0.5})")},
      {"a bad step after a good one", with_step(ok_step + R"(,{"name":"sky","start":1})")},
      {"one step too many", steps_of(kBootStepsMax + 1)},
      {"one byte too long", std::string(kBootAnswerMax + 1 - steps_of(1).size(), ' ') + steps_of(1)},
      {"nested deep", std::string(60000, '[')},
  };
  for (const auto& c : cases) {
    BootReading r = read_boot_steps(c.answer);
    const auto* refused = std::get_if<BootRefused>(&r);
    // ASSERT, because the next line dereferences the pointer; the first row that is not refused
    // therefore ends the test.
    ASSERT_NE(refused, nullptr) << c.what;
    EXPECT_FALSE(refused->why.empty()) << c.what;
  }
  // The bounds themselves are taken.
  EXPECT_EQ(line_json(read_boot_steps(steps_of(kBootStepsMax)))["steps"].size(), kBootStepsMax);
  EXPECT_EQ(line_json(read_boot_steps(with_step(R"({"name":")" + std::string(kBootNameMax, 'n') +
                                                R"(","start":1,"ms":2})")))["steps"][0]["name"],
            std::string(kBootNameMax, 'n'));
  // Leading spaces are legal in JSON, so this is a sound answer of exactly 65536 bytes, one fewer
  // than the padded row above.
  std::string longest = std::string(kBootAnswerMax - steps_of(1).size(), ' ') + steps_of(1);
  EXPECT_EQ(line_json(read_boot_steps(longest))["steps"].size(), 1u);
}

}  // namespace
}  // namespace skarvel::webview
