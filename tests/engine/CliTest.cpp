/*
 * Tests the command line from three sides: argument parsing called directly, the JSON state dump
 * of an engine in the test process, and the built game started through the shell. ParseArgs
 * collects and checks the text, and SplitSets then sorts the --set pairs into component overrides
 * and settings. The binary tests work in a temporary directory that takes the script and the
 * captured output, and they judge a run by its exit status, its stderr and the files it leaves.
 * Status 0 is a finished run, 1 a failure while running or loading the first scene, and 2
 * arguments or a script refused beforehand.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/automation/Options.h"
#include "engine/automation/StateDump.h"
#include "engine/core/Engine.h"
#include "tests/support/TestEngine.h"

namespace ty {
namespace {

namespace fs = std::filesystem;
const std::string kFixtures = std::string(TRUCKYARD_SOURCE_DIR) + "/tests/fixtures";

// ---- Argument parsing ------------------------------------------------------------

TEST(CliArgs, ReadsEveryOption) {
  AppOptions o;
  std::string error;
  ASSERT_TRUE(ParseArgs({"--scene", "MainMenu", "--data-dir", "/tmp/d", "--headless", "--realtime",
                         "--frame-time", "0.02", "--seconds", "2.5", "--script", "s.txt", "--screenshot=out.png",
                         "--size", "800x600", "--set", "Camera.orthographicSize=7", "--set", "ads.banner=a=b",
                         "--log-level", "warning", "--scenes-dir", "sc", "--prefabs-dir", "pf"},
                        o, error))
      << error;
  EXPECT_EQ(o.scene, "MainMenu");
  EXPECT_EQ(o.dataDir, "/tmp/d");
  EXPECT_TRUE(o.headless);
  EXPECT_TRUE(o.realtime);
  EXPECT_DOUBLE_EQ(o.frameTime, 0.02);
  EXPECT_DOUBLE_EQ(o.seconds, 2.5);
  // -1 stands for no --frames on the command line. It cannot be mistaken for a given count, since
  // negative ones are refused.
  EXPECT_EQ(o.frames, -1);
  EXPECT_EQ(o.script, "s.txt");
  EXPECT_EQ(o.screenshot, "out.png");
  EXPECT_EQ(o.width, 800);
  EXPECT_EQ(o.height, 600);
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  // The key ends at the first equals sign, so ads.banner=a=b keeps a=b as its value. The pairs
  // stay in the order given.
  EXPECT_EQ(o.sets, (Pairs{{"Camera.orthographicSize", "7"}, {"ads.banner", "a=b"}}));
  EXPECT_EQ(o.logLevel, LogLevel::Warning);
  EXPECT_EQ(o.scenesDir, "sc");
  EXPECT_EQ(o.prefabsDir, "pf");

  AppOptions d;
  ASSERT_TRUE(ParseArgs({}, d, error));
  EXPECT_EQ(d.scene, "StartUp");
  EXPECT_FALSE(d.headless);
  EXPECT_DOUBLE_EQ(d.frameTime, 1.0 / 60);
}

TEST(CliArgs, RejectsBadArguments) {
  // Values are checked for range as well as form: a frame time of 0 and a width of 0 are both
  // well-formed numbers, yet they are refused.
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"--fly"}, "unknown option --fly"},
      {{"extra"}, "unexpected argument \"extra\""},
      {{"--scene"}, "--scene needs a scene name"},
      {{"--frames", "many"}, "--frames needs a whole number of frames, got \"many\""},
      {{"--frames", "-3"}, "--frames needs a whole number of frames, got \"-3\""},
      {{"--seconds", "1s"}, "--seconds needs a number of seconds, got \"1s\""},
      {{"--frames", "3", "--seconds", "1"}, "--frames and --seconds cannot be used together"},
      {{"--frame-time", "0"}, "--frame-time needs a number of seconds above 0 and at most 1, got \"0\""},
      {{"--size", "800"}, "--size needs a size like 1280x720, got \"800\""},
      {{"--size", "0x600"}, "--size needs a size like 1280x720, got \"0x600\""},
      {{"--set", "novalue"}, "--set needs KEY=VALUE, got \"novalue\""},
      {{"--set", "nodot=1"}, "--set needs a key like Type.field or section.key, got \"nodot=1\""},
      {{"--log-level", "loud"}, "--log-level needs debug, info, warning or error, got \"loud\""},
      {{"--headless=yes"}, "--headless takes no value"},
  };
  for (const auto& [args, message] : cases) {
    AppOptions o;
    std::string error;
    EXPECT_FALSE(ParseArgs(args, o, error)) << message;
    EXPECT_EQ(error, message);
  }
}

// Both kinds of --set look alike, and the part before the dot decides: Camera is a component type,
// so its pair becomes a field override, while audio is not one and its pair becomes a setting.
TEST(CliArgs, SetSplitsFieldOverridesFromSettings) {
  AppOptions o;
  std::string error;
  ASSERT_TRUE(ParseArgs({"--set", "Camera.orthographicSize=7", "--set", "audio.music=off"}, o, error));
  EngineConfig cfg;
  std::vector<std::pair<std::string, std::string>> settings;
  ASSERT_TRUE(SplitSets(o, cfg, settings, error)) << error;
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(cfg.fieldOverrides, (Pairs{{"Camera.orthographicSize", "7"}}));
  EXPECT_EQ(settings, (Pairs{{"audio.music", "off"}}));

  // ParseArgs lets this through because the key has the form Type.field. The missing field is
  // noticed only in SplitSets, so both calls are needed to refuse it.
  AppOptions bad;
  ASSERT_TRUE(ParseArgs({"--set", "Camera.zoom=2"}, bad, error));
  EXPECT_FALSE(SplitSets(bad, cfg, settings, error));
  EXPECT_EQ(error, "--set Camera.zoom: Camera has no field zoom");
}

// ---- State dump --------------------------------------------------------------------

class CliDumpTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineConfig cfg;
    cfg.scenesDir = kFixtures + "/scenes";
    StartEngine(cfg);
  }
};

TEST_F(CliDumpTest, DumpHoldsEveryObjectWithWorldTransformAndFields) {
  std::string error;
  ASSERT_TRUE(engine->OpenScene("CliBasic", &error)) << error;
  GameObject* keeper = GameObject::Create("Keeper");
  GameObject::DontDestroyOnLoad(keeper);
  engine->settings().Set("audio.music", "off");
  engine->RunFrames(3);

  json d = DumpState(*engine);
  EXPECT_EQ(d["scene"], "CliBasic");
  EXPECT_EQ(d["frame"], 3);
  EXPECT_EQ(d["settings"]["audio.music"], "off");
  std::map<std::string, json> byPath;
  for (auto& o : d["objects"]) byPath[o["path"].get<std::string>()] = o;
  // The count is asserted before the lookups because operator[] on the map adds a null entry for
  // an absent path. It is 4 without Keeper, which DontDestroyOnLoad moved to the persistent list.
  ASSERT_EQ(byPath.size(), 4u);
  ASSERT_EQ(d["persistent"].size(), 1u);
  EXPECT_EQ(d["persistent"][0]["name"], "Keeper");

  const json& lid = byPath["Box/Lid"];
  EXPECT_EQ(lid["name"], "Lid");
  // World y is Box's 1 plus the local 0.5 times its scale 2, which is 2. These values are exact in
  // binary, so plain equality works.
  EXPECT_EQ(lid["position"], json::array({2.0, 2.0, 0.0}));  // under Box at (2, 1) scaled 2
  EXPECT_EQ(lid["localPosition"], json::array({0.0, 0.5, 0.0}));
  EXPECT_EQ(byPath["Box"]["localScale"], json::array({2.0, 2.0, 1.0}));
  EXPECT_EQ(byPath["Hidden"]["activeSelf"], false);
  EXPECT_EQ(byPath["Hidden"]["activeInHierarchy"], false);
  EXPECT_EQ(lid["activeInHierarchy"], true);

  const json& cam = byPath["Main Camera"];
  EXPECT_EQ(cam["tag"], "MainCamera");
  // The Transform is not listed as a component; its values are written on the object itself.
  ASSERT_EQ(cam["components"].size(), 1u);
  const json& c = cam["components"][0];
  EXPECT_EQ(c["type"], "Camera");
  EXPECT_EQ(c["enabled"], true);
  EXPECT_EQ(c["fields"]["orthographicSize"], 5.0);
  EXPECT_TRUE(c["fields"].contains("backgroundColor"));
}

// ---- The real binary ---------------------------------------------------------------

struct GameRun {
  int status = -1;
  std::string out, err;
};

// Returns an empty string for a file that cannot be opened. Binary mode keeps the bytes of a PNG
// unchanged.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Nothing is special to the shell inside single quotes except the quote itself, which is written
// by closing, escaping and reopening: it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  for (char ch : s) q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return q + "'";
}

// Runs the game headless in dir on the fixture scenes; a script text, when
// given, is written to dir/run.txt and passed with --script run.txt.
GameRun RunGame(const fs::path& dir, std::vector<std::string> args, const char* script = nullptr) {
  if (script) {
    // The unnamed stream is destroyed at the end of this statement, which writes out and closes
    // the file before the game is started to read it.
    std::ofstream(dir / "run.txt") << script;
    args.insert(args.end(), {"--script", "run.txt"});
  }
  // The shell changes to dir first, so relative names such as data, run.txt and state.json, and
  // the two redirected outputs, all land there. The binary and fixture paths must therefore be
  // absolute, or they would be looked up under dir.
  std::string cmd = "cd " + ShellQuote(dir.string()) + " && " + ShellQuote(TRUCKYARD_BINARY) +
                    " --headless --data-dir data --scenes-dir " + ShellQuote(kFixtures + "/scenes") +
                    " --prefabs-dir " + ShellQuote(kFixtures + "/prefabs");
  for (auto& a : args) cmd += " " + ShellQuote(a);
  cmd += " >out.txt 2>err.txt";
  GameRun r;
  // std::system returns a wait status, not the exit code, so it has to be decoded. -1 is kept for
  // a shell that did not exit normally.
  int rc = std::system(cmd.c_str());
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  r.out = Slurp(dir / "out.txt");
  r.err = Slurp(dir / "err.txt");
  return r;
}

class CliBinary : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string tag = std::string(info->name());
    // The name of a parameterised test contains a slash, as in ExitStatusAndMessage/FrameLimit,
    // which would otherwise make a nested path.
    for (char& ch : tag)
      if (ch == '/') ch = '_';
    dir = test::TempDir("cli-" + tag);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path dir;
};

struct CliCase {
  const char* name;
  std::vector<std::string> args;
  const char* script;  // null: no script
  int status;
  const char* stderrHas;  // empty: nothing to look for
};

// GoogleTest finds this by argument-dependent lookup and prints the case by name; without it, the
// raw bytes of the struct would be shown.
void PrintTo(const CliCase& c, std::ostream* os) { *os << c.name; }

class CliExit : public CliBinary, public ::testing::WithParamInterface<CliCase> {};

TEST_P(CliExit, ExitStatusAndMessage) {
  const CliCase& c = GetParam();
  GameRun r = RunGame(dir, c.args, c.script);
  EXPECT_EQ(r.status, c.status) << r.err;
  EXPECT_NE(r.err.find(c.stderrHas), std::string::npos) << "stderr was:\n" << r.err;
  // Mistakes in the arguments also print the usage text. A script file that cannot be read counts
  // as one of them, since that case passes --script itself and leaves c.script null. For mistakes
  // inside a script, usage is not checked.
  if (c.status == 2 && !c.script) {
    EXPECT_NE(r.err.find("usage: truckyard"), std::string::npos) << r.err;
  }
}

const char* kGoodScript = R"(# every command once, on a scene that needs no game code

expect-scene CliBasic
expect-active Lid
expect-inactive Hidden
wait 0.25
frames 2
tap Box
press Box 2
move "Box" 0.5 -0.5 2
drag Box 0 1 2
release 2
key Escape 0.1
until-scene CliBasic 1
until-active Box 1
until-field Lid Transform.position.y >= 2 1
expect-field Lid Transform.localPosition.y == 0.5
expect-field Hidden GameObject.activeSelf == false
expect-field "Main Camera" Camera.orthographicSize < 5.5
dump state.json
screenshot shot.png
)";

// A frame limit that cuts a script short is no failure: with --frames 5 the run ends during wait
// 10 with status 0 and a note on stderr, and the expect-scene Nope after it is never judged. By
// contrast, ExpectSceneFails stops at its second line, so its wait 5 is not played.
const CliCase kCliCases[] = {
    {"FrameLimit", {"--scene", "CliBasic", "--frames", "3"}, nullptr, 0, ""},
    {"SecondLimit", {"--scene", "CliBasic", "--seconds", "0.5", "--frame-time", "0.05"}, nullptr, 0, ""},
    {"ScriptRunsToTheEnd", {"--scene", "CliBasic"}, kGoodScript, 0, ""},
    {"FirstSceneMissing", {"--scene", "NoSuchScene", "--frames", "1"}, nullptr, 1,
     "no scene named NoSuchScene (scenes/NoSuchScene.json)"},
    {"BrokenFirstScene", {"--scene", "BrokenUnknownType", "--frames", "1"}, nullptr, 1,
     "scenes/BrokenUnknownType.json: object \"Holder/Thing\": unknown component type \"NoSuchComponent\""},
    {"UnknownOption", {"--fly"}, nullptr, 2, "truckyard: unknown option --fly"},
    {"BadFrameCount", {"--frames", "many"}, nullptr, 2, "--frames needs a whole number of frames"},
    {"SetOfAMissingField", {"--set", "Camera.zoomy=2"}, nullptr, 2, "Camera has no field zoomy"},
    {"ScriptUnknownCommand", {"--scene", "CliBasic"}, "wait 0.1\n\nfly away\n", 2,
     "script run.txt:3: unknown command \"fly\""},
    {"ScriptBadArgument", {"--scene", "CliBasic"}, "expect-scene CliBasic\nwait soon\n", 2,
     "script run.txt:2: wait: S must be a number of seconds, got \"soon\""},
    {"ScriptWrongArgumentCount", {"--scene", "CliBasic"}, "# c\nmove Box 1\n", 2,
     "script run.txt:2: move takes NAME DX DY [ID], got 2 arguments"},
    {"ScriptUnknownKey", {"--scene", "CliBasic"}, "key Hyperdrive 1\n", 2,
     "script run.txt:1: key: unknown key \"Hyperdrive\""},
    {"ScriptFieldOfAnUnknownType", {"--scene", "CliBasic"}, "wait 0.1\nexpect-field Box Crate.weight > 1\n", 2,
     "script run.txt:2: expect-field: unknown component type \"Crate\""},
    {"ExpectFieldFails", {"--scene", "CliBasic"}, "expect-field Lid Transform.position.x != 2\n", 1,
     "script run.txt:1: expect-field Lid Transform.position.x != 2: Transform.position.x of \"Lid\" is 2"},
    {"ScriptMissingFile", {"--scene", "CliBasic", "--script", "nowhere.txt"}, nullptr, 2,
     "script nowhere.txt: cannot be read"},
    {"ExpectSceneFails", {"--scene", "CliBasic"}, "wait 0.1\nexpect-scene Elsewhere\nwait 5\n", 1,
     "script run.txt:2: expect-scene Elsewhere: the open scene is \"CliBasic\""},
    {"ExpectActiveOnInactive", {"--scene", "CliBasic"}, "expect-active Hidden\n", 1,
     "script run.txt:1: expect-active Hidden: \"Hidden\" exists but is inactive"},
    {"ExpectInactiveOnActive", {"--scene", "CliBasic"}, "expect-inactive Box\n", 1,
     "script run.txt:1: expect-inactive Box: \"Box\" is active"},
    {"ExpectInactiveOnMissing", {"--scene", "CliBasic"}, "expect-inactive Ghost\n", 1,
     "script run.txt:1: expect-inactive Ghost: no object named \"Ghost\""},
    {"UntilActiveTimesOut", {"--scene", "CliBasic"}, "frames 1\nuntil-active Hidden 0.5\n", 1,
     "script run.txt:2: until-active Hidden 0.5: timed out after 0.5 s; \"Hidden\" exists but is inactive"},
    {"UntilSceneTimesOut", {"--scene", "CliBasic"}, "until-scene MainMenu 0.2\n", 1,
     "script run.txt:1: until-scene MainMenu 0.2: timed out after 0.2 s; the open scene is \"CliBasic\""},
    {"TapMissingObject", {"--scene", "CliBasic"}, "tap Nothing\n", 1,
     "script run.txt:1: tap Nothing: no object named \"Nothing\""},
    {"FrameLimitEndsAnUnfinishedScript", {"--scene", "CliBasic", "--frames", "5"}, "wait 10\nexpect-scene Nope\n",
     0, "the run ended before the script did (at line 1)"},
};

// GoogleTest needs these names to be unique and free of spaces and punctuation, so new cases must
// keep to that.
INSTANTIATE_TEST_SUITE_P(Runs, CliExit, ::testing::ValuesIn(kCliCases),
                         [](const ::testing::TestParamInfo<CliCase>& info) { return std::string(info.param.name); });

TEST_F(CliBinary, ScriptErrorStopsBeforeAnythingRuns) {
  GameRun r = RunGame(dir, {"--scene", "CliBasic"}, "dump early.json\nscreenshot early.png\nbogus\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("script run.txt:3: unknown command \"bogus\""), std::string::npos) << r.err;
  // Both commands stand before the bad line, so these files would exist if commands were run as
  // they were read. Their absence shows that the whole script is parsed first.
  EXPECT_FALSE(fs::exists(dir / "early.json"));
  EXPECT_FALSE(fs::exists(dir / "early.png"));
  EXPECT_FALSE(fs::exists(dir / "data"));  // not even the engine started
}

TEST_F(CliBinary, SetReachesComponentFieldsAndSettings) {
  GameRun r = RunGame(dir, {"--scene", "CliBasic", "--set", "Camera.orthographicSize=7.5", "--set", "audio.music=off",
                        "--set", "Camera.backgroundColor=#102030"},
                  "frames 2\ndump state.json\n");
  ASSERT_EQ(r.status, 0) << r.err;
  json d = json::parse(Slurp(dir / "state.json"));
  EXPECT_EQ(d["settings"]["audio.music"], "off");
  json fields;
  for (auto& o : d["objects"])
    if (o["name"] == "Main Camera") fields = o["components"][0]["fields"];
  // fields stays null when no object is called Main Camera, and this stops the test before the
  // lookups below.
  ASSERT_TRUE(fields.is_object()) << d.dump();
  EXPECT_EQ(fields["orthographicSize"], 7.5);
  // The colour's parts run from 0 to 1, and index 2 is blue: 0x30 is 48, and 48 / 255 is about
  // 0.188.
  EXPECT_NEAR(fields["backgroundColor"][2].get<double>(), 0x30 / 255.0, 1e-6);  // a non-JSON value is a string
  EXPECT_EQ(d["frame"], 2);
}

// Width and height from a PNG's header.
std::pair<int, int> PngSize(const fs::path& p) {
  std::string s = Slurp(p);
  // A PNG starts with an 8-byte signature, then the length and type of the IHDR chunk, so the
  // width is at byte 16 and the height at byte 20, ending at 24. A shorter file or another
  // signature gives {0, 0}.
  if (s.size() < 24 || s.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
  // PNG numbers are big-endian: bytes 00 00 01 40 make 320. Without the casts, a byte above 0x7f
  // could be sign-extended and spoil the higher bits.
  auto be = [&](size_t i) {
    return (static_cast<unsigned char>(s[i]) << 24) | (static_cast<unsigned char>(s[i + 1]) << 16) |
           (static_cast<unsigned char>(s[i + 2]) << 8) | static_cast<unsigned char>(s[i + 3]);
  };
  return {static_cast<int>(be(16)), static_cast<int>(be(20))};
}

TEST_F(CliBinary, ScreenshotsFromTheScriptAndAtTheEnd) {
  GameRun r = RunGame(dir, {"--scene", "CliBasic", "--size", "320x200", "--screenshot", "end.png"},
                  "frames 2\nscreenshot mid.png\nframes 2\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(PngSize(dir / "mid.png"), std::make_pair(320, 200));
  EXPECT_EQ(PngSize(dir / "end.png"), std::make_pair(320, 200));

  // A screenshot that cannot be written at the end turns an otherwise good run into status 1.
  GameRun bad = RunGame(dir, {"--scene", "CliBasic", "--frames", "1", "--screenshot", "no/such/dir/end.png"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("cannot write the screenshot no/such/dir/end.png"), std::string::npos) << bad.err;
}

}  // namespace
}  // namespace ty
