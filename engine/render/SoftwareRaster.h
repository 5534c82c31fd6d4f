#pragma once
// Straight into the pixels of a software frame: textured parallelograms
// with a tint, the shapes every sprite, slice and particle is made of, and
// flat or shaded triangles for drawings made of geometry. SDL's
// software renderer takes a slow generic path for anything but a 1:1 blit
// (tinted, scaled or turned), which a frame full of sprites cannot afford.
#include <cstdint>

#include "engine/core/Math.h"

namespace ty::raster {

// ARGB8888 pixels, straight alpha; pitch in pixels.
struct Pixels {
  uint32_t* data = nullptr;
  int width = 0, height = 0, pitch = 0;
};
struct ConstPixels {
  const uint32_t* data = nullptr;
  int width = 0, height = 0, pitch = 0;
};

// One parallelogram in frame pixels: corner p0, its neighbours p1 and p3
// (the fourth corner is p1 + p3 - p0), and the texture coordinates (0..1)
// at those three corners.
struct Quad {
  Vec2 p0, p1, p3;
  Vec2 uv0, uv1, uv3;
  uint32_t tint = 0xffffffff;  // ARGB multiplier
};

// Blends the textured parallelogram over dst, sampling the nearest texel at
// each covered pixel centre.
void DrawQuad(Pixels& dst, const ConstPixels& src, const Quad& q);

// A corner of a filled triangle: frame pixels and an ARGB colour (straight
// alpha) that is blended across the triangle.
struct MeshVertex {
  Vec2 pos;
  uint32_t color = 0xffffffff;
};

// Blends the triangles (three indices each) over dst. Pixel centres on an
// edge shared by two triangles belong to exactly one of them, so a mesh of
// translucent triangles has no seams or doubled pixels.
void FillTriangles(Pixels& dst, const MeshVertex* vertices, int vertexCount, const int* indices,
                   int indexCount);

// A picture copied into the rectangle [x, x + w) x [y, y + h) of dst and
// blended, tinted by mod (ARGB multiplier), byte for byte as SDL's software
// renderer copies it (SDL_RenderCopy with SDL_BLENDMODE_BLEND onto an
// ARGB8888 frame), without its slow general paths for a scaled or tinted
// copy: at the picture's own size the rectangle is clipped to dst; scaled,
// each pixel takes the nearest texel and the rectangle must lie inside dst
// (false, drawing nothing, when it does not: SDL then goes its own way).
bool BlendCopy(Pixels& dst, const ConstPixels& src, int x, int y, int w, int h, uint32_t mod);

uint32_t PackTint(Color c);

}  // namespace ty::raster
