#pragma once

namespace ty {

class Input;
class Renderer;

// Canvases over the world, pointer dispatch to UI elements, and the modal
// overlay layer for dialogs and ads.
class UISystem {
 public:
  void DispatchPointers(Input&) {}
  void Render(Renderer&) {}
  void RenderOverlays(Renderer&) {}
};

}  // namespace ty
