#pragma once
// Conversions between our vectors and Box2D's, shared by the physics files.
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_math.h>
#include <box2d/b2_polygon_shape.h>

#include <cmath>

#include "engine/core/Math.h"

namespace ty {

inline b2Vec2 ToB2(Vec2 v) {
  return {v.x, v.y};
}
inline Vec2 ToVec(const b2Vec2& v) {
  return {v.x, v.y};
}
inline bool Finite(Vec2 v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}

// Copies a shape's numbers over another of the same kind, as a reshape in
// place does; false for kinds that cannot be copied over (chains own their
// vertex arrays).
inline bool CopyShapeOver(const b2Shape& src, b2Shape& dst) {
  if (src.GetType() != dst.GetType()) return false;
  switch (src.GetType()) {
    case b2Shape::e_circle:
      static_cast<b2CircleShape&>(dst) = static_cast<const b2CircleShape&>(src);
      return true;
    case b2Shape::e_polygon:
      static_cast<b2PolygonShape&>(dst) = static_cast<const b2PolygonShape&>(src);
      return true;
    case b2Shape::e_edge:
      static_cast<b2EdgeShape&>(dst) = static_cast<const b2EdgeShape&>(src);
      return true;
    default:
      return false;
  }
}

}  // namespace ty
