#include "tools/sceneformat/SceneFormat.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace ty {
namespace {

namespace fs = std::filesystem;

std::string Formatted(const std::string& in) {
  std::string out, error;
  EXPECT_TRUE(FormatSceneText(in, out, error)) << error << "\n" << in;
  return out;
}

TEST(SceneFormat, LaysOutTextInTheOneForm) {
  const std::string s89(89, 's');  // {"a": ["s89"]} is 100 columns
  const std::string s80(80, 's');
  const std::pair<std::string, std::string> cases[] = {
      // numbers, strings and key order stay as written
      {R"({"z":[1,2.50,-0.0e1,1E+2],"a":"x\"y","u":"\u00e9",  "t":true,"n":null})",
       R"({"z": [1, 2.50, -0.0e1, 1E+2], "a": "x\"y", "u": "\u00e9", "t": true, "n": null})"
       "\n"},
      {"{ }", "{}\n"},
      {R"({"a": [ ], "b": {}})", R"({"a": [], "b": {}})"
                                 "\n"},
      // a header stays on top; blank lines and CRLF go
      {"// one\r\n\r\n/* two */\r\n{\"a\": 1}\r\n", "// one\n/* two */\n{\"a\": 1}\n"},
      // a // inside a string is no comment; one after the end stays after it
      {R"({"url": "http://host//x", "s": "/* no */"} // end)",
       R"({"url": "http://host//x", "s": "/* no */"})"
       "\n// end\n"},
      // exactly the width fits, one more breaks; what fits inside stays on one line
      {R"({"a":[")" + s89 + R"("]})", R"({"a": [")" + s89 +
                                          R"("]})"
                                          "\n"},
      {R"({"a":[")" + s89 + R"(s"]})", "{\n  \"a\": [\n    \"" + s89 + "s\"]}\n"},
      // entries that fit share a line; the closing bracket ends the last line
      {R"({"objects":[{"name":"A","position":[0,2.6,-20]},{"name":")" + s80 + R"("}]})",
       "{\n  \"objects\": [{\"name\": \"A\", \"position\": [0, 2.6, -20]},\n    {\"name\": \"" + s80 +
           "\"}]}\n"},
      // comments inside: before an entry on their own line, after the entry
      // whose line they ended, and before the closing bracket
      {"{\"a\": 1, // of a\n // of b\n \"b\": [2 /* of 2 */, 3\n // last\n ]}",
       "{\"a\": 1, // of a\n  // of b\n  \"b\": [2, /* of 2 */\n    3\n    // last\n  ]}\n"},
      {"[ // first\n 1, /* a\n  b */ 2]", "[\n  // first\n  1, /* a\n  b */\n  2]\n"},
  };
  for (const auto& [in, want] : cases) {
    const std::string out = Formatted(in);
    EXPECT_EQ(out, want) << in;
    EXPECT_EQ(Formatted(out), out) << "a second pass changed:\n" << out;
  }
}

// A long list of points fills its lines instead of taking one per point.
TEST(SceneFormat, LongListsFillTheirLines) {
  std::string in = R"({"points": [)";
  for (int i = 0; i < 60; ++i) in += (i ? ", [" : "[") + std::to_string(i) + ".25, -1.5]";
  in += "]}";
  const std::string out = Formatted(in);
  std::istringstream lines(out);
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count)
    EXPECT_LE(line.size(), static_cast<size_t>(kSceneFormatWidth)) << line;
  EXPECT_LE(count, 12) << out;  // 60 points, six or seven to a line
  EXPECT_EQ(nlohmann::json::parse(out), nlohmann::json::parse(in));
}

TEST(SceneFormat, RejectsWhatIsNotJsonWithItsPlace) {
  const std::pair<const char*, const char*> cases[] = {
      {"{\"a\": 1,}", "1:9: a comma before '}'"},
      {"[1,\n 2,]", "2:4: a comma before ']'"},
      {"{\"a\": 01}", "1:7: a number with a leading zero"},
      {"{\"a\": \"x}", "1:10: unclosed string"},
      {"{\"a\": 1} /* open", "1:10: unclosed /* comment"},
      {"{\"a\" 1}", "1:6: expected ':' after the key"},
      {"{a: 1}", "1:2: expected a key in double quotes"},
      {"[1 2]", "1:4: expected ',' or ']'"},
      {"{} {}", "1:4: unexpected text after the end"},
      {"[tru]", "1:2: expected a value"},
      {"", "1:1: unexpected end of text"},
  };
  for (const auto& [in, message] : cases) {
    std::string out, error;
    EXPECT_FALSE(FormatSceneText(in, out, error)) << in;
    EXPECT_EQ(error, message) << in;
  }
}

// Every scene, prefab and fixture file of the tree: the loader reads the
// rewritten text as the same JSON, and the form is stable.
TEST(SceneFormat, RepoFilesKeepTheirMeaningAndSettle) {
  int files = 0;
  for (const char* dir : {"scenes", "prefabs", "tests/fixtures"}) {
    for (const auto& e : fs::recursive_directory_iterator(fs::path(TRUCKYARD_SOURCE_DIR) / dir)) {
      if (!e.is_regular_file() || e.path().extension() != ".json") continue;
      SCOPED_TRACE(e.path().string());
      std::ifstream in(e.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      const nlohmann::json before = nlohmann::json::parse(text.str(), nullptr, false, true);
      std::string out, error;
      const bool ok = FormatSceneText(text.str(), out, error);
      EXPECT_EQ(ok, !before.is_discarded()) << error;  // broken fixtures stay broken
      if (!ok) continue;
      ++files;
      EXPECT_EQ(nlohmann::json::parse(out, nullptr, false, true), before);
      EXPECT_EQ(Formatted(out), out);
    }
  }
  EXPECT_GT(files, 20);
}

}  // namespace
}  // namespace ty
