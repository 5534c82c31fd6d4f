#pragma once
union SDL_Event;

namespace ty {

// Pointers (mouse and each touch finger), keys and axes, per frame.
class Input {
 public:
  void BeginFrame() {}
  void HandleEvent(const SDL_Event&) {}
};

}  // namespace ty
