/*
 * Places a sprite's rectangle in the world and turns it into textured quads for the renderer. Draw
 * measures first: the corners are worked out, tested against the view and sized in pixels, and a
 * sprite that is transparent, out of view or under half a pixel on a side stops there. The texture
 * size is then derived from that pixel size, and one quad or up to nine slices go out in a single
 * call. PictureSize runs the same two steps without drawing, so it reports the size Draw asks for.
 * bounds works apart from this path and keeps its result between calls.
 */
#include "engine/render/SpriteRenderer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/TextureCache.h"

namespace ty {

TY_REGISTER(SpriteRenderer) {
  t.Field("sprite", &SpriteRenderer::sprite);
  t.Field("size", &SpriteRenderer::size);
  t.Field("pivot", &SpriteRenderer::pivot);
  t.Field("color", &SpriteRenderer::color);
  t.Field("flipX", &SpriteRenderer::flipX);
  t.Field("flipY", &SpriteRenderer::flipY);
  t.Field("drawMode", &SpriteRenderer::drawMode);
  t.Field("sliceBorder", &SpriteRenderer::sliceBorder);
}

void SpriteRenderer::Corners(Vec2 out[4]) const {
  const Transform& t = transform();
  Vec3 s = t.lossyScale();
  Vec2 p = t.position().xy();
  float w = size.x * s.x, h = size.y * s.y;
  // The pivot is the origin of the rotation: with w = 4, pivot.x 0 spans 0 to 4 and 0.5 spans -2
  // to 2.
  float x0 = -pivot.x * w, x1 = x0 + w, y0 = -pivot.y * h, y1 = y0 + h;
  float rot = t.rotation();
  const Vec2 local[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  for (int i = 0; i < 4; ++i) out[i] = p + Vec2::Rotate(local[i], rot);
}

Rect SpriteRenderer::bounds() const {
  const Transform& t = transform();
  const Vec3 s = t.lossyScale();
  const float rot = t.rotation();
  Reach& r = reach_;
  // Compares bits, not values, so a NaN input matches itself and is not worked out again on each
  // call. The NaN that reach_.size starts with forces the first computation.
  auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  if (!same(r.size, size) || !same(r.pivot, pivot) || !same(r.scale, s) || !same(r.rotation, rot)) {
    float w = size.x * s.x, h = size.y * s.y;
    float x0 = -pivot.x * w, x1 = x0 + w, y0 = -pivot.y * h, y1 = y0 + h;
    const Vec2 local[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    r = {size, pivot, s, rot, Vec2::Rotate(local[0], rot), Vec2::Rotate(local[0], rot)};
    for (int i = 1; i < 4; ++i) {
      const Vec2 v = Vec2::Rotate(local[i], rot);
      r.lo = {std::min(r.lo.x, v.x), std::min(r.lo.y, v.y)};
      r.hi = {std::max(r.hi.x, v.x), std::max(r.hi.y, v.y)};
    }
  }
  // Rounding keeps order, so adding the position to the least and greatest
  // reach gives the same bits as bounding the four placed corners.
  const Vec2 p = t.position().xy();
  const Vec2 lo = p + r.lo, hi = p + r.hi;
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool SpriteRenderer::Measure(const WorldView& view, Vec2 c[4], float& pxW, float& pxH) const {
  if (sprite.empty() || color.a <= 0) return false;
  Corners(c);
  if (!view.Visible(BoundsOf(c, 4))) return false;
  Vec3 s = transform().lossyScale();
  // A negative scale mirrors the corners in c, but the pixel size must stay positive for the
  // threshold and the texture request.
  pxW = std::fabs(size.x * s.x) * view.ppu;
  pxH = std::fabs(size.y * s.y) * view.ppu;
  return pxW >= 0.5f && pxH >= 0.5f;
}

bool SpriteRenderer::TextureSize(float pxW, float pxH, int& width, int& height) const {
  float w = pxW, h = pxH;
  if (drawMode == SpriteDrawMode::Sliced) {
    float nw = 0, nh = 0;
    if (!TextureCache::Get().NativeSizeOf(sprite, nw, nh) || nw <= 0 || nh <= 0) return false;
    // Rasterised so that the picture's corners come out at their drawn pixel size.
    float k = std::min(pxW, pxH) / std::min(nw, nh);
    // A 100x50 picture drawn at 400x40 gives k = 40 / 50 = 0.8 and an 80x40 texture, whatever the
    // longer side stretches to.
    w = nw * k;
    h = nh * k;
  }
  width = std::max(1, static_cast<int>(std::lround(w)));
  height = std::max(1, static_cast<int>(std::lround(h)));
  return true;
}

bool SpriteRenderer::PictureSize(const WorldView& view, int& width, int& height) const {
  Vec2 c[4];
  float pxW = 0, pxH = 0;
  return Measure(view, c, pxW, pxH) && TextureSize(pxW, pxH, width, height);
}

void SpriteRenderer::Draw(Renderer& renderer, const WorldView& view) {
  Vec2 c[4];
  float pxW = 0, pxH = 0;
  if (!Measure(view, c, pxW, pxH)) return;
  if (drawMode == SpriteDrawMode::Sliced)
    DrawSliced(renderer, view, c, pxW, pxH);
  else
    DrawSimple(renderer, view, c, pxW, pxH);
}

void SpriteRenderer::DrawSimple(Renderer& renderer, const WorldView& view, const Vec2 c[4],
                                float pxW, float pxH) {
  int tw = 0, th = 0;
  if (!TextureSize(pxW, pxH, tw, th)) return;
  SDL_Texture* tex = TextureCache::Get().TextureFor(sprite, tw, th);
  if (!tex) return;
  float uL = flipX ? 1.f : 0.f, uR = 1 - uL, vT = flipY ? 1.f : 0.f, vB = 1 - vT;
  // Corners go in as top left, top right, bottom left, the order Quad expects; it derives the
  // fourth. Flipping swaps texture coordinates and leaves the shape alone.
  raster::Quad q{view.ToPixel(c[3]), view.ToPixel(c[2]), view.ToPixel(c[0]),     {uL, vT},
                 {uR, vT},           {uL, vB},           raster::PackTint(color)};
  renderer.DrawQuads(tex, &q, 1);
}

void SpriteRenderer::DrawSliced(Renderer& renderer, const WorldView& view, const Vec2 c[4],
                                float pxW, float pxH) {
  TextureCache& cache = TextureCache::Get();
  float nw = 0, nh = 0;
  int tw = 0, th = 0;
  if (!TextureSize(pxW, pxH, tw, th) || !cache.NativeSizeOf(sprite, nw, nh)) return;
  // Above 0.5 the opposite corners would overlap and the grid lines below would run backwards.
  float b = std::clamp(sliceBorder, 0.0f, 0.5f);
  SDL_Texture* tex = cache.TextureFor(sprite, tw, th);
  if (!tex) return;

  float nShort = std::min(nw, nh), dShort = std::min(pxW, pxH);
  // For 100x50 drawn at 400x40 with b = 0.25, ux = 0.125 and fx = 0.025: 10 pixels both in the
  // 80-wide texture and on screen, so corners are not stretched.
  float ux = b * nShort / nw, vy = b * nShort / nh;    // corner size in texture coordinates
  float fx = b * dShort / pxW, fy = b * dShort / pxH;  // corner size as a share of the quad
  const float gx[4] = {0, fx, 1 - fx, 1}, gy[4] = {0, fy, 1 - fy, 1};  // from the bottom left
  const float gu[4] = {0, ux, 1 - ux, 1}, gv[4] = {0, vy, 1 - vy, 1};
  auto pixel = [&](int i, int j) {
    // Bilinear over the (possibly turned) quad.
    Vec2 bottom = c[0] + (c[1] - c[0]) * gx[i];
    Vec2 top = c[3] + (c[2] - c[3]) * gx[i];
    return view.ToPixel(bottom + (top - bottom) * gy[j]);
  };
  auto uv = [&](int i, int j) {
    // gv counts from the bottom but v runs down from the top, hence 1 - gv when not flipped.
    return Vec2{flipX ? 1 - gu[i] : gu[i], flipY ? gv[j] : 1 - gv[j]};
  };
  const uint32_t tint = raster::PackTint(color);
  raster::Quad quads[9];
  int n = 0;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      // Empty strips are skipped: a border of 0 leaves just the middle piece, and 0.5 removes the
      // middle strip along the shorter side.
      if (gx[i + 1] - gx[i] <= 0 || gy[j + 1] - gy[j] <= 0) continue;
      quads[n++] = raster::Quad{pixel(i, j + 1),
                                pixel(i + 1, j + 1),
                                pixel(i, j),
                                uv(i, j + 1),
                                uv(i + 1, j + 1),
                                uv(i, j),
                                tint};
    }
  renderer.DrawQuads(tex, quads, n);
}

}  // namespace ty
