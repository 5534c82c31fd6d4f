// The level shell prefab serves any level: its buttons find the level
// controller by type, whatever the level's object is called.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Input.h"
#include "engine/ui/UISystem.h"
#include "levels/LevelController.h"
#include "tests/support/TestEngine.h"

namespace ty {
namespace {

class LevelShellTest : public test::EngineTest {
 protected:
  // The shell alone, as a second-world level would place it.
  void OpenShell() {
    OpenScene("ShellOnly", [this](Scene& s) {
      std::string error;
      GameObject* root = LoadPrefab(*engine, "LevelShell", s, nullptr, error);
      ASSERT_NE(root, nullptr) << error;
      root->name = "World2Level3";
      auto* level = static_cast<World2Level3*>(root->AddComponent(World2Level3::StaticType()));
      level->UiBtns = Ref<GameObject>(s.FindByName("UiBtns", false));
      level->FinalPopup = Ref<GameObject>(s.FindByName("FinalPopup", false));
      level->Controls() = Ref<GameObject>(s.FindByName("Controls", false));
    });
    engine->RunFrames(2);
  }
  void Tap(const std::string& name) {
    Rect r;
    ASSERT_TRUE(engine->ui().ScreenRectOf(GameObject::Find(name), r)) << name;
    engine->input().InjectPointerDown(1, r.Center());
    engine->input().InjectPointerUp(1, r.Center());
    engine->Frame();
  }
  bool Shown(const std::string& name) { return GameObject::Find(name) != nullptr; }
};

TEST_F(LevelShellTest, PauseAndResumeReachTheControllerByType) {
  OpenShell();
  ASSERT_FALSE(Shown("FinalPopup"));
  ASSERT_TRUE(Shown("Controls"));
  Tap("PausedBtn");
  EXPECT_TRUE(Shown("FinalPopup"));
  EXPECT_FALSE(Shown("UiBtns"));
  EXPECT_FALSE(Shown("Controls"));
  Tap("CrossBtn");
  EXPECT_FALSE(Shown("FinalPopup"));
  EXPECT_TRUE(Shown("UiBtns"));
  EXPECT_TRUE(Shown("Controls"));
}

}  // namespace
}  // namespace ty
