#include "engine/ui/Image.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/render/TextureCache.h"

namespace ty {

TY_REGISTER(Image) {
  t.Field("sprite", &Image::sprite);
  t.Field("type", &Image::type);
  t.Field("fillMethod", &Image::fillMethod);
  t.Field("preserveAspect", &Image::preserveAspect);
  t.Property<float>(
      "fillAmount", [](const Image& i) { return i.fillAmount(); },
      [](Image& i, const float& v) { i.SetFillAmount(v); });
}

namespace {

// The value of attribute name="..." inside an element's text, or "".
std::string Attribute(const std::string& element, const std::string& name) {
  for (size_t at = element.find(name); at != std::string::npos; at = element.find(name, at + 1)) {
    bool startsWord = at == 0 || std::isspace(static_cast<unsigned char>(element[at - 1]));
    size_t eq = at + name.size();
    while (eq < element.size() && std::isspace(static_cast<unsigned char>(element[eq]))) ++eq;
    if (!startsWord || eq >= element.size() || element[eq] != '=') continue;
    size_t q = element.find_first_of("\"'", eq);
    if (q == std::string::npos) return "";
    size_t end = element.find(element[q], q + 1);
    if (end == std::string::npos) return "";
    return element.substr(q + 1, end - q - 1);
  }
  return "";
}

float ReadAspect(const std::string& file) {
  std::ifstream in(file);
  if (!in) return 1;
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  size_t start = text.find("<svg");
  if (start == std::string::npos) return 1;
  size_t end = text.find('>', start);
  std::string element = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
  std::string box = Attribute(element, "viewBox");
  if (!box.empty()) {
    for (char& c : box)
      if (c == ',') c = ' ';
    std::istringstream b(box);
    float x = 0, y = 0, w = 0, h = 0;
    if (b >> x >> y >> w >> h && w > 0 && h > 0) return w / h;
  }
  float w = std::strtof(Attribute(element, "width").c_str(), nullptr);
  float h = std::strtof(Attribute(element, "height").c_str(), nullptr);
  return w > 0 && h > 0 ? w / h : 1;
}

}  // namespace

float PictureAspect(const std::string& path) {
  static std::map<std::string, float> cache;
  Engine* e = Engine::Current();
  std::string file = e ? e->AssetPath(path + ".svg") : path + ".svg";
  auto it = cache.find(file);
  if (it != cache.end()) return it->second;
  return cache[file] = ReadAspect(file);
}

Rect Image::DrawnRect(const Rect& r) const {
  if (!preserveAspect || sprite.empty() || r.w <= 0 || r.h <= 0) return r;
  float aspect = PictureAspect(sprite.path);
  Vec2 pv{0.5f, 0.5f};
  if (auto* rt = rectTransform()) pv = rt->pivot;
  Rect out = r;
  if (r.w / r.h > aspect) {
    out.w = r.h * aspect;
    out.x += (r.w - out.w) * pv.x;
  } else {
    out.h = r.w / aspect;
    out.y += (r.h - out.h) * pv.y;
  }
  return out;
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
    float tx = std::fabs(dir.x) > 1e-6f ? hw / std::fabs(dir.x) : 1e30f;
    float ty = std::fabs(dir.y) > 1e-6f ? hh / std::fabs(dir.y) : 1e30f;
    return c + dir * std::min(tx, ty);
  };
  float end = amount * 2 * kPi;
  float corner = std::atan2(hw, hh);
  const float corners[4] = {corner, kPi - corner, kPi + corner, 2 * kPi - corner};
  const Vec2 cornerPts[4] = {{r.x + r.w, r.y + r.h}, {r.x + r.w, r.y}, {r.x, r.y}, {r.x, r.y + r.h}};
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
  if (!sprite.empty()) {
    // Rasterised at the layout size; transient scales (pulses, presses) stretch
    // the cached texture instead of asking for a new size every frame.
    int pw = std::max(1, static_cast<int>(std::lround(r.w * layout.canvasScale)));
    int ph = std::max(1, static_cast<int>(std::lround(r.h * layout.canvasScale)));
    tex = TextureCache::Get().Picture(sprite.path, pw, ph);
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
      UIDraw::Quad(ctx, layout.toScreen, {r.x, r.y, r.w * fillAmount_, r.h}, tex, {0, 0, fillAmount_, 1},
                   col);
      break;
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
