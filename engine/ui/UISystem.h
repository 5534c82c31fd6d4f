#pragma once
// CONTRACT STUB: the UI owner replaces this file, keeping these members.
#include "engine/core/Math.h"

namespace ty {

class Input;
class Renderer;
class GameObject;

// Canvases over the world, pointer dispatch to UI elements, and the modal
// overlay layer for dialogs and ads.
class UISystem {
 public:
  void DispatchPointers(Input&) {}
  void Render(Renderer&) {}
  void RenderOverlays(Renderer&) {}
  // The screen rectangle (pixels, origin bottom left) of a UI object; false
  // when the object is not under a canvas.
  bool ScreenRectOf(const GameObject* obj, Rect& out) const { (void)obj; (void)out; return false; }
};

}  // namespace ty
