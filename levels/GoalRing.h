#pragma once
// The goal ring of the level screen: the image "Radial", filled radially
// from 0 to 1, and the text "RadialNumber" showing the fill as a whole
// percentage. The ring moves a fixed step per frame, whatever the frame's
// length. The level controllers and the drop-zone shadow share it.
#include <functional>

namespace ty {
class Image;
class Text;
}  // namespace ty

struct GoalRing {
  static constexpr float kStep = 0.01f;
  static constexpr float kFadeSeconds = 0.5f;

  ty::Image* ring = nullptr;
  ty::Text* number = nullptr;  // may be missing

  // One step up, the number black; false (nothing done) once the ring is full.
  bool Fill();
  // One step down; the number goes invisible once the ring is empty.
  void Drain();
  // Fades ring and number out; done runs when the number has faded (at
  // once without a number).
  void FadeOut(std::function<void()> done);
};
