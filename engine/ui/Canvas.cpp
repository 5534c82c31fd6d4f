/*
 * Turns the screen size into the layout that a canvas's UI tree starts from. RootLayout reads the
 * size, takes pixels per reference unit from ScaleFor and builds a centred rectangle with its map
 * to screen pixels. ApplyRootTransform then writes that centre and scale into the object's
 * Transform.
 */
#include "engine/ui/Canvas.h"

#include <cstring>

#include "engine/core/Engine.h"
#include "engine/render/Screen.h"

namespace ty {

TY_REGISTER(Canvas) {
  t.Field("renderMode", &Canvas::renderMode);
  t.Field("worldCamera", &Canvas::worldCamera);
  t.Field("sortingOrder", &Canvas::sortingOrder);
  t.Field("modal", &Canvas::modal);
  t.Field("referenceResolution", &Canvas::referenceResolution);
  t.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
}

void Canvas::ScreenSize(int& w, int& h) {
  Engine* e = Engine::Current();
  w = e ? e->screen().width() : 1920;
  h = e ? e->screen().height() : 1080;
}

float Canvas::ScaleFor(int screenW, int screenH) const {
  if (screenW <= 0 || screenH <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0)
    return 1;
  ScaleMemo& m = scaleMemo_;
  // The inputs are compared byte for byte, so any change to the public fields is noticed without a
  // setter having to clear the memo.
  if (m.set && m.w == screenW && m.h == screenH &&
      std::memcmp(&m.reference, &referenceResolution, sizeof(Vec2)) == 0 &&
      std::memcmp(&m.match, &matchWidthOrHeight, sizeof(float)) == 0)
    return m.scale;
  // Blending logarithms makes the match a geometric mean: 2160x1080 against 1920x1080 with a match
  // of 0.5 gives the square root of 1.125 * 1, about 1.06.
  float lw = std::log2(static_cast<float>(screenW) / referenceResolution.x);
  float lh = std::log2(static_cast<float>(screenH) / referenceResolution.y);
  float scale = std::exp2(Mathf::LerpUnclamped(lw, lh, Mathf::Clamp01(matchWidthOrHeight)));
  m = {screenW, screenH, referenceResolution, matchWidthOrHeight, scale, true};
  return scale;
}

float Canvas::scaleFactor() const {
  int w, h;
  ScreenSize(w, h);
  return ScaleFor(w, h);
}

Rect Canvas::rect() const {
  return RootLayout().rect;
}

UILayout Canvas::RootLayout() const {
  int w, h;
  ScreenSize(w, h);
  float s = ScaleFor(w, h);
  float fw = static_cast<float>(w), fh = static_cast<float>(h);
  UILayout l;
  l.canvasScale = s;
  // At 1600x900 with a scale of 0.8 this is {-1000, -562.5, 2000, 1125}, and toScreen sends its
  // origin to pixel (800, 450).
  l.rect = {-fw * 0.5f / s, -fh * 0.5f / s, fw / s, fh / s};
  l.toScreen = l.hitToScreen =
      Affine2D::Translate({fw * 0.5f, fh * 0.5f}) * Affine2D::Scale({s, s});
  return l;
}

void Canvas::ApplyRootTransform(const UILayout& l) {
  Transform& t = transform();
  t.SetPosition({l.toScreen.tx, l.toScreen.ty, t.position().z});
  // The parent's scale is divided out so that it is not applied twice; a parent scale near zero
  // leaves the value undivided.
  Vec3 ps = t.parent() ? t.parent()->lossyScale() : Vec3{1, 1, 1};
  auto div = [](float a, float b) { return std::fabs(b) < 1e-8f ? a : a / b; };
  t.SetLocalScale({div(l.canvasScale, ps.x), div(l.canvasScale, ps.y), t.localScale().z});
}

bool Canvas::IsShowing() const {
  if (!IsLive()) return false;
  if (renderMode == RenderMode::ScreenSpaceCamera)
    if (Camera* cam = worldCamera.get()) return cam->IsLive();
  return true;
}

bool Canvas::isRootCanvas() const {
  for (const GameObject* g = gameObject()->parent(); g; g = g->parent())
    if (g->GetComponent<Canvas>()) return false;
  return true;
}

}  // namespace ty
