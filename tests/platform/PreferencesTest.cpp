/*
 * Drives an integer key-value store kept in prefs.json, once through the static Preferences calls
 * of a running engine and otherwise through PreferencesStore objects opened directly on a
 * temporary directory. The direct tests plant bytes on disk, construct a store, which loads them
 * at once, and then compare its values, its log lines and the files next to it: .bak for the
 * previous good save and .corrupt-N for rejected input. A store also answers from memory, so what
 * really reached the disk is checked by opening a second store on the same directory or by parsing
 * the file.
 */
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

// A file that is missing or cannot be opened reads as an empty string, so callers that need to
// tell the two apart must check for existence as well.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& p, const std::string& bytes) {
  // Truncation matters because the tests rewrite the same path with shorter texts, and a leftover
  // tail would change the case. Writing by size keeps zero bytes in the content.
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
  // Comparing parsed JSON leaves key order and whitespace open, so only the stored pairs are
  // pinned down here.
  EXPECT_EQ(nlohmann::json::parse(ReadFile(File())),
            nlohmann::json({{"level", 2}, {"world2", 1}, {"Consent", -1}}));

  Preferences::DeleteKey("Consent");
  EXPECT_FALSE(Preferences::HasKey("Consent"));
  EXPECT_EQ(PreferencesStore(dataDir).values(),
            (std::map<std::string, int>{{"level", 2}, {"world2", 1}}));
  Preferences::DeleteAll();
  // Deleting everything rewrites the file as an empty object instead of removing it, and this time
  // the exact bytes count.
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
  // The first directory still holds level 19, so a missing key here shows that neither the file
  // nor cached values carried over to the new engine.
  EXPECT_FALSE(Preferences::HasKey("level"));
  Preferences::SetInt("level", 1);
  EXPECT_EQ(PreferencesStore(cfg.dataDir).GetInt("level"), 1);
  fs::remove_all(cfg.dataDir);
  fs::remove_all(firstDir);
}

// The third text holds the lowest and highest 32-bit integers with whitespace around them. Both
// limits must load unchanged, and good input must leave no log line and no copy set aside.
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
    // The capture has to exist before the store, because loading and its log lines happen in the
    // constructor.
    test::LogCapture log;
    PreferencesStore store(dir);
    EXPECT_EQ(store.values(), c.values);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_FALSE(fs::exists(fs::path(dir) / "prefs.json.corrupt-1"));
  }
  fs::remove_all(dir);
}

// One bad value condemns the whole file: several of these texts are valid JSON, but hold something
// other than an object of integers in the 32-bit range. 2147483648 is one above the highest int
// and is rejected, not wrapped or clamped.
TEST(PreferencesFile, BrokenFileIsMovedAsideAndTheStoreStartsEmpty) {
  const std::string good = R"({"level": 2, "world2": 1})";
  std::string flipped = good;
  flipped[8] = static_cast<char>(flipped[8] ^ 0x80);  // the colon after "level"
  // A space is 0x20, and 0x20 ^ 0x11 is 0x31, the digit 1. With the colon turned into byte 0xBA,
  // the text after the key reads 0xBA, 1, 2, so it is no longer JSON.
  flipped[9] = static_cast<char>(flipped[9] ^ 0x11);
  std::string garbage;
  // The generator's sequence is fixed by the C++ standard, so seed 7 gives the same 300 bytes in
  // each run.
  std::mt19937 rng(7);
  for (int i = 0; i < 300; ++i) garbage.push_back(static_cast<char>(rng() & 0xff));
  struct Case {
    const char* name;
    // A std::string and not a C string, because the zeroed and garbage cases may hold zero bytes
    // that would end the text early. The truncated case stops after 17 characters, inside the
    // second key.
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
  const fs::path file = fs::path(dir) / "prefs.json";
  // All cases share one directory, so the numbers of the copies set aside run on from case to
  // case: index 0 gives .corrupt-1, index 12 gives .corrupt-13.
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.name);
    WriteFile(file, c.bytes);
    test::LogCapture log;
    PreferencesStore store(dir);
    // There is no backup to fall back on, since the single save in each round happens after the
    // broken file has been moved away and so replaces nothing.
    EXPECT_TRUE(store.values().empty());
    // Stops the test on a mismatch, because the next checks index the first line.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].first, LogLevel::Error);
    EXPECT_NE(log.lines[0].second.find("prefs.json"), std::string::npos);
    EXPECT_FALSE(fs::exists(file));
    // Kept for a look, untouched, under a number of its own.
    const fs::path aside = file.string() + ".corrupt-" + std::to_string(i + 1);
    EXPECT_EQ(ReadFile(aside), c.bytes);
    store.SetInt("level", 4);
    EXPECT_EQ(PreferencesStore(dir).values(), (std::map<std::string, int>{{"level", 4}}));
  }
  // Only the newest few copies stay.
  int copies = 0;
  for (const auto& e : fs::directory_iterator(dir))
    copies += e.path().filename().string().find(".corrupt-") != std::string::npos;
  EXPECT_EQ(copies, PreferencesStore::kCorruptCopies);
  // Numbering goes on while old copies are dropped, so a new copy cannot take its number from how
  // many remain: the 13th is .corrupt-13 although .corrupt-1 is gone.
  EXPECT_TRUE(fs::exists(file.string() + ".corrupt-" + std::to_string(std::size(cases))));
  EXPECT_FALSE(fs::exists(file.string() + ".corrupt-1"));
  fs::remove_all(dir);
}

// What a bad file costs: the last good copy takes over from a corrupt one;
// a file that cannot be read is never written over.
TEST(PreferencesFile, SavedProgressSurvivesBadFiles) {
  enum class Live { Corrupt, Folder, Locked };
  struct Case {
    const char* name;
    Live live;
    const char* backup;  // null: none
    // What the store holds straight after loading. The folder and locked cases expect nothing
    // although their backup has level 6: the backup stands in only for a file that was read and
    // found corrupt.
    std::map<std::string, int> values;
    const char* logHas;
    bool writes;  // SetInt reaches the file
  } cases[] = {
      {"corrupt, good backup",
       Live::Corrupt,
       R"({"level": 6, "world2": 1})",
       {{"level", 6}, {"world2", 1}},
       "last good copy",
       true},
      {"corrupt, corrupt backup", Live::Corrupt, "{\"level\"", {}, "starting empty", true},
      {"corrupt, no backup", Live::Corrupt, nullptr, {}, "starting empty", true},
      {"a folder", Live::Folder, R"({"level": 6})", {}, "left as it is", false},
      {"no permission", Live::Locked, R"({"level": 6})", {}, "left as it is", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.live == Live::Locked && ::geteuid() == 0) continue;  // root reads anything
    auto dir = test::TempDir("prefs-bad");
    const fs::path file = fs::path(dir) / "prefs.json";
    if (c.backup) WriteFile(file.string() + ".bak", c.backup);
    if (c.live == Live::Folder)
      fs::create_directories(file / "inside");
    else
      WriteFile(file, c.live == Live::Corrupt ? "{\"level\": 7" : R"({"level": 7})");
    // Permissions go last, since the file could not be written once they are removed.
    if (c.live == Live::Locked) fs::permissions(file, fs::perms::none);
    {
      test::LogCapture log;
      PreferencesStore store(dir);
      EXPECT_EQ(store.values(), c.values);
      ASSERT_EQ(log.lines.size(), 1u);
      EXPECT_TRUE(log.Contains(c.logHas)) << log.lines[0].second;
      // A corrupt file is already moved away at this point, and even values taken from the backup
      // are not written out until the first save.
      EXPECT_EQ(fs::exists(file), c.live != Live::Corrupt);
      store.SetInt("world2", 1);
      EXPECT_EQ(store.GetInt("world2"), 1);  // kept for the run either way
    }
    // Without this the check below could not open the file and would compare an empty string.
    if (c.live == Live::Locked) fs::permissions(file, fs::perms::owner_all);
    if (c.writes) {
      // The save must carry the recovered values along with the new one: level 6 from the backup
      // survives next to world2, while the cases without a usable backup end with world2 alone.
      auto back = c.values;
      back["world2"] = 1;
      EXPECT_EQ(PreferencesStore(dir).values(), back);
    } else if (c.live == Live::Locked) {
      EXPECT_EQ(ReadFile(file), R"({"level": 7})");
    } else {
      EXPECT_TRUE(fs::is_directory(file / "inside"));
    }
    fs::remove_all(dir);
  }
}

TEST(PreferencesFile, EachSaveKeepsTheFileItReplacesAsTheLastGoodCopy) {
  auto dir = test::TempDir("prefs-backup");
  const fs::path file = fs::path(dir) / "prefs.json", bak = file.string() + ".bak";
  PreferencesStore store(dir);
  store.SetInt("level", 2);
  EXPECT_FALSE(fs::exists(bak));  // nothing was replaced
  store.SetInt("level", 3);
  EXPECT_EQ(PreferencesStore(dir).GetInt("level"), 3);
  // The backup trails the file by one save: after writing 2 and then 3 the file has 3 and the
  // backup 2. The world2 save then moves the backup on to level 3.
  EXPECT_EQ(nlohmann::json::parse(ReadFile(bak)), nlohmann::json({{"level", 2}}));
  store.SetInt("world2", 1);
  EXPECT_EQ(nlohmann::json::parse(ReadFile(bak)), nlohmann::json({{"level", 3}}));
  // A file written by someone else is not known good and replaces no backup.
  WriteFile(file, R"({"level": 9})");
  store.SetInt("level", 4);
  EXPECT_EQ(nlohmann::json::parse(ReadFile(bak)), nlohmann::json({{"level", 3}}));
  fs::remove_all(dir);
}

// A stored level below 1 is raised to 1 whatever default the caller passes, so -5 reads as 1 even
// with default 0. A missing level is not raised: {} with default 0 gives 0.
TEST(PreferencesFile, StoredLevelBelowOneReadsAsOne) {
  struct Case {
    const char* text;
    int level;       // GetInt("level", 1)
    int popupLevel;  // GetInt("level", 0)
  } cases[] = {
      {R"({"level": 0})", 1, 1}, {R"({"level": -5})", 1, 1}, {R"({"level": -2147483648})", 1, 1},
      {R"({"level": 1})", 1, 1}, {R"({"level": 7})", 7, 7},  {R"({})", 1, 0},
  };
  auto dir = test::TempDir("prefs-level");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    WriteFile(fs::path(dir) / "prefs.json", c.text);
    PreferencesStore store(dir);
    EXPECT_EQ(store.GetInt("level", 1), c.level);
    EXPECT_EQ(store.GetInt("level", 0), c.popupLevel);
    EXPECT_EQ(store.GetInt("world2", 0), 0);
  }
  fs::remove_all(dir);
}

TEST(PreferencesFile, UnwritableFolderKeepsTheValueInMemory) {
  auto dir = test::TempDir("prefs-unwritable");
  // A plain file in the place of the directory makes the write fail for root too, which removed
  // permissions would not.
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
    // Rounds get separate ranges: round 1 starts at 1000000 and round 2 at 2000000. A child lives
    // too briefly to count through a million, so a value from an earlier round shows up as too
    // small. The largest base, 30000000, fits an int.
    const int base = round * 1000000;  // every child writes values of its own
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child must not leave this block, or it would go on running the test as a second process.
    // It loops until killed, or ends through _exit, which skips the parent's inherited exit
    // handlers.
    if (pid == 0) {
      ::close(ready[0]);
      PreferencesStore store(dir);
      // Both keys are saved before the ready byte is sent, so each file the parent can find
      // afterwards has level and n.
      store.SetInt("level", 2);
      store.SetInt("n", base);
      if (::write(ready[1], "r", 1) != 1) ::_exit(1);
      for (int v = base + 1;; ++v) store.SetInt("n", v);
    }
    ::close(ready[1]);
    // The parent's copy of the write end is closed first. Otherwise a child that died early would
    // leave this read waiting for ever instead of returning 0.
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the writer died before its first write";
    ::close(ready[0]);
    // A delay of 0 to 5999 microseconds lets the kill land at different points of a save.
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 6000));
    ::kill(pid, SIGKILL);
    // Waiting until the child is gone ensures that nothing writes while the files are inspected,
    // and the status tells a kill from an early exit.
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    const std::string text = ReadFile(file);
    // With exceptions off, broken text gives a discarded value, so the failure can report the
    // round and the text.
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
    EXPECT_FALSE(fs::exists(file.string() + ".corrupt-1"));
    // The last good copy is one of the child's files too.
    if (fs::exists(file.string() + ".bak")) {
      auto b = nlohmann::json::parse(ReadFile(file.string() + ".bak"), nullptr, false);
      ASSERT_TRUE(b.is_object()) << "round " << round;
      // Only level is checked, because the backup is one save behind and may date from before n
      // was first set.
      EXPECT_EQ(b.value("level", 0), 2);
    }
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace ty
