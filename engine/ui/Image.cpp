/*
 * Draws a sprite, or a flat colour without one, into its layout rectangle, whole or partly filled.
 * Draw fits the rectangle with DrawnRect, asks TextureCache for a texture of the size PictureSize
 * works out, and passes both to UIDraw::Quad, or to UIDraw::Fan with the points of RadialFan for a
 * radial fill.
 */
#include "engine/ui/Image.h"

#include "engine/render/TextureCache.h"

namespace ty {

TY_REGISTER(Image) {
  t.Field("sprite", &Image::sprite);
  t.Field("type", &Image::type);
  t.Field("fillMethod", &Image::fillMethod);
  t.Field("preserveAspect", &Image::preserveAspect);
  // Registered as a property so that values set through it are clamped by SetFillAmount; the
  // drawing code relies on 0..1.
  t.Property<float>(
      "fillAmount", [](const Image& i) { return i.fillAmount(); },
      [](Image& i, const float& v) { i.SetFillAmount(v); });
}

float PictureAspect(const std::string& path) { return PictureAspect(Picture(path)); }

float PictureAspect(const Picture& picture) {
  float w = 0, h = 0;
  if (!TextureCache::Get().NativeSizeOf(picture, w, h) || w <= 0 || h <= 0) return 1;
  return w / h;
}

Rect Image::DrawnRect(const Rect& r) const {
  if (!preserveAspect || sprite.empty() || r.w <= 0 || r.h <= 0) return r;
  float aspect = PictureAspect(sprite);
  Vec2 pv{0.5f, 0.5f};
  if (auto* rt = rectTransform()) pv = rt->pivot;
  Rect out = r;
  // A square picture in a 200x100 rectangle becomes 100 wide, and a pivot x of 0.5 moves it right
  // by 50; a pivot of 0 would keep it at the left edge.
  if (r.w / r.h > aspect) {
    out.w = r.h * aspect;
    out.x += (r.w - out.w) * pv.x;
  } else {
    out.h = r.w / aspect;
    out.y += (r.h - out.h) * pv.y;
  }
  return out;
}

bool Image::PictureSize(const UILayout& layout, int& width, int& height) const {
  if (sprite.empty()) return false;
  Rect r = DrawnRect(layout.rect);
  if (r.w <= 0 || r.h <= 0) return false;
  // Rasterised at the layout size; transient scales (pulses, presses) stretch
  // the cached texture instead of asking for a new size every frame.
  width = std::max(1, static_cast<int>(std::lround(r.w * layout.canvasScale)));
  height = std::max(1, static_cast<int>(std::lround(r.h * layout.canvasScale)));
  return true;
}

std::vector<Vec2> Image::RadialFan(const Rect& r, float amount) {
  amount = Mathf::Clamp01(amount);
  if (amount <= 0 || r.w <= 0 || r.h <= 0) return {};
  Vec2 c = r.Center();
  float hw = r.w * 0.5f, hh = r.h * 0.5f;
  // Angles run clockwise from straight up; the edge point for an angle lies
  // where the ray from the centre leaves the rectangle.
  auto edge = [&](float a) {
    Vec2 dir{std::sin(a), std::cos(a)};
    // A direction almost parallel to a pair of sides never meets them, so their distance is made
    // huge and the other pair decides.
    float tx = std::fabs(dir.x) > 1e-6f ? hw / std::fabs(dir.x) : 1e30f;
    float ty = std::fabs(dir.y) > 1e-6f ? hh / std::fabs(dir.y) : 1e30f;
    return c + dir * std::min(tx, ty);
  };
  float end = amount * 2 * kPi;
  // The angle from straight up to the top right corner: 45 degrees for a square, about 63 for a
  // rectangle twice as wide as high. The other three follow by symmetry, in rising order.
  float corner = std::atan2(hw, hh);
  const float corners[4] = {corner, kPi - corner, kPi + corner, 2 * kPi - corner};
  const Vec2 cornerPts[4] = {
      {r.x + r.w, r.y + r.h}, {r.x + r.w, r.y}, {r.x, r.y}, {r.x, r.y + r.h}};
  // Corners already passed must be added or the outline would cut across them. A quarter of a
  // square ends at 90 degrees, past the first corner, giving the hub, top middle, top right corner
  // and right middle.
  std::vector<Vec2> fan{c, {c.x, r.y + r.h}};
  for (int i = 0; i < 4; ++i)
    if (corners[i] < end) fan.push_back(cornerPts[i]);
  fan.push_back(amount >= 1 ? Vec2{c.x, r.y + r.h} : edge(end));
  return fan;
}

void Image::Draw(const UIDrawContext& ctx, const UILayout& layout) {
  Color col = drawColor();
  if (col.a <= 0) return;
  Rect r = DrawnRect(layout.rect);
  if (r.w <= 0 || r.h <= 0) return;
  SDL_Texture* tex = nullptr;
  if (int pw = 0, ph = 0; PictureSize(layout, pw, ph)) {
    tex = TextureCache::Get().TextureFor(sprite, pw, ph);
    // A null texture would draw as a flat rectangle, so a sprite whose texture is not available
    // draws nothing instead.
    if (!tex) return;
  }
  const Rect full{0, 0, 1, 1};
  if (type == ImageType::Simple || fillAmount_ >= 1) {
    UIDraw::Quad(ctx, layout.toScreen, r, tex, full, col);
    return;
  }
  if (fillAmount_ <= 0) return;
  switch (fillMethod) {
    case FillMethod::Horizontal:
      UIDraw::Quad(ctx, layout.toScreen, {r.x, r.y, r.w * fillAmount_, r.h}, tex,
                   {0, 0, fillAmount_, 1}, col);
      break;
    // Keeps the bottom of the picture: 0.25 draws the lowest quarter of the rectangle with v from
    // 0.75 to 1.
    case FillMethod::Vertical:
      UIDraw::Quad(ctx, layout.toScreen, {r.x, r.y, r.w, r.h * fillAmount_}, tex,
                   {0, 1 - fillAmount_, 1, fillAmount_}, col);
      break;
    case FillMethod::Radial360:
      UIDraw::Fan(ctx, layout.toScreen, RadialFan(r, fillAmount_), r, tex, col);
      break;
  }
}

}  // namespace ty
