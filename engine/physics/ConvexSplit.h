#pragma once
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace ty {

// Splits a simple polygon outline (either winding) into convex pieces of at
// most maxVertices corners each, wound counter-clockwise. Duplicate and
// collinear corners are dropped first. False with a reason when the outline
// has fewer than three distinct corners, no area, or edges that cross.
bool SplitIntoConvex(const std::vector<Vec2>& outline, int maxVertices,
                     std::vector<std::vector<Vec2>>& pieces, std::string& error);

// Twice the signed area: positive for counter-clockwise outlines.
float SignedArea2(const std::vector<Vec2>& outline);

}  // namespace ty
