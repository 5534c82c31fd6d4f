// Scene files made to hurt: trees deep enough to overflow the stack and
// tokens large enough to flood the log get one short error line instead.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Scene.h"
#include "tests/support/TestEngine.h"

namespace ty {
namespace {

namespace fs = std::filesystem;

// Wraps a leaf in the given number of parents, so the leaf sits one level deeper: Nested(63)
// reaches level 64 and Nested(64) reaches 65. A parent costs two levels of JSON, its object and
// its children list, so 64 parents stay well under the 256 bracket levels while 15000 go far past
// them.
std::string Nested(int levels) {
  std::string open, close;
  for (int i = 0; i < levels; ++i) {
    open += R"({"name": "n", "children": [)";
    close += "]}";
  }
  return R"({"objects": [)" + open + R"({"name": "leaf"})" + close + "]}";
}

// Puts the text into the object list unchecked, so a case can pass broken JSON; an empty body
// gives a valid scene without objects.
std::string Objects(const std::string& body) {
  return R"({"objects": [)" + body + "]}";
}

struct HostileCase {
  const char* name;
  std::string text;
  // A part of the expected message, not the whole of it.
  const char* errorHas;  // empty: the scene loads
};

// Starts the engine on a temporary folder that serves for both scenes and prefabs, so the test can
// write its own scene files.
class HostileSceneFileTest : public test::EngineTest {
 protected:
  void SetUp() override {
    scenes = test::TempDir("hostile-scenes");
    EngineConfig cfg;
    cfg.scenesDir = scenes;
    cfg.prefabsDir = scenes;
    StartEngine(cfg);
  }
  void TearDown() override {
    // The engine goes down before the folder it was started on is deleted.
    test::EngineTest::TearDown();
    fs::remove_all(scenes);
  }
  std::string scenes;
};

TEST_F(HostileSceneFileTest, HostileFilesFailWithOneShortLine) {
  // About a million characters each, so an error that quoted such a token whole would break the
  // length checks below.
  const std::string mega(1 << 20, '7');
  const std::string megaText(1 << 20, 'x');
  // Limits are tried from both sides where it matters, such as layer 31 against 32. The size case
  // is 17 MiB of spaces before a valid scene; spaces are legal JSON, so nothing but the size can
  // fail it.
  const HostileCase cases[] = {
      {"children at the limit", Nested(63), ""},
      {"children past the limit", Nested(64), "children nested deeper than 64 levels"},
      {"thousands of children", Nested(15000), "nested deeper than 256 levels"},
      {"brackets in a field",
       Objects(R"({"name": "a", "scale": )" + std::string(1000000, '[') + "]}"),
       "nested deeper than 256 levels"},
      {"past the size cap", std::string(17 << 20, ' ') + Objects(""), "more than a scene file may hold"},
      {"last layer", Objects(R"({"name": "a", "layer": 31})"), ""},
      {"layer past the count", Objects(R"({"name": "a", "layer": 32})"),
       "layer: 32 is not a layer (0 to 31)"},
      {"negative layer", Objects(R"({"name": "a", "layer": -1})"), "layer: -1 is not a layer"},
      {"huge number", Objects(R"({"name": "a", "rotation": )" + mega + "}"), "not valid JSON"},
      {"huge key", Objects(R"({"name": "a", ")" + megaText + R"(": 1})"), "unknown key"},
      {"huge name", Objects(R"({"name": ")" + megaText + R"(", "layer": "x"})"), "layer"},
      {"huge value", Objects(R"({"name": "a", "position": [")" + megaText + R"(", 0]})"),
       "must be a number"},
      {"huge type", Objects(R"({"name": "a", "components": [{"type": ")" + megaText + R"("}]})"),
       "unknown component type"},
      {"huge unknown field",
       Objects(R"({"name": "a", "components": [{"type": "Camera", ")" + megaText + R"(": 1}]})"),
       "unknown field"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the scene is opened.
    std::ofstream(fs::path(scenes) / "Hostile.json", std::ios::trunc) << c.text;
    // Opened afresh for each case, because a case that loads replaces it and the failing ones must
    // leave it in place.
    OpenScene("Kept", [](Scene& s) { s.CreateObject("Keeper"); });
    // Created after the scene above is opened, so the count of errors covers the hostile file
    // alone.
    test::LogCapture log;
    std::string error;
    const bool opened = engine->OpenScene("Hostile", &error);
    if (!*c.errorHas) {
      EXPECT_TRUE(opened) << error;
      continue;
    }
    EXPECT_FALSE(opened);
    // The message is cut here so that a failure does not itself print a megabyte.
    EXPECT_NE(error.find(c.errorHas), std::string::npos) << error.substr(0, 500);
    EXPECT_LT(error.size(), 600u);
    EXPECT_EQ(error.find('\n'), std::string::npos);
    int errors = 0;
    for (const auto& [level, text] : log.lines) {
      // Adds one for an error line and nothing for other levels, though the length limit applies
      // to them all.
      errors += level == LogLevel::Error;
      EXPECT_LT(text.size(), 700u);
    }
    EXPECT_EQ(errors, 1);
    // A failed open must leave the earlier scene active, not an empty or half-built one.
    EXPECT_EQ(scene().name(), "Kept");
  }
}

}  // namespace
}  // namespace ty
