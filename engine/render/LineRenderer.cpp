/*
 * Draws a polyline as one quad per segment. Draw places the points in the world, drops lines out
 * of view, measures the length, then works out a left and a right edge point, a width and a colour
 * for each point. Neighbouring quads use the same edge points, which is what joins them.
 */
#include "engine/render/LineRenderer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

namespace ty {

TY_REGISTER(LineRenderer) {
  t.Field("positions", &LineRenderer::positions);
  t.Field("useWorldSpace", &LineRenderer::useWorldSpace);
  t.Field("startWidth", &LineRenderer::startWidth);
  t.Field("endWidth", &LineRenderer::endWidth);
  t.Field("startColor", &LineRenderer::startColor);
  t.Field("endColor", &LineRenderer::endColor);
}

void LineRenderer::SetPosition(int index, Vec3 p) {
  if (index >= 0 && index < positionCount()) positions[static_cast<size_t>(index)] = p;
}

Vec3 LineRenderer::GetPosition(int index) const {
  return index >= 0 && index < positionCount() ? positions[static_cast<size_t>(index)] : Vec3{};
}

void LineRenderer::Draw(Renderer& renderer, const WorldView& view) {
  const size_t n = positions.size();
  if (n < 2) return;
  // Scratch kept between draws: drawing happens on the main thread only.
  static std::vector<Vec2> pts, left, right;
  static std::vector<SDL_Color> cols;
  static std::vector<SDL_Vertex> verts;
  pts.resize(n);
  for (size_t i = 0; i < n; ++i)
    pts[i] = useWorldSpace ? positions[i].xy() : transform().TransformPoint(positions[i]).xy();

  // Cull on the points' box grown by the wider end.
  float pad = std::max(std::fabs(startWidth), std::fabs(endWidth)) * 0.5f;
  const Rect box = BoundsOf(pts.data(), n);
  if (!view.Visible({box.x - pad, box.y - pad, box.w + 2 * pad, box.h + 2 * pad})) return;

  float total = 0;
  for (size_t i = 1; i < n; ++i) total += Vec2::Distance(pts[i - 1], pts[i]);
  // The length divides below; points that all coincide have no direction to widen across either.
  if (total <= 1e-6f) return;

  // Each point gets a left and a right vertex along the mitred normal, so
  // bends have no gaps.
  auto segNormal = [&](size_t i) {  // normal of the segment from point i to i+1
    Vec2 d = (pts[i + 1] - pts[i]).Normalized();
    return Vec2{-d.y, d.x};
  };
  verts.clear();
  float along = 0;
  left.resize(n);
  right.resize(n);
  cols.resize(n);
  for (size_t i = 0; i < n; ++i) {
    if (i > 0) along += Vec2::Distance(pts[i - 1], pts[i]);
    // The share of the length, not of the point count: points at 0, 1 and 4 along a line get 0,
    // 0.25 and 1.
    float t = along / total;
    float w = startWidth + (endWidth - startWidth) * t;
    Vec2 nrm;
    if (i == 0)
      nrm = segNormal(0);
    else if (i == n - 1)
      nrm = segNormal(n - 2);
    else {
      Vec2 a = segNormal(i - 1), b = segNormal(i);
      Vec2 m = (a + b).Normalized();
      float dot = Vec2::Dot(m, a);
      // dot is the cosine of half the bend, so dividing by it keeps the segments' width through
      // the corner: a right angle gives 0.707 and a normal 1.41 long. Below 0.25 the corner would
      // stick out over four times as far, and a line folding back leaves a + b near zero; both
      // take the next segment's plain normal.
      nrm = (m.SqrLength() < 1e-6f || dot < 0.25f) ? b : m * (1.0f / dot);
    }
    left[i] = pts[i] + nrm * (w * 0.5f);
    right[i] = pts[i] - nrm * (w * 0.5f);
    Color c = Color::Lerp(startColor, endColor, t);
    cols[i] = SDL_Color{c.R8(), c.G8(), c.B8(), c.A8()};
  }
  for (size_t i = 0; i + 1 < n; ++i) {
    // The corners go round the quad, down the left edge and back up the right one.
    const Vec2 q[4] = {left[i], left[i + 1], right[i + 1], right[i]};
    const SDL_Color qc[4] = {cols[i], cols[i + 1], cols[i + 1], cols[i]};
    for (int k = 0; k < 4; ++k) {
      Vec2 p = view.ToPixel(q[k]);
      verts.push_back(SDL_Vertex{{p.x, p.y}, qc[k], {0, 0}});
    }
  }
  renderer.DrawGeometry(nullptr, verts.data(), static_cast<int>(n - 1));
}

}  // namespace ty
