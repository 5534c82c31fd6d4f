// The main menu and its popups switch the cross-promotion icon canvas: the
// persistent object that carries the icon feed component and a canvas.
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "tests/app/AppTestSupport.h"

namespace app::test {
namespace {

// Stands in for the icon feed where the build has none: only its type name
// matters to the menu, which finds the feed by that name.
class IconFeedStandIn : public ty::Component {
 public:
  static const ty::TypeInfo& Info() {
    static ty::TypeInfo* info = [] {
      auto* t = new ty::TypeInfo();
      t->name = "ServerIconAD";
      t->base = &ty::Component::StaticType();
      t->create = [] { return std::make_shared<IconFeedStandIn>(); };
      ty::TypeRegistry::Get().Add(t);
      return t;
    }();
    return *info;
  }
  const ty::TypeInfo& Type() const override { return Info(); }
};

const ty::TypeInfo& FeedType() {
  if (const ty::TypeInfo* real = ty::TypeRegistry::Get().Find("ServerIconAD")) return *real;
  return IconFeedStandIn::Info();
}

class IconCanvasTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    Open("Feed", [](ty::Scene& s) {
      ty::GameObject* feed = s.CreateObject("IconFeed");
      feed->AddComponent<ty::RectTransform>();
      feed->AddComponent<ty::Canvas>()->renderMode = ty::RenderMode::ScreenSpaceCamera;
      feed->AddComponent(FeedType());
    });
    feed = scene().FindByName("IconFeed", false);
    ty::GameObject::DontDestroyOnLoad(feed);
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
