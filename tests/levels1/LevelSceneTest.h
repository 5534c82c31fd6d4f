#pragma once
// A level scene opened from its file on a fresh engine, and a finger on its
// joystick, for the scene tests of the levels.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/Input.h"
#include "engine/ui/UISystem.h"
#include "tests/support/TestEngine.h"

namespace ty::test {

class LevelSceneTest : public EngineTest {
 protected:
  // Opens the level on a fresh engine (no finger held), on a screen of that
  // size or the default one, and lets its first frames run.
  void OpenLevel(const std::string& scene, int width = 0, int height = 0) {
    EngineConfig cfg;
    if (width > 0) {
      cfg.width = width;
      cfg.height = height;
    }
    StartEngine(cfg);
    held_ = false;
    std::string error;
    ASSERT_TRUE(engine->OpenScene(scene, &error)) << error;
    engine->RunFrames(3);
  }

  // Finger 1 on the "Joystick" pushed by (dx, dy) half-sizes from its centre,
  // as the scripts do.
  void Stick(float dx, float dy) {
    Rect r;
    ASSERT_TRUE(engine->ui().ScreenRectOf(GameObject::Find("Joystick"), r));
    if (!held_) engine->input().InjectPointerDown(1, r.Center());
    engine->input().InjectPointerMove(1, r.Center() + Vec2{dx * r.w / 2, dy * r.h / 2});
    held_ = true;
  }
  void LetGo() {
    engine->input().InjectPointerUp(1);
    held_ = false;
  }

 private:
  bool held_ = false;
};

}  // namespace ty::test
