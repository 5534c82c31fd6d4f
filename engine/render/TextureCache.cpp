#include "engine/render/TextureCache.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Picture.h"
#include "engine/core/Time.h"
#include "engine/render/ImageLibrary.h"
#include "engine/render/Renderer.h"

namespace ty {

namespace {

constexpr int kMaxSide = 2048;
// Textures not drawn in the current frame are dropped, oldest first, when the
// cache grows past this.
constexpr size_t kBudgetBytes = size_t{256} << 20;

SDL_Surface* LoadSized(const std::string& data, int w, int h) {
  SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
  if (!rw) return nullptr;
  const ImageCalls* img = ImageLibrary();
  SDL_Surface* s = img ? img->LoadSizedSVG_RW(rw, w, h) : nullptr;
  SDL_RWclose(rw);
  return s;
}

// A number at the start of an attribute value, ignoring a px unit; 0 for
// percentages and anything unreadable.
float LeadingNumber(const std::string& v) {
  const char* p = v.c_str();
  char* end = nullptr;
  float f = std::strtof(p, &end);
  if (end == p || f <= 0) return 0;
  if (*end == '%') return 0;
  return f;
}

std::string Attribute(const std::string& tag, const char* name) {
  size_t at = 0;
  const std::string key = name;
  while ((at = tag.find(key, at)) != std::string::npos) {
    bool boundary = at > 0 && std::isspace(static_cast<unsigned char>(tag[at - 1]));
    size_t p = at + key.size();
    while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p]))) ++p;
    if (boundary && p < tag.size() && tag[p] == '=') {
      ++p;
      while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p]))) ++p;
      if (p < tag.size() && (tag[p] == '"' || tag[p] == '\'')) {
        size_t close = tag.find(tag[p], p + 1);
        if (close != std::string::npos) return tag.substr(p + 1, close - p - 1);
      }
    }
    at += key.size();
  }
  return {};
}

// The size the SVG declares: width/height, else the viewBox.
bool DeclaredSize(const std::string& svg, float& w, float& h) {
  size_t open = svg.find("<svg");
  if (open == std::string::npos) return false;
  size_t close = svg.find('>', open);
  if (close == std::string::npos) return false;
  std::string tag = svg.substr(open, close - open);
  w = LeadingNumber(Attribute(tag, "width"));
  h = LeadingNumber(Attribute(tag, "height"));
  if (w > 0 && h > 0) return true;
  std::istringstream box(Attribute(tag, "viewBox"));
  float x = 0, y = 0;
  if (box >> x >> y >> w >> h && w > 0 && h > 0) return true;
  return false;
}

// Streaming ARGB8888, so that the software frame can read the texels (see
// Renderer::DrawQuads). Frees the surface.
SDL_Texture* MakeTexture(SDL_Renderer* r, SDL_Surface* s) {
  SDL_Surface* argb = s->format->format == SDL_PIXELFORMAT_ARGB8888
                          ? s
                          : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_Texture* t = nullptr;
  if (argb) {
    t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, argb->w,
                          argb->h);
    if (t && SDL_UpdateTexture(t, nullptr, argb->pixels, argb->pitch) != 0) {
      SDL_DestroyTexture(t);
      t = nullptr;
    }
    if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    if (argb != s) SDL_FreeSurface(argb);
  }
  SDL_FreeSurface(s);
  return t;
}

}  // namespace

TextureCache& TextureCache::Get() {
  static TextureCache c;
  return c;
}

bool TextureCache::Exists(const std::string& resourcePath) {
  return PictureExists(resourcePath);
}

void TextureCache::RoundSize(int& width, int& height) {
  auto up = [](int v) {
    int step = v <= 256 ? 8 : v <= 512 ? 16 : v <= 1024 ? 32 : 64;
    return (v + step - 1) / step * step;
  };
  if (width > kMaxSide || height > kMaxSide) {
    float k = static_cast<float>(kMaxSide) / static_cast<float>(std::max(width, height));
    width = std::max(1, static_cast<int>(static_cast<float>(width) * k));
    height = std::max(1, static_cast<int>(static_cast<float>(height) * k));
  }
  width = std::min(up(width), kMaxSide);
  height = std::min(up(height), kMaxSide);
}

SDL_Renderer* TextureCache::Bind() {
  Engine* e = Engine::Current();
  SDL_Renderer* r = e ? e->renderer().sdl() : nullptr;
  if (r != renderer_) {
    Clear();
    renderer_ = r;
  }
  return r;
}

namespace {
std::string DiskCachePath(const std::string& svg, const char* suffix);
}  // namespace

const TextureCache::Source& TextureCache::Load(const std::string& path) {
  auto it = sources_.find(path);
  if (it != sources_.end()) return it->second;
  Source& src = sources_[path];
  std::string why;
  Engine* e = Engine::Current();
  if (!PictureExists(path) || !e) {
    why = "missing picture \"" + path + "\"";
  } else {
    std::ifstream in(e->AssetPath(path + ".svg"), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    src.data = text.str();
    // A picture that a window run has rasterised before is known good, with
    // its size noted beside its pixels: no trial rasterisation then.
    const std::string known = DiskCachePath(src.data, "size");
    if (std::ifstream note(known); note && note >> src.width >> src.height && src.width > 0 &&
                                   src.height > 0) {
      src.ok = true;
      return src;
    }
    SDL_Surface* probe =
        src.data.find("<svg") == std::string::npos ? nullptr : LoadSized(src.data, 64, 0);
    if (!probe || probe->w <= 0 || probe->h <= 0) {
      why = "broken picture \"" + path + "\"";
      if (!probe && *IMG_GetError()) why += std::string(": ") + IMG_GetError();
    } else if (!DeclaredSize(src.data, src.width, src.height)) {
      src.width = static_cast<float>(probe->w);
      src.height = static_cast<float>(probe->h);
    }
    if (probe) SDL_FreeSurface(probe);
  }
  if (why.empty()) {
    src.ok = true;
    const std::string known = DiskCachePath(src.data, "size");
    if (!known.empty()) {
      std::error_code ec;
      std::filesystem::create_directories(std::filesystem::path(known).parent_path(), ec);
      std::ofstream(known) << src.width << ' ' << src.height << '\n';
    }
  } else {
    src.data.clear();
    if (reported_.insert(path).second) Log::Error(why);
  }
  return src;
}

SDL_Texture* TextureCache::TextureFor(const ty::Picture& picture, int pixelWidth, int pixelHeight) {
  if (!picture.pixels) return Picture(picture.path, pixelWidth, pixelHeight);
  if (!Bind()) return nullptr;
  auto it = pixelTextures_.find(picture.pixels->id);
  if (it != pixelTextures_.end()) return it->second.texture;
  // Pictures made from pixels come and go with their owners; drop the
  // textures of those that are gone before adding one.
  for (auto p = pixelTextures_.begin(); p != pixelTextures_.end();) {
    if (p->second.owner.expired()) {
      SDL_DestroyTexture(p->second.texture);
      p = pixelTextures_.erase(p);
    } else {
      ++p;
    }
  }
  SDL_Texture* t = Upload(*picture.pixels);
  if (!t) {
    Log::Error(std::string("cannot draw a picture made from pixels: ") + SDL_GetError());
    return nullptr;
  }
  pixelTextures_.emplace(picture.pixels->id, PixelEntry{picture.pixels, t});
  return t;
}

SDL_Texture* TextureCache::Upload(const PixelPicture& p) {
  const SDL_Surface* img = p.image.get();
  if (!img || img->format->format != SDL_PIXELFORMAT_ARGB8888) return nullptr;
  SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STATIC, p.w, p.h);
  if (!t) return nullptr;
  const auto* first = static_cast<const Uint8*>(img->pixels) +
                      static_cast<size_t>(p.y) * static_cast<size_t>(img->pitch) +
                      static_cast<size_t>(p.x) * 4;
  if (SDL_UpdateTexture(t, nullptr, first, img->pitch) != 0) {
    SDL_DestroyTexture(t);
    return nullptr;
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  return t;
}

bool TextureCache::NativeSizeOf(const ty::Picture& picture, float& width, float& height) {
  if (!picture.pixels) return NativeSize(picture.path, width, height);
  width = static_cast<float>(picture.pixels->w);
  height = static_cast<float>(picture.pixels->h);
  return true;
}

bool TextureCache::NativeSize(const std::string& resourcePath, float& width, float& height) {
  if (resourcePath.empty()) return false;
  const Source& src = Load(resourcePath);
  width = src.width;
  height = src.height;
  return src.ok;
}

namespace {

// FNV-1a: names a picture's text in the disk cache, so an edited picture
// never meets its old pixels.
uint64_t Fnv(const std::string& data) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : data) h = (h ^ c) * 1099511628211ull;
  return h;
}

// Pictures once rasterised for a window are kept in the data folder as their
// raw pixels, so later start-ups and level entries read them instead of
// rasterising again. Headless runs never read or write it.
// suffix: "WxH.argb" for pixels, "size" for the picture's own size.
std::string DiskCachePath(const std::string& svg, const char* suffix) {
  Engine* e = Engine::Current();
  if (!e || e->config().headless || e->dataDir().empty()) return {};
  char name[96];
  std::snprintf(name, sizeof name, "/%016llx-%s", static_cast<unsigned long long>(Fnv(svg)), suffix);
  return e->dataDir() + "/pictures" + name;
}

SDL_Surface* ReadCached(const std::string& file, int w, int h) {
  if (file.empty()) return nullptr;
  std::ifstream in(file, std::ios::binary);
  if (!in) return nullptr;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  bool ok = true;
  for (int y = 0; y < h && ok; ++y)
    ok = static_cast<bool>(in.read(static_cast<char*>(s->pixels) + static_cast<size_t>(y) * s->pitch,
                                   static_cast<std::streamsize>(w) * 4));
  ok = ok && in.peek() == std::char_traits<char>::eof();
  if (!ok) {
    SDL_FreeSurface(s);
    return nullptr;
  }
  return s;
}

void WriteCached(const std::string& file, SDL_Surface* s) {
  if (file.empty() || s->format->format != SDL_PIXELFORMAT_ARGB8888) return;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
  // Written aside and renamed: a game starting meanwhile never reads half a picture.
  const std::string part = file + ".part" + std::to_string(SDL_GetTicks64());
  {
    std::ofstream out(part, std::ios::binary);
    for (int y = 0; y < s->h && out; ++y)
      out.write(static_cast<const char*>(s->pixels) + static_cast<size_t>(y) * s->pitch,
                static_cast<std::streamsize>(s->w) * 4);
    if (!out) {
      out.close();
      std::filesystem::remove(part, ec);
      return;
    }
  }
  std::filesystem::rename(part, file, ec);
  if (ec) std::filesystem::remove(part, ec);
}

}  // namespace

SDL_Texture* TextureCache::Rasterize(const Source& src, int width, int height) {
  const std::string cached =
      DiskCachePath(src.data, (std::to_string(width) + "x" + std::to_string(height) + ".argb").c_str());
  if (SDL_Surface* s = ReadCached(cached, width, height)) return MakeTexture(renderer_, s);
  // Rasterise with one scale that covers the whole area, then stretch the
  // other axis down to the exact size.
  float aspect = src.width / src.height;
  bool byWidth = static_cast<float>(width) / aspect >= static_cast<float>(height);
  SDL_Surface* s = byWidth ? LoadSized(src.data, width, 0) : LoadSized(src.data, 0, height);
  if (!s) return nullptr;
  if (s->w != width || s->h != height) {
    SDL_Surface* exact = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, s->format->format);
    if (exact && SDL_SoftStretchLinear(s, nullptr, exact, nullptr) == 0) {
      SDL_FreeSurface(s);
      s = exact;
    } else if (exact) {
      SDL_FreeSurface(exact);
    }
  }
  if (!cached.empty() && s->format->format != SDL_PIXELFORMAT_ARGB8888) {
    if (SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0)) {
      SDL_FreeSurface(s);
      s = argb;
    }
  }
  if (!cached.empty()) WriteCached(cached, s);
  SDL_Texture* t = MakeTexture(renderer_, s);
  if (t) ++rasterizations_;
  return t;
}

SDL_Texture* TextureCache::Picture(const std::string& resourcePath, int pixelWidth,
                                   int pixelHeight) {
  if (resourcePath.empty() || pixelWidth <= 0 || pixelHeight <= 0) return nullptr;
  if (!Bind()) return nullptr;
  int keyW = pixelWidth, keyH = pixelHeight;
  RoundSize(keyW, keyH);
  auto key = std::make_pair(resourcePath, std::make_pair(keyW, keyH));
  auto it = textures_.find(key);
  if (it != textures_.end()) {
    it->second.lastUse = Time::frameCount;
    return it->second.texture;
  }
  const Source& src = Load(resourcePath);
  if (!src.ok) return nullptr;
  // The first request of a step sets the texture's exact size, so that a
  // sprite that keeps its size is drawn 1:1.
  if (pixelWidth > kMaxSide || pixelHeight > kMaxSide) {
    float k = static_cast<float>(kMaxSide) / static_cast<float>(std::max(pixelWidth, pixelHeight));
    pixelWidth = std::max(1, static_cast<int>(static_cast<float>(pixelWidth) * k));
    pixelHeight = std::max(1, static_cast<int>(static_cast<float>(pixelHeight) * k));
  }
  SDL_Texture* t = Rasterize(src, pixelWidth, pixelHeight);
  if (!t) {
    if (reported_.insert(resourcePath).second)
      Log::Error("cannot draw picture \"" + resourcePath + "\": " + SDL_GetError());
    return nullptr;
  }
  if (sceneChangeFrame_ >= 0 && !prefetching_) made_.push_back({resourcePath, pixelWidth, pixelHeight});
  Entry e{t, Time::frameCount,
          static_cast<size_t>(pixelWidth) * static_cast<size_t>(pixelHeight) * 4};
  textures_.emplace(key, e);
  bytes_ += e.bytes;
  if (bytes_ > kBudgetBytes) Evict();
  return t;
}

void TextureCache::Evict() {
  std::vector<decltype(textures_)::iterator> old;
  for (auto it = textures_.begin(); it != textures_.end(); ++it)
    if (it->second.lastUse < Time::frameCount) old.push_back(it);
  std::sort(old.begin(), old.end(),
            [](auto& a, auto& b) { return a->second.lastUse < b->second.lastUse; });
  for (auto& it : old) {
    if (bytes_ <= kBudgetBytes * 3 / 4) break;
    SDL_DestroyTexture(it->second.texture);
    bytes_ -= it->second.bytes;
    textures_.erase(it);
  }
}

void TextureCache::NoteSceneChange(const std::string& sceneName) {
  if (sceneChangeFrame_ >= 0) WriteManifest();
  sceneChangeFrame_ = Time::frameCount;
  sceneName_ = sceneName;
  made_.clear();
}

std::string TextureCache::ManifestPath(const std::string& sceneName) const {
  Engine* e = Engine::Current();
  if (sceneName.empty() || !e || e->config().headless || e->dataDir().empty()) return {};
  // Per frame size: the sizes noted are the sizes that frame draws.
  return e->dataDir() + "/pictures/" + sceneName + "-" + std::to_string(e->renderer().width()) +
         "x" + std::to_string(e->renderer().height()) + ".list";
}

void TextureCache::WriteManifest() {
  const std::string file = ManifestPath(sceneName_);
  if (file.empty() || made_.empty()) return;
  // What the scene made ahead last time is not made again now: keep it.
  std::vector<Made> all;
  std::ifstream in(file);
  for (Made m; in >> m.w >> m.h && std::getline(in >> std::ws, m.path);) all.push_back(m);
  for (const Made& m : made_)
    if (std::none_of(all.begin(), all.end(), [&](const Made& o) {
          return o.path == m.path && o.w == m.w && o.h == m.h;
        }))
      all.push_back(m);
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
  std::ofstream out(file);
  for (const Made& m : all) out << m.w << ' ' << m.h << ' ' << m.path << '\n';
  made_.clear();
}

void TextureCache::Prefetch(const std::string& sceneName) {
  prefetch_.clear();
  const std::string file = ManifestPath(sceneName);
  if (file.empty()) return;
  std::ifstream in(file);
  for (Made m; in >> m.w >> m.h && std::getline(in >> std::ws, m.path);)
    if (m.w > 0 && m.h > 0 && !m.path.empty()) prefetch_.push_back(m);
}

void TextureCache::BeginFrame() {
  // A few pictures ahead each frame, within a small share of it.
  if (!prefetch_.empty()) {
    const uint64_t start = SDL_GetPerformanceCounter(), budget = SDL_GetPerformanceFrequency() / 500;
    while (!prefetch_.empty() && SDL_GetPerformanceCounter() - start < budget) {
      Made m = prefetch_.back();
      prefetch_.pop_back();
      prefetching_ = true;
      Picture(m.path, m.w, m.h);
      prefetching_ = false;
    }
  }
  // A second of frames after the change: whatever the new scene shows has
  // been drawn by then.
  constexpr int64_t kSettleFrames = 60;
  if (sceneChangeFrame_ < 0 || Time::frameCount < sceneChangeFrame_ + kSettleFrames) return;
  WriteManifest();
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.lastUse < sceneChangeFrame_) {
      SDL_DestroyTexture(it->second.texture);
      bytes_ -= it->second.bytes;
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
  sceneChangeFrame_ = -1;
}

SDL_Texture* TextureCache::SoftDot() {
  if (!Bind()) return nullptr;
  if (softDot_) return softDot_;
  constexpr int kSize = 64;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  auto* px = static_cast<Uint32*>(s->pixels);
  const float c = (kSize - 1) * 0.5f;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      float d = std::hypot(static_cast<float>(x) - c, static_cast<float>(y) - c) / (kSize * 0.5f);
      // Solid core, smooth fall-off to the rim.
      float a = std::clamp((1.0f - d) / 0.6f, 0.0f, 1.0f);
      a = a * a * (3 - 2 * a);
      auto a8 = static_cast<Uint32>(a * 255.0f + 0.5f);
      px[y * (s->pitch / 4) + x] = (a8 << 24) | 0x00ffffffu;
    }
  softDot_ = MakeTexture(renderer_, s);
  return softDot_;
}

void TextureCache::ReleaseRenderer(SDL_Renderer* renderer) {
  if (renderer && renderer == renderer_) {
    Clear();
    renderer_ = nullptr;
  }
}

void TextureCache::Clear() {
  for (auto& [key, e] : textures_) SDL_DestroyTexture(e.texture);
  textures_.clear();
  for (auto& [id, e] : pixelTextures_) SDL_DestroyTexture(e.texture);
  pixelTextures_.clear();
  if (softDot_) SDL_DestroyTexture(softDot_);
  softDot_ = nullptr;
  sources_.clear();
  reported_.clear();
  prefetch_.clear();
  bytes_ = 0;
}

}  // namespace ty
