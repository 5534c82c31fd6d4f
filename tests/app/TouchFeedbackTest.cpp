// Every touch is answered: a button's press sound, a locked card's wiggle
// and soft "not yet", and the back key going back one screen or pausing.
#include <gtest/gtest.h>

#include "app/LockedCard.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Button.h"
#include "engine/ui/UISound.h"
#include "platform/Preferences.h"
#include "tests/app/AppTestSupport.h"

namespace app::test {
namespace {

// Opens small scenes or real scene files, presses through injected input and checks sound, look
// and resulting scene one or more frames later.
class TouchFeedbackTest : public AppTest {
 protected:
  // Listens only to the source shared by the UI sounds. A button's own AudioSource is a different
  // object and does not count, and having no shared source yet counts as silence.
  bool Heard() {
    ty::AudioSource* s = ty::UISound::Source();
    return s && s->isPlaying();
  }
  // A scene with one button carrying the given actions.
  void OpenButton(const std::string& clickSound, bool ownSound) {
    Open("Buttons", [=](ty::Scene& s) {
      ty::GameObject* canvas = s.CreateObject("Canvas");
      canvas->AddComponent<ty::RectTransform>();
      canvas->AddComponent<ty::Canvas>();
      ty::GameObject* own = s.CreateObject("Own");
      // Must not start by itself when the scene opens: only the button's action may play it.
      own->AddComponent<ty::AudioSource>()->playOnAwake = false;
      ty::GameObject* b = s.CreateObject("Btn", canvas);
      // The test presses at {640, 360}, so this square has to cover that point.
      b->AddComponent<ty::RectTransform>()->sizeDelta = {300, 300};
      b->AddComponent<ty::Image>();
      auto* button = b->AddComponent<ty::Button>();
      button->clickSound = clickSound;
      if (ownSound) {
        // The action names its component and method as text, and it targets the separate "Own"
        // object, so its sound never comes from the button itself.
        ty::UIAction a;
        a.target = ty::Ref<ty::GameObject>(own);
        a.component = "AudioSource";
        a.method = "Play";
        button->onClick.actions.push_back(a);
      }
    });
    engine->Frame();
  }
};

TEST_F(TouchFeedbackTest, APressIsHeardOnceUnlessTheButtonHasASoundOfItsOwn) {
  struct Case {
    const char* what;
    std::string clickSound;
    bool ownSound, heard;
  } const cases[] = {
      {"a plain button", "click", false, true},
      {"one that plays its own sound", "click", true, false},
      {"one made silent", "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenButton(c.clickSound, c.ownSound);
    // Silence first: a sound left over from the previous case would otherwise pass for this press.
    EXPECT_FALSE(Heard());
    // The finger stays down through the checks below, so a sound that came only on release would
    // fail.
    engine->input().InjectPointerDown(0, {640, 360});
    engine->Frame();
    EXPECT_EQ(Heard(), c.heard) << "heard the moment it is pressed";
    auto* rt = ty::GameObject::Find("Btn")->GetComponent<ty::RectTransform>();
    EXPECT_LT(rt->displayScale, 1) << "and seen pressed";
    engine->input().InjectPointerUp(0);
    engine->RunFrames(30);
  }
}

TEST_F(TouchFeedbackTest, ALockedCardWigglesItsPadlockWithASoftSound) {
  struct Case {
    const char* scene;
    const char* card;
  } const cases[] = {{"Selections", "World2Btn"}, {"SubSelection", "Level3Btn"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    // A static, so a value left by an earlier test or case would carry over into this scene.
    Selections::LevelNumber = 1;
    OpenFile(c.scene);
    engine->Frame();
    ty::GameObject* card = ty::GameObject::Find(c.card);
    ASSERT_TRUE(card);
    // The padlock has to be the card's first child.
    ty::Transform& lock = *card->transform().GetChild(0);
    // The lambda is called on the spot and gives the centre of the card as laid out, so the press
    // follows the scene file instead of fixed pixels.
    engine->input().InjectPointerDown(0, [&] {
      ty::Rect r;
      engine->ui().ScreenRectOf(card, r);
      return r.Center();
    }());
    engine->Frame();
    EXPECT_EQ(card->GetComponent<LockedCard>()->wiggles, 1);
    EXPECT_TRUE(Heard());
    // The swing goes through zero, so one sample could miss it. The largest angle over 20 frames
    // is kept, without its sign.
    float widest = 0;
    for (int i = 0; i < 20; ++i) {
      engine->Frame();
      widest = std::max(widest, std::fabs(lock.localRotation()));
    }
    EXPECT_GT(widest, 8) << "the padlock shakes";
    engine->input().InjectPointerUp(0);
    engine->RunFrames(30);
    EXPECT_NEAR(lock.localRotation(), 0, 0.01f) << "and comes to rest upright";
    // Checked after the release too, since a tap could open something on either half.
    EXPECT_EQ(SceneName(), c.scene) << "a locked card opens nothing";
  }
}

TEST_F(TouchFeedbackTest, AnOpenCardTakesThePressItself) {
  // Stored before the scene opens. Without this entry the same card counts as locked, as in the
  // test above.
  ty::Preferences::SetInt("world2", 1);
  OpenFile("Selections");
  engine->Frame();
  ty::GameObject* card = ty::GameObject::Find("World2Btn");
  ty::Rect r;
  ASSERT_TRUE(engine->ui().ScreenRectOf(card, r));
  engine->input().InjectPointerDown(0, r.Center());
  engine->Frame();
  // The LockedCard component is still there on an open card, but must leave the press alone.
  EXPECT_EQ(card->GetComponent<LockedCard>()->wiggles, 0);
  EXPECT_TRUE(Heard()) << "its own click";
  engine->input().InjectPointerUp(0);
  engine->Frame();
  // The tap went through to the card's own action, which records the chosen world.
  EXPECT_EQ(Selections::LevelNumber, 2);
}

TEST_F(TouchFeedbackTest, TheBackKeyGoesBackOneScreenOrPausesALevel) {
  struct Case {
    const char* from;
    const char* to;  // "" stays, pausing
  } const cases[] = {
      {"Selections", "MainMenu"}, {"SubSelection", "Selections"}, {"World1Level1", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    Selections::LevelNumber = 1;
    OpenFile(c.from);
    engine->RunFrames(30);
    HoldBackKey(3);
    // Going back passes through LoadingScene, whose static SceneName holds the screen it is
    // heading for. Pausing stays in the same scene and only opens a popup.
    if (*c.to) {
      EXPECT_EQ(SceneName(), "LoadingScene");
      EXPECT_EQ(LoadingScene::SceneName, c.to);
    } else {
      EXPECT_EQ(SceneName(), c.from);
      ty::GameObject* popup = ty::GameObject::Find("FinalPopup");
      ASSERT_TRUE(popup) << "the pause popup opens";
      EXPECT_TRUE(ty::GameObject::Find("PauseBox"));
      HoldBackKey(3);  // once: held or pressed again, it does not toggle
      EXPECT_TRUE(ty::GameObject::Find("FinalPopup"));
    }
  }
}

}  // namespace
}  // namespace app::test
