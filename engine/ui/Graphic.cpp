/*
 * Draws local rectangles and triangle fans through SDL, mapping each point to a y-up screen
 * position and then flipping it against ctx.screenHeight. Quad sends upright, unmirrored
 * rectangles down SDL's rectangle calls and turns the others into two triangles; Fan always builds
 * triangles. Both triangle paths go through PrepareBlend before they submit their vertices.
 */
#include "engine/ui/Graphic.h"

#include <SDL2/SDL.h>

#include "engine/render/Renderer.h"

namespace ty {

TY_REGISTER_ABSTRACT(Graphic) {
  t.Field("color", &Graphic::color);
  t.Field("raycastTarget", &Graphic::raycastTarget);
}

namespace UIDraw {

namespace {
SDL_Vertex Vertex(const UIDrawContext& ctx, Vec2 screen, SDL_Color c, Vec2 uv) {
  return SDL_Vertex{{screen.x, ctx.screenHeight - screen.y}, c, {uv.x, uv.y}};
}
SDL_Color ToSDL(Color c) {
  return {c.R8(), c.G8(), c.B8(), c.A8()};
}
}  // namespace

// Vertex colours carry the tint; the texture itself is drawn untinted.
static void PrepareBlend(const UIDrawContext& ctx, SDL_Texture* texture) {
  // SDL blends textured geometry by the texture's own mode and untextured geometry by the
  // renderer's draw mode, so the mode has to be set in a different place for each.
  if (texture) {
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
  } else {
    SDL_SetRenderDrawBlendMode(ctx.sdl, SDL_BLENDMODE_BLEND);
  }
}

void Quad(const UIDrawContext& ctx, const Affine2D& m, const Rect& local, SDL_Texture* texture,
          const Rect& uv, Color color) {
  if (!ctx.sdl || color.a <= 0 || local.w <= 0 || local.h <= 0) return;
  SDL_Color c = ToSDL(color);
  // A mirrored map would give a negative width or height below, so it goes to the triangles along
  // with the rotated ones.
  if (m.AxisAligned() && m.a > 0 && m.d > 0) {
    // Plain rectangles take the renderer's straight path (crisper than triangles).
    Vec2 lo = m.Apply(local.Min()), hi = m.Apply(local.Max());
    // SDL wants the top edge, which is the flipped upper corner: y from 100 to 300 on a 1080 pixel
    // screen becomes top 780, height 200.
    SDL_FRect dst{lo.x, ctx.screenHeight - hi.y, hi.x - lo.x, hi.y - lo.y};
    if (!texture) {
      SDL_SetRenderDrawBlendMode(ctx.sdl, SDL_BLENDMODE_BLEND);
      SDL_SetRenderDrawColor(ctx.sdl, c.r, c.g, c.b, c.a);
      SDL_RenderFillRectF(ctx.sdl, &dst);
      return;
    }
    int tw = 0, th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    // The source is rounded to whole texels: 0.004 of a 100 texel width becomes 0, and the copy is
    // then skipped.
    SDL_Rect src{static_cast<int>(std::lround(uv.x * static_cast<float>(tw))),
                 static_cast<int>(std::lround(uv.y * static_cast<float>(th))),
                 static_cast<int>(std::lround(uv.w * static_cast<float>(tw))),
                 static_cast<int>(std::lround(uv.h * static_cast<float>(th)))};
    if (src.w <= 0 || src.h <= 0) return;
    Renderer::Copy(ctx.sdl, texture, src, dst, c);
    return;
  }
  Vec2 corners[4] = {{local.x, local.y},
                     {local.x + local.w, local.y},
                     {local.x + local.w, local.y + local.h},
                     {local.x, local.y + local.h}};
  // Corners run from the bottom left and v grows downwards, so the two bottom corners take uv.y +
  // uv.h.
  Vec2 uvs[4] = {
      {uv.x, uv.y + uv.h}, {uv.x + uv.w, uv.y + uv.h}, {uv.x + uv.w, uv.y}, {uv.x, uv.y}};
  SDL_Vertex v[4];
  for (int i = 0; i < 4; ++i) v[i] = Vertex(ctx, m.Apply(corners[i]), c, uvs[i]);
  static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
  PrepareBlend(ctx, texture);
  SDL_RenderGeometry(ctx.sdl, texture, v, 4, kIndices, 6);
}

void Fan(const UIDrawContext& ctx, const Affine2D& m, const std::vector<Vec2>& points,
         const Rect& uvBounds, SDL_Texture* texture, Color color) {
  if (!ctx.sdl || color.a <= 0 || points.size() < 3 || uvBounds.w <= 0 || uvBounds.h <= 0) return;
  SDL_Color c = ToSDL(color);
  std::vector<SDL_Vertex> v;
  v.reserve(points.size());
  for (Vec2 p : points) {
    // The top edge of uvBounds gets v = 0 and the bottom edge v = 1.
    Vec2 uv{(p.x - uvBounds.x) / uvBounds.w, 1 - (p.y - uvBounds.y) / uvBounds.h};
    v.push_back(Vertex(ctx, m.Apply(p), c, uv));
  }
  std::vector<int> idx;
  // Each triangle joins the hub to two neighbouring points; five points give (0,1,2), (0,2,3) and
  // (0,3,4).
  for (size_t i = 1; i + 1 < points.size(); ++i) {
    idx.push_back(0);
    idx.push_back(static_cast<int>(i));
    idx.push_back(static_cast<int>(i + 1));
  }
  PrepareBlend(ctx, texture);
  SDL_RenderGeometry(ctx.sdl, texture, v.data(), static_cast<int>(v.size()), idx.data(),
                     static_cast<int>(idx.size()));
}

}  // namespace UIDraw

}  // namespace ty
