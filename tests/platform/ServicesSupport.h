#pragma once
// Shared by the device-service tests: pointer input on named UI objects and
// the analytics log without its time stamps.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Input.h"
#include "engine/ui/UISystem.h"
#include "platform/services/AnalyticsService.h"
#include "tests/support/TestEngine.h"

namespace ty::test {

class ServicesTest : public EngineTest {
 protected:
  void Set(const std::string& key, const std::string& value) { engine->settings().Set(key, value); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Frame();
  }
  // Centre of an active UI object on screen.
  Vec2 CenterOf(const std::string& name) {
    GameObject* g = GameObject::Find(name);
    Rect r;
    EXPECT_TRUE(g && engine->ui().ScreenRectOf(g, r)) << name << " is not on screen";
    return r.Center();
  }
  void Press(const std::string& name, int id = 0) {
    engine->input().InjectPointerDown(id, CenterOf(name));
    engine->Frame();
  }
  void MoveTo(Vec2 p, int id = 0) {
    engine->input().InjectPointerMove(id, p);
    engine->Frame();
  }
  void Release(int id = 0) {
    engine->input().InjectPointerUp(id);
    engine->Frame();
  }
  void Tap(const std::string& name, int id = 0) {
    Press(name, id);
    Release(id);
  }
  // The analytics lines, stamps removed (each must have one).
  static std::vector<nlohmann::json> Events(const std::string& kind = "") {
    std::vector<nlohmann::json> out = AnalyticsService::ReadLog(kind);
    for (auto& j : out) {
      EXPECT_TRUE(j.contains("time") && j["time"].is_string()) << j.dump();
      j.erase("time");
    }
    return out;
  }
};

}  // namespace ty::test
