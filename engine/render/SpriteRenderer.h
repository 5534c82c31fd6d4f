#pragma once
#include <cmath>

#include "engine/core/Picture.h"
#include "engine/render/Renderer.h"

namespace ty {

enum class SpriteDrawMode { Simple, Sliced };

// A picture drawn as a rectangle of `size` world units (times the
// transform's lossy scale, turned by its rotation), tinted by `color`. The
// pivot (0..1 across the rectangle) sits on the transform's position: a bar
// with pivot [0, 0.5] grows to the right when its width grows.
// Sliced draws nine pieces: corners keep their shape (sliceBorder of the
// picture's shorter side, shown at sliceBorder of the drawn shorter side),
// edges and middle stretch, so a bar whose width changes at run time keeps
// round ends.
class SpriteRenderer : public WorldDrawable {
  TY_COMPONENT(SpriteRenderer, WorldDrawable)
 public:
  Picture sprite;
  Vec2 size{1, 1};
  Vec2 pivot{0.5f, 0.5f};
  Color color{1, 1, 1, 1};
  bool flipX = false, flipY = false;
  SpriteDrawMode drawMode = SpriteDrawMode::Simple;
  float sliceBorder = 0.25f;

  // The world-space axis-aligned box the sprite covers.
  Rect bounds() const;
  void Draw(Renderer& renderer, const WorldView& view) override;
  // The pixel size its picture is asked for when drawn in this view; false
  // when it is not drawn there.
  bool PictureSize(const WorldView& view, int& width, int& height) const;

 private:
  void Corners(Vec2 out[4]) const;  // bottom left, bottom right, top right, top left
  // How far the turned corners reach around the position, kept for the size,
  // pivot, scale and angle they were worked out at (a moving sprite keeps them).
  struct Reach {
    Vec2 size{NAN, NAN}, pivot;
    Vec3 scale;
    float rotation = 0;
    Vec2 lo, hi;
  };
  mutable Reach reach_;
  // Corners and drawn pixel size; false when nothing of it shows in the view.
  bool Measure(const WorldView& view, Vec2 corners[4], float& pxW, float& pxH) const;
  // The texture size asked for at a drawn size (sliced: corners 1:1).
  bool TextureSize(float pxW, float pxH, int& width, int& height) const;
  void DrawSimple(Renderer& renderer, const WorldView& view, const Vec2 corners[4], float pxW,
                  float pxH);
  void DrawSliced(Renderer& renderer, const WorldView& view, const Vec2 corners[4], float pxW,
                  float pxH);
};

}  // namespace ty

TY_ENUM_NAMES(ty::SpriteDrawMode, {ty::SpriteDrawMode::Simple, "Simple"},
              {ty::SpriteDrawMode::Sliced, "Sliced"});
