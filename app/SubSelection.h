#pragma once
// Level selection: the five level buttons of the chosen world.
#include "engine/core/Object.h"

class SubSelection : public ty::Component {
  TY_COMPONENT(SubSelection, ty::Component)
 public:
  // The number (1 to 10) of the level button that opened the current level.
  static inline int MyBtnNumber = 0;

  ty::Ref<ty::GameObject> World1;
  ty::Ref<ty::GameObject> World2;

  // The scene a level button opens: "World1Level1" for 1 ... "World2Level5"
  // for 10; empty for any other number.
  static std::string LevelSceneName(int number);

  void Start() override;
  void Update() override;

  void World1Levels(int LevelNumber);
  void BackScene();
};
