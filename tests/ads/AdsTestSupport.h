#pragma once
// Shared pieces of the ad tests: a headless engine whose log lines are kept
// with the real time they were written at, frame helpers, taps, and the
// small scenes the ad manager needs.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Input.h"
#include "engine/ui/UISystem.h"
#include "tests/support/TestEngine.h"

namespace adstest {

struct LogLine {
  ty::LogLevel level;
  std::string text;
  double realTime;
};

class AdsTestBase : public ty::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ty::Log::SetSink(&AdsTestBase::Sink, this);
    Defaults();
  }
  void TearDown() override {
    ty::Log::SetSink(nullptr, nullptr);
    EngineTest::TearDown();
  }
  // A fresh engine (same settings defaults), e.g. in a loop over table rows.
  void Restart(ty::EngineConfig cfg = {}) {
    StartEngine(std::move(cfg));
    lines.clear();
    Defaults();
  }
  virtual void Defaults() {
    Set("gate.enabled", "0");
    Set("url.dryRun", "1");
    // The flow of the game's calls is tested here; the cap has its own tests.
    Set("ads.interstitialInterval", "0");
  }
  void Set(const std::string& key, const std::string& value) { engine->settings().Set(key, value); }
  // A scene with nothing in it, for the stand-ins' own tests.
  void OpenEmpty() {
    OpenScene("AdsEmpty", [](ty::Scene& s) { s.CreateObject("Ground"); });
  }
  // A scene whose whole screen is one button under the ad layers; its
  // clicks count into clicks.
  void OpenUnderlay(int sortingOrder, int& clicks) {
    OpenScene("AdsUnder", [sortingOrder, &clicks](ty::Scene& s) {
      ty::GameObject* c = s.CreateObject("UnderCanvas");
      c->AddComponent<ty::RectTransform>();
      c->AddComponent<ty::Canvas>()->sortingOrder = sortingOrder;
      ty::GameObject* b = s.CreateObject("Under", c);
      auto* rt = b->AddComponent<ty::RectTransform>();
      rt->anchorMin = {0, 0};
      rt->anchorMax = {1, 1};
      rt->sizeDelta = {0, 0};
      b->AddComponent<ty::Image>();
      b->AddComponent<ty::Button>()->onClick.AddListener([&clicks] { ++clicks; });
    });
  }

  void RunSeconds(double seconds) {
    engine->RunFrames(static_cast<int>(std::ceil(seconds / engine->config().frameTime - 1e-6)));
  }
  bool RunUntil(const std::function<bool()>& done, double maxSeconds = 10) {
    return engine->RunUntil(done, maxSeconds);
  }

  int Count(const std::string& exact) const {
    int n = 0;
    for (auto& l : lines) n += l.text == exact;
    return n;
  }
  int CountPrefix(const std::string& prefix) const {
    int n = 0;
    for (auto& l : lines) n += l.text.rfind(prefix, 0) == 0;
    return n;
  }
  const LogLine* First(const std::string& prefix) const {
    for (auto& l : lines)
      if (l.text.rfind(prefix, 0) == 0) return &l;
    return nullptr;
  }

  // A button pressed as a tap would press it; false when no such active object.
  bool Tap(const std::string& name) {
    ty::GameObject* g = ty::GameObject::Find(name);
    auto* b = g ? g->GetComponent<ty::Button>() : nullptr;
    if (!b) return false;
    b->Press();
    return true;
  }
  // A real pointer press and release at a screen point, over two frames.
  void TapAt(ty::Vec2 screen) {
    engine->input().InjectPointerDown(0, screen);
    engine->Frame();
    engine->input().InjectPointerUp(0, screen);
    engine->Frame();
  }
  ty::Rect ScreenRect(const std::string& name) {
    ty::Rect r;
    ty::GameObject* g = ty::GameObject::Find(name);
    EXPECT_TRUE(g && engine->ui().ScreenRectOf(g, r)) << name;
    return r;
  }

  std::vector<LogLine> lines;

 private:
  static void Sink(ty::LogLevel level, std::string_view text, void* self) {
    static_cast<AdsTestBase*>(self)->lines.push_back(
        {level, std::string(text), ty::Time::realtimeSinceStartup});
  }
};

}  // namespace adstest
