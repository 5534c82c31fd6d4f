/*
 * Builds canvases, rectangles and images for a scene, and gives UI tests a fixture that starts the
 * engine and reads results back. Trees are made from the canvas down while a scene is being built;
 * a test then works through the input and UI accessors, or calls Draw and checks single pixels
 * with PixelAt. Two components record the calls that reach them.
 */
#pragma once
// Small UI trees built in code for the UI and input tests.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIBuild.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIBuild.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "tests/support/TestEngine.h"

namespace ty::test {

using RectSpec = UIBuild::Layout;

inline GameObject* MakeCanvas(Scene& s, const std::string& name, int order = 0,
                              bool modal = false) {
  GameObject* g = s.CreateObject(name);
  g->AddComponent<RectTransform>();
  auto* c = g->AddComponent<Canvas>();
  c->sortingOrder = order;
  c->modal = modal;
  return g;
}

inline GameObject* MakeRect(Scene& s, const std::string& name, GameObject* parent,
                            const RectSpec& r) {
  GameObject* g = s.CreateObject(name, parent);
  UIBuild::Place(g, r);
  return g;
}

inline Image* AddImage(GameObject* g, Color c = Color::White()) {
  auto* img = g->AddComponent<Image>();
  img->color = c;
  return img;
}

// A pad that records what it is told.
class RecordingPad : public Component, public PointerHandler {
  TY_COMPONENT(RecordingPad, Component)
 public:
  // One entry for each call in order of arrival, the kind followed by the pointer id: a press of
  // pointer 0 adds down0.
  std::vector<std::string> calls;
  PointerEvent last;
  // Sum of the deltas of all drags since the component was made; a new press does not reset it.
  Vec2 dragged;
  void OnPointerDown(const PointerEvent& e) override { Note("down", e); }
  void OnDrag(const PointerEvent& e) override {
    dragged += e.delta;
    Note("drag", e);
  }
  void OnPointerUp(const PointerEvent& e) override { Note("up", e); }
  void OnPointerClick(const PointerEvent& e) override { Note("click", e); }

 private:
  void Note(const char* what, const PointerEvent& e) {
    calls.push_back(std::string(what) + std::to_string(e.pointerId));
    last = e;
  }
};

// A target for scene-set button actions.
class ClickCounter : public Component {
  TY_COMPONENT(ClickCounter, Component)
 public:
  int clicks = 0;
  void Count() { ++clicks; }
};

class UITest : public EngineTest {
 protected:
  // A fresh engine with the given screen size.
  void UseScreen(int w, int h) {
    EngineConfig cfg;
    cfg.width = w;
    cfg.height = h;
    StartEngine(cfg);
  }
  Input& input() { return engine->input(); }
  UISystem& ui() { return engine->ui(); }
  Rect ScreenRect(const std::string& name) {
    Rect r;
    // A failure here does not stop the test: it goes on with the default rectangle.
    EXPECT_TRUE(ui().ScreenRectOf(scene().FindByName(name, false), r)) << name;
    return r;
  }
  Vec2 Center(const std::string& name) { return ScreenRect(name).Center(); }
  // Draws one frame and keeps its pixels for PixelAt.
  void Draw() {
    engine->RequestRender();
    engine->Frame();
    Renderer& r = engine->renderer();
    frameW = r.width();
    frameH = r.height();
    frame.assign(static_cast<size_t>(frameW) * static_cast<size_t>(frameH), 0);
    // The pitch is in bytes, hence width times 4. A failed read leaves only Draw; the calling test
    // runs on.
    ASSERT_EQ(
        SDL_RenderReadPixels(r.sdl(), nullptr, SDL_PIXELFORMAT_ARGB8888, frame.data(), frameW * 4),
        0);
  }
  // A pixel of the last drawn frame in screen coordinates (origin bottom left).
  Color PixelAt(Vec2 screen) {
    // Rows are stored top first, so y is turned over: at a height of 100, screen y 0 is row 99.
    int x = static_cast<int>(screen.x), y = frameH - 1 - static_cast<int>(screen.y);
    // Before the first Draw both sizes are 0, so every position counts as outside.
    if (x < 0 || y < 0 || x >= frameW || y >= frameH) return Color::Clear();
    uint32_t px =
        frame[static_cast<size_t>(y) * static_cast<size_t>(frameW) + static_cast<size_t>(x)];
    // Alpha is the top byte, then red, green and blue: 0xff8000ff gives red 128/255, green 0, blue
    // 1, alpha 1.
    return {static_cast<float>((px >> 16) & 0xff) / 255.f,
            static_cast<float>((px >> 8) & 0xff) / 255.f, static_cast<float>(px & 0xff) / 255.f,
            static_cast<float>(px >> 24) / 255.f};
  }
  std::vector<uint32_t> frame;
  int frameW = 0, frameH = 0;
};

inline void ExpectRectNear(const Rect& got, const Rect& want, float tol = 0.05f) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.w, want.w, tol);
  EXPECT_NEAR(got.h, want.h, tol);
}

}  // namespace ty::test
