#include "world/CameraSmoothFollow.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"

namespace {

// One axis of the spring with the frame's decay, which is the same for all
// three axes, worked out by the caller.
float Damp(float current, float goal, float& vel, float omega, float decay, float dt) {
  float x0 = current - goal;
  float c = vel + omega * x0;
  float x = (x0 + c * dt) * decay;
  vel = (vel - omega * c * dt) * decay;
  return goal + x;
}

float Omega(float smoothTime) {
  float tau = std::max(smoothTime, 1e-4f);
  return 2.0f / tau;
}

}  // namespace

float CameraSmoothFollow::SmoothDamp(float current, float goal, float& vel, float smoothTime,
                                     float dt) {
  // Exact solution of the critically damped spring x'' = -w^2 x - 2 w x'
  // over dt, so large frames neither overshoot nor blow up.
  const float omega = Omega(smoothTime);
  return Damp(current, goal, vel, omega, std::exp(-omega * dt), dt);
}

void CameraSmoothFollow::LateUpdate() {
  ty::GameObject* t = target.get();
  if (!t) return;
  float dt = ty::Time::deltaTime;
  ty::Vec3 goal = t->transform().TransformPoint({0, PosY, -20});
  ty::Vec3 cur = transform().position();
  const float omega = Omega(smoothTime);
  if (omega != keptOmega_ || dt != keptDt_) {
    keptOmega_ = omega;
    keptDt_ = dt;
    keptDecay_ = std::exp(-omega * dt);
  }
  const float decay = keptDecay_;
  ty::Vec3 next{Damp(cur.x, goal.x, velocity.x, omega, decay, dt),
                Damp(cur.y, goal.y, velocity.y, omega, decay, dt),
                Damp(cur.z, goal.z, velocity.z, omega, decay, dt)};
  // std::clamp asserts lo <= hi; a scene with crossed limits gets the lower one.
  next.x = std::min(std::max(next.x, minX), std::max(minX, maxX));
  next.y = std::min(std::max(next.y, minY), std::max(minY, maxY));
  transform().SetPosition(next);
}

TY_REGISTER(CameraSmoothFollow) {
  t.Field("target", &CameraSmoothFollow::target);
  t.Field("smoothTime", &CameraSmoothFollow::smoothTime);
  t.Field("PosY", &CameraSmoothFollow::PosY);
  t.Field("velocity", &CameraSmoothFollow::velocity);
  t.Field("minX", &CameraSmoothFollow::minX);
  t.Field("maxX", &CameraSmoothFollow::maxX);
  t.Field("minY", &CameraSmoothFollow::minY);
  t.Field("maxY", &CameraSmoothFollow::maxY);
}
