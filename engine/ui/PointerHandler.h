#pragma once
// Pointer events for UI elements. A component that wants presses, drags and
// releases also derives from PointerHandler:
//   class Stick : public ty::Component, public ty::PointerHandler { ... };
// A press goes to the top-most raycast target under the pointer and bubbles
// up to the nearest object with a live handler, which then captures that
// pointer: its drags and its release go to the same handler even outside its
// rectangle. A release over the handler that took the press is also a click.
#include "engine/core/Math.h"

namespace ty {

struct PointerEvent {
  int pointerId = 0;  // 0 the mouse, 1, 2, ... touch fingers
  Vec2 position;      // screen pixels, origin bottom left
  Vec2 delta;         // movement since the last event of this pointer
  Vec2 pressPosition;
};

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnPointerDown(const PointerEvent&) {}
  virtual void OnDrag(const PointerEvent&) {}
  virtual void OnPointerUp(const PointerEvent&) {}
  virtual void OnPointerClick(const PointerEvent&) {}
};

}  // namespace ty
