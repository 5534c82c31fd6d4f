#include "platform/Preferences.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <thread>

#include "tests/support/TestEngine.h"

namespace ty {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class PreferencesTest : public test::EngineTest {
 protected:
  fs::path File() const { return fs::path(dataDir) / "prefs.json"; }
};

TEST_F(PreferencesTest, ValuesLiveInTheDataDirFile) {
  EXPECT_FALSE(Preferences::HasKey("level"));
  EXPECT_EQ(Preferences::GetInt("level", 1), 1);
  Preferences::SetInt("level", 2);
  Preferences::SetInt("world2", 1);
  Preferences::SetInt("Consent", -1);
  EXPECT_TRUE(Preferences::HasKey("level"));
  EXPECT_EQ(Preferences::GetInt("level"), 2);
  EXPECT_EQ(nlohmann::json::parse(ReadFile(File())),
            nlohmann::json({{"level", 2}, {"world2", 1}, {"Consent", -1}}));

  Preferences::DeleteKey("Consent");
  EXPECT_FALSE(Preferences::HasKey("Consent"));
  EXPECT_EQ(PreferencesStore(dataDir).values(),
            (std::map<std::string, int>{{"level", 2}, {"world2", 1}}));
  Preferences::DeleteAll();
  EXPECT_EQ(ReadFile(File()), "{}\n");
  EXPECT_TRUE(PreferencesStore(dataDir).values().empty());
  EXPECT_FALSE(fs::exists(File().string() + ".tmp"));
}

TEST_F(PreferencesTest, FacadeFollowsTheEngineAndTheFile) {
  Preferences::SetInt("level", 3);
  // Another process (or an older run) rewrote the file: the next read sees it.
  PreferencesStore(dataDir).SetInt("level", 7);
  EXPECT_EQ(Preferences::GetInt("level"), 7);
  WriteFile(File(), R"({"level": 19})");
  EXPECT_EQ(Preferences::GetInt("level"), 19);

  // A new engine with its own data dir starts from its own file.
  std::string firstDir = dataDir;
  EngineConfig cfg;
  cfg.dataDir = test::TempDir("prefs-second");
  StartEngine(cfg);
  EXPECT_FALSE(Preferences::HasKey("level"));
  Preferences::SetInt("level", 1);
  EXPECT_EQ(PreferencesStore(cfg.dataDir).GetInt("level"), 1);
  fs::remove_all(cfg.dataDir);
  fs::remove_all(firstDir);
}

TEST(PreferencesFile, AcceptsEveryObjectOfIntegers) {
  struct Case {
    const char* text;
    std::map<std::string, int> values;
  } cases[] = {
      {"{}", {}},
      {R"({"level": 2, "world2": 1})", {{"level", 2}, {"world2", 1}}},
      {" \n{\n  \"low\": -2147483648,\n  \"high\": 2147483647\n}\n\n",
       {{"low", -2147483648}, {"high", 2147483647}}},
  };
  auto dir = test::TempDir("prefs-good");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    WriteFile(fs::path(dir) / "prefs.json", c.text);
    test::LogCapture log;
    PreferencesStore store(dir);
    EXPECT_EQ(store.values(), c.values);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_FALSE(fs::exists(fs::path(dir) / "prefs.json.corrupt"));
  }
  fs::remove_all(dir);
}

TEST(PreferencesFile, BrokenFileIsMovedAsideAndTheStoreStartsEmpty) {
  const std::string good = R"({"level": 2, "world2": 1})";
  std::string flipped = good;
  flipped[8] = static_cast<char>(flipped[8] ^ 0x80);  // the colon after "level"
  flipped[9] = static_cast<char>(flipped[9] ^ 0x11);
  std::string garbage;
  std::mt19937 rng(7);
  for (int i = 0; i < 300; ++i) garbage.push_back(static_cast<char>(rng() & 0xff));
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"truncated", good.substr(0, 17)},
      {"flipped bytes", flipped},
      {"zeroed", std::string(good.size(), '\0')},
      {"garbage", garbage},
      {"empty", ""},
      {"array", "[2, 1]"},
      {"string value", R"({"level": "2"})"},
      {"fraction", R"({"level": 2.5})"},
      {"bool value", R"({"world2": true})"},
      {"nested object", R"({"level": {"n": 2}})"},
      {"too large", R"({"level": 2147483648})"},
      {"null", "null"},
      {"two objects", R"({"level": 1}{"level": 2})"},
  };
  auto dir = test::TempDir("prefs-broken");
  const fs::path file = fs::path(dir) / "prefs.json", aside = file.string() + ".corrupt";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(aside);
    WriteFile(file, c.bytes);
    test::LogCapture log;
    PreferencesStore store(dir);
    EXPECT_TRUE(store.values().empty());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].first, LogLevel::Error);
    EXPECT_NE(log.lines[0].second.find("prefs.json"), std::string::npos);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(ReadFile(aside), c.bytes);  // kept for a look, untouched
    store.SetInt("level", 4);
    EXPECT_EQ(PreferencesStore(dir).values(), (std::map<std::string, int>{{"level", 4}}));
  }

  // A folder where the file should be cannot be read at all.
  fs::remove(file);
  fs::create_directories(file / "inside");
  {
    test::LogCapture log;
    PreferencesStore store(dir);
    EXPECT_TRUE(store.values().empty());
    EXPECT_TRUE(log.Contains("prefs.json"));
    EXPECT_TRUE(fs::is_directory(aside));
    store.SetInt("level", 5);
  }
  EXPECT_EQ(PreferencesStore(dir).GetInt("level"), 5);
  fs::remove_all(dir);
}

TEST(PreferencesFile, UnwritableFolderKeepsTheValueInMemory) {
  auto dir = test::TempDir("prefs-unwritable");
  const fs::path notADir = fs::path(dir) / "plain-file";
  WriteFile(notADir, "x");
  test::LogCapture log;
  PreferencesStore store(notADir.string());
  store.SetInt("level", 3);
  EXPECT_EQ(store.GetInt("level"), 3);
  EXPECT_TRUE(log.Contains("cannot write preferences"));
  fs::remove_all(dir);
}

// A writer killed at any moment leaves the old file or the new one, never a
// broken one.
TEST(PreferencesFile, KilledWriterNeverLeavesABrokenFile) {
  auto dir = test::TempDir("prefs-kill");
  const fs::path file = fs::path(dir) / "prefs.json";
  std::random_device seedSource;
  const unsigned seed = seedSource();
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 rng(seed);
  int lastSeen = 0;
  for (int round = 1; round <= 30; ++round) {
    const int base = round * 1000000;  // every child writes values of its own
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(ready[0]);
      PreferencesStore store(dir);
      store.SetInt("level", 2);
      store.SetInt("n", base);
      if (::write(ready[1], "r", 1) != 1) ::_exit(1);
      for (int v = base + 1;; ++v) store.SetInt("n", v);
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the writer died before its first write";
    ::close(ready[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 6000));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    const std::string text = ReadFile(file);
    auto j = nlohmann::json::parse(text, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << "round " << round << ": " << text;
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(j.size(), 2u) << text;
    EXPECT_EQ(j.value("level", 0), 2);
    const int n = j.value("n", 0);
    EXPECT_GE(n, base) << "round " << round;  // at least the child's first write
    EXPECT_GT(n, lastSeen);
    lastSeen = n;
    test::LogCapture log;
    EXPECT_EQ(PreferencesStore(dir).GetInt("n"), n);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_FALSE(fs::exists(file.string() + ".corrupt"));
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace ty
