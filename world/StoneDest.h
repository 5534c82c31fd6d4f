#pragma once
// Stones broken by a running drill. Each hard knock while the drill runs
// darkens the stone's crack overlay (its child 0) by a fifth; a knock on a
// fully cracked stone breaks it: the stone goes, with a puff of dust
// ("Puff1") and a crunch ("StoneBreak").
#include "engine/core/Object.h"

class World2Level2StoneDest : public ty::Component {
  TY_COMPONENT(World2Level2StoneDest, ty::Component)
 public:
  // The level's "the drill runs" flag; the level folder, above this one,
  // hands it in. Unset, the drill never runs.
  static inline const bool* DrillRunning = nullptr;

  void OnCollisionEnter2D(const ty::Collision2D& collision) override;
  // One knock at that relative speed.
  void Knock(float speed);
};
