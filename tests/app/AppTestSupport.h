#pragma once
// A headless engine for the app shell's tests: class-level hand-off values
// start fresh in every test (every engine resets them), scenes built in code
// go with the engine, and nothing leaves the machine (no URL is opened, no
// parental gate waits).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/BgSoundController.h"
#include "app/GameManager.h"
#include "app/LoadingScene.h"
#include "app/MainMenu.h"
#include "app/SafeAreaDetection.h"
#include "app/Selections.h"
#include "app/SubSelection.h"
#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "platform/services/AnalyticsService.h"
#include "tests/support/TestEngine.h"

namespace app::test {

class AppTest : public ty::test::EngineTest {
 protected:
  void SetUp() override {
    ty::EngineConfig cfg;
    Configure(cfg);
    StartEngine(cfg);
    auto& s = engine->settings();
    s.Set("url.dryRun", "1");
    s.Set("gate.enabled", "0");
  }
  // Lets a test change the engine's set-up before it starts.
  virtual void Configure(ty::EngineConfig&) {}

  // A scene built in code that scene changes can reach by name.
  void Register(const std::string& name, ty::SceneRegistry::Builder b) {
    engine->sceneRegistry().Register(name, std::move(b));
  }
  void Open(const std::string& name, ty::SceneRegistry::Builder b) {
    OpenScene(name, std::move(b));
  }
  // Opens a scene file of the game.
  void OpenFile(const std::string& name) {
    std::string error;
    ASSERT_TRUE(engine->OpenScene(name, &error)) << error;
  }
  std::string SceneName() const { return engine->activeScene().name(); }
  // Presses the shown object at its centre in one frame and lets go in the
  // next, as a finger would; false when it is not on screen.
  bool Tap(const std::string& name) {
    ty::GameObject* g = ty::GameObject::Find(name);
    ty::Rect r;
    if (!g || !engine->ui().ScreenRectOf(g, r)) return false;
    engine->input().InjectPointerDown(0, r.Center());
    engine->Frame();
    engine->input().InjectPointerUp(0);
    engine->Frame();
    return true;
  }
  // Holds the back key for some frames.
  void HoldBackKey(int frames) {
    engine->input().InjectKey("Escape", true);
    engine->RunFrames(frames);
    engine->input().InjectKey("Escape", false);
    engine->Frame();
  }
  // Frames until the named scene is open; false after the game-time limit.
  bool RunUntilScene(const std::string& name, double seconds) {
    return engine->RunUntil([&] { return SceneName() == name; }, seconds);
  }
};

// The analytics log as short lines: "start MainMenu 0",
// "start Selection_Scene/Selection_Scene_Start 1", "design MainMenu:Play_Button:0".
inline std::vector<std::string> AnalyticsEvents() {
  std::vector<std::string> out;
  for (const auto& j : ty::AnalyticsService::ReadLog()) {
    const std::string kind = j.value("kind", "");
    if (kind == "progression") {
      std::string names;
      for (const auto& n : j["names"]) names += (names.empty() ? "" : "/") + n.get<std::string>();
      out.push_back(j.value("status", "") + " " + names + " " +
                    std::to_string(j.value("score", -1)));
    } else if (kind == "design") {
      out.push_back("design " + j.value("id", ""));
    } else if (kind == "ad") {
      out.push_back("ad " + j.value("action", "") + " " + j.value("placement", ""));
    }
  }
  return out;
}

inline ty::GameObject* MakeCanvas(ty::Scene& s, const std::string& name) {
  ty::GameObject* g = s.CreateObject(name);
  g->AddComponent<ty::RectTransform>();
  g->AddComponent<ty::Canvas>();
  return g;
}

inline ty::GameObject* MakeRect(ty::Scene& s, const std::string& name, ty::GameObject* parent,
                                ty::Vec2 anchorMin = {0, 0}, ty::Vec2 anchorMax = {1, 1}) {
  ty::GameObject* g = s.CreateObject(name, parent);
  auto* rt = g->AddComponent<ty::RectTransform>();
  rt->anchorMin = anchorMin;
  rt->anchorMax = anchorMax;
  rt->sizeDelta = {0, 0};
  return g;
}

}  // namespace app::test
