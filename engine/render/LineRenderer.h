#pragma once
#include <vector>

#include "engine/render/Renderer.h"

namespace ty {

// A polyline (usually two points: a rope, a hose) whose width and colour run
// from start to end along its length. Points are world positions, or local
// to the transform when useWorldSpace is off.
class LineRenderer : public WorldDrawable {
  TY_COMPONENT(LineRenderer, WorldDrawable)
 public:
  std::vector<Vec3> positions{Vec3{}, Vec3{}};
  bool useWorldSpace = true;
  float startWidth = 0.1f, endWidth = 0.1f;
  Color startColor{1, 1, 1, 1}, endColor{1, 1, 1, 1};

  int positionCount() const { return static_cast<int>(positions.size()); }
  void SetPositionCount(int n) { positions.resize(static_cast<size_t>(std::max(0, n))); }
  // Out-of-range indices are ignored (read as the origin).
  void SetPosition(int index, Vec3 p);
  Vec3 GetPosition(int index) const;
  void SetPositions(const std::vector<Vec3>& points) { positions = points; }
  void SetWidth(float w) { startWidth = endWidth = w; }
  void SetColor(Color c) { startColor = endColor = c; }

  void Draw(Renderer& renderer, const WorldView& view) override;
};

}  // namespace ty
