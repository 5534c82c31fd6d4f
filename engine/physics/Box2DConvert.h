#pragma once
// Conversions between our vectors and Box2D's, shared by the physics files.
#include <box2d/b2_math.h>

#include <cmath>

#include "engine/core/Math.h"

namespace ty {

inline b2Vec2 ToB2(Vec2 v) { return {v.x, v.y}; }
inline Vec2 ToVec(const b2Vec2& v) { return {v.x, v.y}; }
inline bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace ty
