#pragma once
// Glides the camera after its target (critically damped) and keeps it
// inside a box of allowed positions.
#include <cmath>

#include "engine/core/Object.h"

class CameraSmoothFollow : public ty::Component {
  TY_COMPONENT(CameraSmoothFollow, ty::Component)
 public:
  ty::Ref<ty::GameObject> target;
  float smoothTime = 0.3f;
  float PosY = 0;
  ty::Vec3 velocity;
  float minX = 0, maxX = 0;
  float minY = 0, maxY = 0;

  void LateUpdate() override;

  // One critically damped step of current toward goal; vel is carried.
  static float SmoothDamp(float current, float goal, float& vel, float smoothTime, float dt);

 private:
  // The spring's decay for the last omega and frame time: both rarely change.
  float keptOmega_ = NAN, keptDt_ = NAN, keptDecay_ = 1;
};
