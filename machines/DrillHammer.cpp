/*
 * Drives the slider's motor from the phase of the rod's animation, asked afresh at each physics
 * step, so no strike state is stored here.
 */
#include "machines/DrillHammer.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Animator.h"

const ty::Animator* DrillHammer::Running() const {
  const ty::Animator* a = rod ? rod->GetComponent<ty::Animator>() : nullptr;
  return a && a->enabled() && rod->activeInHierarchy() ? a : nullptr;
}

bool DrillHammer::Striking() const {
  const ty::Animator* a = Running();
  const float cycle = a ? a->cycleLength() : 0;
  // The first half of a cycle strikes: at time 4.5 with cycle 2 the remainder is 0.5, below 1, so
  // the bit goes out.
  return cycle > 0 && std::fmod(a->time(), cycle) < cycle / 2;
}

void DrillHammer::Step() {
  auto* slider = GetComponent<ty::SliderJoint2D>();
  if (!slider) {
    ty::Log::Error("drill: \"" + name() + "\" has no slider for its bit");
    SetEnabled(false);
    return;
  }
  slider->motor.motorSpeed = !Running() ? -holdSpeed : (Striking() ? strikeSpeed : -strikeSpeed);
}

void DrillHammer::FixedUpdate() {
  Step();
}

TY_REGISTER(DrillHammer) {
  t.Field("rod", &DrillHammer::rod);
  t.Field("strikeSpeed", &DrillHammer::strikeSpeed);
  t.Field("holdSpeed", &DrillHammer::holdSpeed);
}
