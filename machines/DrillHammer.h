#pragma once
// The driller's hammering bit: a body on a slider under the drill's arm,
// struck out and pulled back in time with the rod's animation while that
// animation runs (the level switches it with the drill), drawn in and held
// while it does not. Each strike meets a stone with the bit's own speed,
// which the arm alone is too slow to give.
#include "engine/core/Object.h"
#include "engine/physics/Joint2D.h"

namespace ty {
class Animator;
}

class DrillHammer : public ty::Component {
  TY_COMPONENT(DrillHammer, ty::Component)
 public:
  ty::Ref<ty::GameObject> rod;  // carries the Animator that runs with the drill
  float strikeSpeed = 4;        // units/s along the slider, out and back
  float holdSpeed = 2;          // drawing in while the drill is off

  // The bit is striking out now (else it is coming back or held in).
  bool Striking() const;
  // Sets the slider's motor for this moment.
  void Step();

  void FixedUpdate() override;

 private:
  // The rod's animation, while it runs.
  const ty::Animator* Running() const;
};
