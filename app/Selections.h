#pragma once
// World selection: two world buttons, World 2 locked until it is earned.
#include "engine/core/Object.h"

class Selections : public ty::Component {
  TY_COMPONENT(Selections, ty::Component)
 public:
  // The world whose level panel the level selection shows (0: none chosen).
  static inline int LevelNumber = 0;

  void Start() override;
  void Update() override;

  void WorldBtn(int num);
  void BackScene();
};
