#pragma once
// Shared by the sky and the clouds: finding the scene's orthographic camera
// and measuring the world points of the screen's bottom corners.
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"

namespace scenery {

// Fills an empty camera with the first live orthographic camera in the
// engine's enumeration order, then measures the edges when a camera is set.
void FindOrthographicCamera(ty::Ref<ty::Camera>& camera, ty::Vec3& leftMost,
                            ty::Vec3& rightMost);

// The sprite's world box; false (with a zero box) when the object draws no sprite.
bool DrawnBounds(const ty::GameObject* object, ty::Rect& out);

}  // namespace scenery
