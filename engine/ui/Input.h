#pragma once
// CONTRACT STUB: the UI/input owner replaces this file, keeping these members.
#include <string>

#include "engine/core/Math.h"

union SDL_Event;

namespace ty {

// Pointers (mouse and each touch finger), keys and axes, per frame. Screen
// points are in pixels with the origin at the bottom left, y up.
class Input {
 public:
  void BeginFrame() {}
  void HandleEvent(const SDL_Event&) {}
  // Synthetic input from scripts and tests; takes effect in this frame's step 1.
  void InjectPointerDown(int id, Vec2 screen) { (void)id; (void)screen; }
  void InjectPointerMove(int id, Vec2 screen) { (void)id; (void)screen; }
  void InjectPointerUp(int id) { (void)id; }
  // Key names as SDL spells them ("Escape", "Left", "A", "Space").
  void InjectKey(const std::string& key, bool down) { (void)key; (void)down; }
};

}  // namespace ty
