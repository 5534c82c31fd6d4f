// Reachability, the store identifier, links and quitting.
#include "platform/services/Device.h"

#include "tests/platform/ServicesSupport.h"

namespace ty::test {
namespace {

class ServicesDeviceTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    // The record of opened links is reached through static calls and not through the fixture, so
    // it is cleared to let each test count from zero.
    Device::ForgetOpenedURLs();
  }
};

// Without the setting the device counts as online. Changing the value takes effect on the next
// call.
TEST_F(ServicesDeviceTest, ReachabilityFollowsTheOfflineSetting) {
  EXPECT_TRUE(Device::InternetReachable());  // unset
  const std::pair<const char*, bool> cases[] = {
      {"1", false}, {"true", false}, {"0", true}, {"off", true}};
  for (auto [value, reachable] : cases) {
    Set("net.offline", value);
    EXPECT_EQ(Device::InternetReachable(), reachable) << value;
  }
}

TEST_F(ServicesDeviceTest, StoreIdentifierHasADefaultAndASetting) {
  EXPECT_EQ(Device::StoreIdentifier(), "com.truckyard.kids");
  Set("app.storeId", "org.example.trucks");
  EXPECT_EQ(Device::StoreIdentifier(), "org.example.trucks");
}

TEST_F(ServicesDeviceTest, OpenURLLogsAndHandsOverExactlyTheURLGiven) {
  // With the gate on, the callback would wait for the digits to be typed, and the checks right
  // after OpenURL would find nothing.
  Set("gate.enabled", "0");
  const std::string urls[] = {
      "market://details?id=com.truckyard.kids",
      "https://play.google.com/store/apps/details?id=a.b&hl=en#top",
      "https://example.org/a path/with spaces?q=%20x",
      "",
  };
  int n = 0;
  for (const std::string& url : urls) {
    LogCapture log;
    std::vector<bool> done;
    Device::OpenURL(url, [&](bool opened) { done.push_back(opened); });
    EXPECT_EQ(Device::LastOpenedURL(), url);
    // The count runs on over the loop, so the empty string has to be handed over and counted as
    // the fourth link.
    EXPECT_EQ(Device::OpenedURLCount(), ++n);
    // Collecting the results in a vector catches a callback that runs twice as well as one that
    // doesn't run.
    EXPECT_EQ(done, std::vector<bool>{true});
    bool logged = false;
    for (auto& [level, text] : log.lines)
      logged = logged || (level == LogLevel::Info && text == "Opening URL: " + url);
    EXPECT_TRUE(logged) << url;
  }
}

TEST_F(ServicesDeviceTest, QuitEndsTheRun) {
  EXPECT_FALSE(engine->quitRequested());
  Device::Quit();
  EXPECT_TRUE(engine->quitRequested());
}

}  // namespace
}  // namespace ty::test
