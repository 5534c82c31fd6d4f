#pragma once
// The values the physics facade hands to Box2D, and the ranges it is made
// for. Box2D asserts on some values past them (a radius of 1e30) and its
// time-of-impact solver never finishes on others (a mass of 1e30), so a
// setting outside its range is refused wherever it came from (scene file,
// --set or code): one error line naming the object and field, and the
// component goes back to its last good value.
//
// The mechanism is engine/core/ValueGuard.h; Keep() runs where the settings
// are applied, at every physics step.
#include "engine/core/ValueGuard.h"

namespace ty {

namespace limits {
inline constexpr float kUnits = 1e4f;  // sizes and positions
inline constexpr Limit kPosition{-kUnits, kUnits};
inline constexpr Limit kSize{0, kUnits, true};
inline constexpr Limit kRadius{0, kUnits};
inline constexpr Limit kMass{0, 1e5f};  // 0: from the colliders' densities
inline constexpr Limit kDensity{0, 1e5f};
inline constexpr Limit kFriction{0, 100};
inline constexpr Limit kBounciness{0, 10};
inline constexpr Limit kGravityScale{-100, 100};
inline constexpr Limit kDrag{0, 1e4f};
inline constexpr Limit kSpeed{-1e5f, 1e5f};         // units/s
inline constexpr Limit kAngularSpeed{-1e7f, 1e7f};  // deg/s
inline constexpr Limit kAngle{-1e5f, 1e5f};         // degrees
inline constexpr Limit kFrequency{0, 1000};         // Hz
inline constexpr Limit kDampingRatio{0, 1000};
inline constexpr Limit kMotorTorque{0, 1e8f};
}  // namespace limits

}  // namespace ty
