/*
 * Checks the search for the game's data in two separate halves. FirstDataRoot is given lists of
 * real folders, built under a temporary root by the fixture, and must return the first one that
 * holds assets, scenes and prefabs. DataRootCandidates is checked as text alone, so its paths need
 * not exist on the machine running the test.
 */
#include "engine/core/DataRoot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace ty {
namespace {

namespace fs = std::filesystem;

// A folder per case under a fresh temporary root, holding the data folders named.
class DataRootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep runs going on at the same time out of one another's
    // folders.
    root = fs::temp_directory_path() /
           ("truckyard-dataroot-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
  }
  void TearDown() override { fs::remove_all(root); }
  std::string Make(const std::string& name, const std::vector<const char*>& folders) {
    for (const char* f : folders) fs::create_directories(root / name / f);
    // An empty list makes the loop create nothing, so this line provides the empty folder that one
    // case needs.
    fs::create_directories(root / name);
    return (root / name).string();
  }
  fs::path root;
};

TEST_F(DataRootTest, TakesTheFirstFolderHoldingAllOfTheData) {
  struct Case {
    const char* why;
    std::vector<std::pair<const char*, std::vector<const char*>>> folders;
    int want;  // index into the folders, -1: none
  };
  const std::vector<const char*> all = {"assets", "scenes", "prefabs"};
  const Case cases[] = {
      {"the first complete one wins", {{"a", all}, {"b", all}}, 0},
      {"a folder missing its prefabs is passed over", {{"a", {"assets", "scenes"}}, {"b", all}}, 1},
      {"a folder missing its assets is passed over", {{"a", {"scenes", "prefabs"}}, {"b", all}}, 1},
      {"an empty folder is passed over", {{"a", {}}, {"b", all}}, 1},
      {"none complete", {{"a", {"assets"}}, {"b", {"scenes"}}}, -1},
  };
  for (const Case& c : cases) {
    // The cases reuse the names a and b. Without this, the prefabs left in a by the first case
    // would complete it in the second, and index 0 would win instead of 1.
    fs::remove_all(root);
    std::vector<std::string> candidates;
    for (auto& [name, folders] : c.folders) candidates.push_back(Make(name, folders));
    // A path that is not on disk ends each list; where no folder is complete the search has to get
    // past it too and return an empty string.
    candidates.push_back((root / "does-not-exist").string());
    std::string want = c.want < 0 ? "" : candidates[static_cast<size_t>(c.want)];
    EXPECT_EQ(FirstDataRoot(candidates), want) << c.why;
  }
}

TEST_F(DataRootTest, InstalledDataComesBeforeTheExecutableFolderAndTheSourceTreeLast) {
  // SDL reports the executable's folder with a trailing slash.
  for (const char* exeDir : {"/opt/game/bin", "/opt/game/bin/"}) {
    const auto c = DataRootCandidates(exeDir);
    ASSERT_EQ(c.size(), 3u) << exeDir;
    EXPECT_EQ(c[0], "/opt/game/share/truckyard") << exeDir;
    EXPECT_EQ(c[1], "/opt/game/bin") << exeDir;
    EXPECT_EQ(c[2], TRUCKYARD_SOURCE_DIR) << exeDir;
  }
  // With no executable folder known, the source tree is the one candidate left.
  EXPECT_EQ(DataRootCandidates(""), std::vector<std::string>{TRUCKYARD_SOURCE_DIR});
}

}  // namespace
}  // namespace ty
