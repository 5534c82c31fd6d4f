#pragma once
// Something a canvas draws: an image or a text. Graphics are drawn parents
// first, children after, in child order; the last drawn under a point is the
// top-most raycast target there.
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace ty {

class UISystem;

struct UIDrawContext {
  SDL_Renderer* sdl = nullptr;
  float screenHeight = 0;  // pixels, for flipping to SDL's y-down
  UISystem* ui = nullptr;
};

class Graphic : public Component {
  TY_COMPONENT(Graphic, Component)
 public:
  Color color = Color::White();
  bool raycastTarget = true;

  RectTransform* rectTransform() const { return GetComponent<RectTransform>(); }
  // The colour drawn: color times the tint that a button gives for its state.
  Color drawColor() const { return color * stateTint_; }
  Color stateTint() const { return stateTint_; }
  void SetStateTint(Color c) { stateTint_ = c; }

  virtual void Draw(const UIDrawContext& ctx, const UILayout& layout) = 0;

 private:
  Color stateTint_ = Color::White();
};

// Drawing under a layout's map to the screen. uv is the texture area in
// 0..1 texture coordinates, origin top left.
namespace UIDraw {
void Quad(const UIDrawContext& ctx, const Affine2D& m, const Rect& local, SDL_Texture* texture,
          const Rect& uv, Color color);
// A triangle fan (points[0] is the hub) in local units; texture coordinates
// come from where each point lies in uvBounds.
void Fan(const UIDrawContext& ctx, const Affine2D& m, const std::vector<Vec2>& points,
         const Rect& uvBounds, SDL_Texture* texture, Color color);
}  // namespace UIDraw

}  // namespace ty
