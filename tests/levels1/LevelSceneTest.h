#pragma once
// A level scene opened from its file on a fresh engine, a finger on its
// joystick and taps on its buttons, and the check that its controls are big
// and apart, for the scene tests of the levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Screen.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TouchTargets.h"
#include "engine/ui/UISystem.h"
#include "tests/support/TestEngine.h"
#include "world/CameraSmoothFollow.h"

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

  Rect ScreenRect(const char* name) {
    Rect r;
    GameObject* g = GameObject::Find(name);
    EXPECT_NE(g, nullptr) << name;
    if (g) {
      EXPECT_TRUE(engine->ui().ScreenRectOf(g, r)) << name;
    }
    return r;
  }

  // A tap on a button: down in one frame, up in the next.
  void Tap(const char* name) {
    const Vec2 at = ScreenRect(name).Center();
    engine->input().InjectPointerDown(3, at);
    engine->Frame();
    engine->input().InjectPointerUp(3, at);
    engine->Frame();
  }

  // A two-machine level on a 4:3, a 16:9 and a 20:9 screen: the first
  // machine's controls fit (see ExpectControlsFit), and after the swap sign
  // the second's.
  using Controls = std::vector<const char*>;
  void ExpectBothPanelsFit(const std::string& scene, const Controls& first, const Controls& second);

  // The swap sign of a two-machine level, tapped 0 to 3 times on a fresh
  // level: after each tap only the control set of the machine in turn shows
  // and the camera follows that machine. Sets and machines in switching order.
  void ExpectSwapCycle(const std::string& scene, const std::pair<const char*, const char*> sets,
                       const std::pair<const char*, const char*> machines) {
    for (int taps = 0; taps < 4; ++taps) {
      SCOPED_TRACE(std::to_string(taps) + " taps");
      OpenLevel(scene);
      for (int i = 0; i < taps; ++i) Tap("SwapBtn");
      const bool second = taps % 2 == 1;
      EXPECT_NE(GameObject::Find(second ? sets.second : sets.first), nullptr);
      EXPECT_EQ(GameObject::Find(second ? sets.first : sets.second), nullptr);
      auto* follow = GameObject::Find("Main Camera")->GetComponent<CameraSmoothFollow>();
      ASSERT_TRUE(follow && follow->target);
      EXPECT_EQ(follow->target->name, second ? machines.second : machines.first);
    }
  }

 private:
  bool held_ = false;
};

// Every named control is on screen, as big as TouchTargets asks for its kind
// (drive buttons and joysticks by their tag), inside the screen by the edge margin and
// apart from the others and from the shell's buttons and goal ring by the
// gap: along one axis, so diagonal neighbours count as close too.
inline void ExpectControlsFit(const std::vector<const char*>& controls) {
  namespace TT = TouchTargets;
  const float screenH = static_cast<float>(Screen::Get().height());
  const float toScreen = screenH / TT::kReferenceHeight;
  const float margin = TT::MmToUnits(TT::kMinEdgeMm) * toScreen - 0.5f;
  const float gap = TT::MmToUnits(TT::kMinGapMm) * toScreen - 0.5f;
  std::vector<Rect> placed;
  for (const char* shell : {"PausedBtn", "PopupBtn", "RadialBack"}) {
    Rect r;
    ASSERT_TRUE(GameObject::Find(shell)->GetComponent<RectTransform>()->ScreenRect(r)) << shell;
    placed.push_back(r);
  }
  for (const char* name : controls) {
    SCOPED_TRACE(name);
    GameObject* g = GameObject::Find(name);
    ASSERT_NE(g, nullptr);
    Rect r;
    ASSERT_TRUE(g->GetComponent<RectTransform>()->ScreenRect(r));
    const TT::Kind kind = TT::KindOfTag(g->tag);
    EXPECT_GE(std::min(r.w, r.h) / toScreen + 0.5f, TT::MinUnits(kind));
    EXPECT_GE(r.x, margin);
    EXPECT_LE(r.x + r.w, Screen::Get().width() - margin);
    EXPECT_GE(r.y, margin);
    EXPECT_LE(r.y + r.h, screenH - margin);
    for (const Rect& o : placed) {
      const bool apart = r.x + r.w + gap <= o.x || o.x + o.w + gap <= r.x ||
                         r.y + r.h + gap <= o.y || o.y + o.h + gap <= r.y;
      EXPECT_TRUE(apart) << "closer than " << TT::kMinGapMm << " mm to another control";
    }
    placed.push_back(r);
  }
}

inline void LevelSceneTest::ExpectBothPanelsFit(const std::string& scene, const Controls& first,
                                                const Controls& second) {
  for (auto [w, h] : {std::pair{1024, 768}, std::pair{1280, 720}, std::pair{2400, 1080}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    OpenLevel(scene, w, h);
    ExpectControlsFit(first);
    Tap("SwapBtn");
    ExpectControlsFit(second);
  }
}

}  // namespace ty::test
