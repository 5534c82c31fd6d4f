/*
 * Sets up a camera and sprites in a scene, draws the world and reads single pixels back as
 * colours. A test adds its objects first, then calls Draw, then At, which reads what that draw
 * left. Near compares two colours and Describe turns one into text.
 */
#pragma once
// Helpers for tests that draw the world headless and read pixels back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/support/TestEngine.h"

namespace ty::test {

// Alpha is not compared. The default tolerance is about 15 steps of an 8-bit channel (0.06 * 255 =
// 15.3).
inline bool Near(Color a, Color b, float tol = 0.06f) {
  return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol;
}

inline std::string Describe(Color c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

class RenderFixture : public EngineTest {
 protected:
  static Camera* AddCamera(Scene& s, Vec3 pos = {}, float size = 5, Color bg = Color::Black()) {
    GameObject* g = s.CreateObject("Main Camera");
    g->tag = "MainCamera";
    g->transform().SetLocalPosition(pos);
    auto* cam = g->AddComponent<Camera>();
    cam->orthographicSize = size;
    cam->backgroundColor = bg;
    return cam;
  }
  static SpriteRenderer* AddSprite(Scene& s, const std::string& name, const std::string& picture,
                                   Vec3 pos, Vec2 size = {1, 1}, int order = 0) {
    GameObject* g = s.CreateObject(name);
    g->transform().SetLocalPosition(pos);
    auto* sr = g->AddComponent<SpriteRenderer>();
    sr->sprite = picture;
    sr->size = size;
    sr->sortingOrder = order;
    return sr;
  }
  void Draw() {
    engine->renderer().BeginFrame();
    engine->renderer().DrawWorld(*engine);
  }
  // The drawn colour at a world point.
  Color At(Vec2 world) {
    Camera* cam = Camera::main();
    Vec2 p = cam->WorldToScreenPoint(world);
    // Floor sends -0.5 to pixel -1, where a plain cast would give 0. The y is then flipped because
    // pixel rows count from the top: at height 100, a y of 0.5 reads row 99.
    int x = static_cast<int>(std::floor(p.x));
    int y = engine->renderer().height() - 1 - static_cast<int>(std::floor(p.y));
    return engine->renderer().ReadPixel(x, y);
  }
};

}  // namespace ty::test
