// The main menu and its popups switch the cross-promotion icon canvas: the
// persistent object that carries the icon feed component and a canvas.
#include <gtest/gtest.h>

#include "crosspromo/ServerIconAD.h"
#include "engine/render/Camera.h"
#include "tests/app/AppTestSupport.h"

namespace app::test {
namespace {

class IconCanvasTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    Open("Feed", [](ty::Scene& s) {
      ty::GameObject* feed = s.CreateObject("IconFeed");
      feed->AddComponent<ty::RectTransform>();
      feed->AddComponent<ty::Canvas>()->renderMode = ty::RenderMode::ScreenSpaceCamera;
      feed->AddComponent<ty::ServerIconAD>();
    });
    // The feed keeps its object for the whole run.
    feed = ty::ServerIconAD::serverAdInstance->gameObject();
    feed->GetComponent<ty::Canvas>()->SetEnabled(false);
    OpenFile("MainMenu");
    engine->Frame();
    menu = ty::GameObject::FindObjectOfType<MainMenu>();
  }
  bool IconsOn() const { return feed->GetComponent<ty::Canvas>()->enabled(); }

  ty::GameObject* feed = nullptr;
  MainMenu* menu = nullptr;
};

TEST_F(IconCanvasTest, TheMenuFindsTheFeedAndDrawsItWithItsCamera) {
  EXPECT_EQ(menu->IconCanvas.get(), feed);
  EXPECT_EQ(feed->GetComponent<ty::Canvas>()->worldCamera.get(), ty::Camera::main());
  EXPECT_NE(ty::Camera::main(), nullptr);
  EXPECT_TRUE(IconsOn());
}

TEST_F(IconCanvasTest, EveryCoverOrExitTurnsTheIconsOff) {
  struct Step {
    const char* what;
    bool iconsOn;
  } steps[] = {
      {"Escape", false},     {"NoButton", true}, {"PrivacyBtn", false},
      {"PrivacyOkay", true}, {"PlayBtn", false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (std::string(step.what) == "Escape")
      HoldBackKey(1);
    else
      ASSERT_TRUE(Tap(step.what));
    EXPECT_EQ(IconsOn(), step.iconsOn);
  }
  EXPECT_EQ(SceneName(), "LoadingScene");
}

}  // namespace
}  // namespace app::test
