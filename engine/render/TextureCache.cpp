#include "engine/render/TextureCache.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#if defined(__linux__)
#include <malloc.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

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
// How many times the asked-for pixels a picture may be rasterised at before
// it is squashed to size.
constexpr double kMostCover = 4;
// A picture asked for at a new size is drawn from one it has until the size
// has held this many frames.
constexpr int64_t kResizeSettleFrames = 3;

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

// The SVG with its root tag asking for exactly w x h pixels and its view box
// stretched to fill them, so that it rasterises straight at that size.
std::string Stretched(const std::string& svg, float declaredW, float declaredH, int w, int h) {
  size_t open = svg.find("<svg");
  size_t close = open == std::string::npos ? open : svg.find('>', open);
  if (close == std::string::npos) return {};
  if (close > open && svg[close - 1] == '/') --close;
  std::string tag = svg.substr(open, close - open);
  const bool hasBox = !Attribute(tag, "viewBox").empty();
  for (const char* name : {"width", "height", "preserveAspectRatio"}) {
    for (size_t at = 0; (at = tag.find(name, at)) != std::string::npos;) {
      size_t p = at + std::strlen(name);
      while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p]))) ++p;
      const bool attribute = std::isspace(static_cast<unsigned char>(tag[at - 1])) &&
                             p < tag.size() && tag[p] == '=';
      if (!attribute) {
        at = p;
        continue;
      }
      ++p;
      while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p]))) ++p;
      size_t end = p < tag.size() && (tag[p] == '"' || tag[p] == '\'') ? tag.find(tag[p], p + 1)
                                                                        : std::string::npos;
      if (end == std::string::npos) return {};
      tag.erase(at, end + 1 - at);
    }
  }
  char size[160];
  if (hasBox)
    std::snprintf(size, sizeof size, " width=\"%d\" height=\"%d\" preserveAspectRatio=\"none\"", w, h);
  else
    std::snprintf(size, sizeof size,
                  " width=\"%d\" height=\"%d\" viewBox=\"0 0 %g %g\" preserveAspectRatio=\"none\"",
                  w, h, static_cast<double>(declaredW), static_cast<double>(declaredH));
  return svg.substr(0, open) + tag + size + svg.substr(close);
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

namespace {
// Longer sides are scaled down to the largest texture made.
void ClampSide(int& width, int& height) {
  if (width <= kMaxSide && height <= kMaxSide) return;
  float k = static_cast<float>(kMaxSide) / static_cast<float>(std::max(width, height));
  width = std::max(1, static_cast<int>(static_cast<float>(width) * k));
  height = std::max(1, static_cast<int>(static_cast<float>(height) * k));
}
}  // namespace

void TextureCache::RoundSize(int& width, int& height) {
  auto up = [](int v) {
    int step = v <= 256 ? 8 : v <= 512 ? 16 : v <= 1024 ? 32 : 64;
    return (v + step - 1) / step * step;
  };
  ClampSide(width, height);
  width = std::min(up(width), kMaxSide);
  height = std::min(up(height), kMaxSide);
}

SDL_Renderer* TextureCache::Bind() {
  Engine* e = Engine::Current();
  SDL_Renderer* r = e ? e->renderer().sdl() : nullptr;
  if (r != renderer_) {
    ForgetTextures();
    renderer_ = r;
  }
  return r;
}

namespace {
std::string DiskCachePath(const std::string& cacheDir, const std::string& svg, const char* suffix);
// Where a window run keeps its pictures; empty for headless runs.
std::string CacheDir() {
  Engine* e = Engine::Current();
  if (!e || e->config().headless || e->dataDir().empty()) return {};
  return e->dataDir() + "/pictures";
}
}  // namespace

void TextureCache::ReadSource(const std::string& file, const std::string& path,
                              const std::string& cacheDir, Source& src) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  src.data = text.str();
  // A picture that a window run has rasterised before is known good, with
  // its size noted beside its pixels: no trial rasterisation then.
  const std::string known = DiskCachePath(cacheDir, src.data, "size");
  if (std::ifstream note(known); note && note >> src.width >> src.height && src.width > 0 &&
                                 src.height > 0) {
    src.ok = true;
    return;
  }
  SDL_Surface* probe =
      src.data.find("<svg") == std::string::npos ? nullptr : LoadSized(src.data, 64, 0);
  if (!probe || probe->w <= 0 || probe->h <= 0) {
    src.error = "broken picture \"" + path + "\"";
    if (!probe && *IMG_GetError()) src.error += std::string(": ") + IMG_GetError();
  } else if (!DeclaredSize(src.data, src.width, src.height)) {
    src.width = static_cast<float>(probe->w);
    src.height = static_cast<float>(probe->h);
  }
  if (probe) SDL_FreeSurface(probe);
  if (!src.error.empty()) {
    src.data.clear();
    return;
  }
  src.ok = true;
  if (!known.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(known).parent_path(), ec);
    std::ofstream(known) << src.width << ' ' << src.height << '\n';
  }
}

const TextureCache::Source& TextureCache::Load(const std::string& path) {
  auto it = sources_.find(path);
  if (it != sources_.end()) return it->second;
  Source& src = sources_[path];
  {
    // The worker may have read it already for a picture made ahead.
    std::lock_guard lock(mutex_);
    for (const auto& job : ahead_)
      if (job->path == path && job->state == Job::State::Done && job->src.ok) {
        src = job->src;
        return src;
      }
  }
  Engine* e = Engine::Current();
  if (!PictureExists(path) || !e)
    src.error = "missing picture \"" + path + "\"";
  else
    ReadSource(e->AssetPath(path + ".svg"), path, CacheDir(), src);
  if (!src.ok && reported_.insert(path).second) Log::Error(src.error);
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
std::string DiskCachePath(const std::string& cacheDir, const std::string& svg, const char* suffix) {
  if (cacheDir.empty()) return {};
  char name[96];
  std::snprintf(name, sizeof name, "/%016llx-%s", static_cast<unsigned long long>(Fnv(svg)), suffix);
  return cacheDir + name;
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
  const std::string part = file + ".part" + std::to_string(SDL_GetTicks64()) + "-" +
                           std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()));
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

SDL_Surface* TextureCache::MakeSurface(const Source& src, int width, int height,
                                       const std::string& cacheDir, bool& rasterised) {
  rasterised = false;
  const std::string cached = DiskCachePath(
      cacheDir, src.data, (std::to_string(width) + "x" + std::to_string(height) + ".argb").c_str());
  if (SDL_Surface* s = ReadCached(cached, width, height)) return s;
  // Rasterise with one scale that covers the whole area, then stretch the
  // other axis down to the exact size. A picture squashed far out of its own
  // shape is rasterised straight at the size instead: covering first would
  // take many times its pixels (a tall sky across a wide window, 26 MB).
  float aspect = src.width / src.height;
  bool byWidth = static_cast<float>(width) / aspect >= static_cast<float>(height);
  const double covering = byWidth ? double(width) * (double(width) / aspect)
                                  : double(height) * aspect * double(height);
  SDL_Surface* s = nullptr;
  if (covering > kMostCover * double(width) * double(height))
    if (std::string stretched = Stretched(src.data, src.width, src.height, width, height);
        !stretched.empty())
      s = LoadSized(stretched, width, height);
  if (!s) s = byWidth ? LoadSized(src.data, width, 0) : LoadSized(src.data, 0, height);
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
  rasterised = true;
  return s;
}

SDL_Texture* TextureCache::Rasterize(const Source& src, int width, int height) {
  bool rasterised = false;
  SDL_Surface* s = MakeSurface(src, width, height, CacheDir(), rasterised);
  if (!s) return nullptr;
  SDL_Texture* t = MakeTexture(renderer_, s);
  if (t && rasterised) ++rasterizations_;
  return t;
}

void TextureCache::RunJob(Job& job) {
  if (!job.haveSource) ReadSource(job.file, job.path, job.cacheDir, job.src);
  if (job.src.ok && job.w > 0) job.surface = MakeSurface(job.src, job.w, job.h, job.cacheDir, job.rasterised);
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
    if (it->second.ahead && sceneChangeFrame_ >= 0)
      made_.push_back({resourcePath, it->second.width, it->second.height});
    it->second.ahead = false;
    return it->second.texture;
  }
  SDL_Texture* t = nullptr;
  // Made ahead: it only needs uploading (it was the first request of its step).
  if (std::shared_ptr<Job> job = TakeAhead(resourcePath, keyW, keyH)) {
    if (job->src.ok && !sources_.count(resourcePath)) {
      job->src.error.clear();
      sources_.emplace(resourcePath, std::move(job->src));
    }
    if (job->surface) {
      t = MakeTexture(renderer_, job->surface);
      job->surface = nullptr;
      if (t && job->rasterised) ++rasterizations_;
      if (t) {
        pixelWidth = job->w;
        pixelHeight = job->h;
      }
    }
  }
  if (!t) {
    if (SDL_Texture* held = WhileResizing(key)) return held;
    const Source& src = Load(resourcePath);
    if (!src.ok) return nullptr;
    // The first request of a step sets the texture's exact size, so that a
    // sprite that keeps its size is drawn 1:1.
    ClampSide(pixelWidth, pixelHeight);
    t = Rasterize(src, pixelWidth, pixelHeight);
  }
  if (!t) {
    if (reported_.insert(resourcePath).second)
      Log::Error("cannot draw picture \"" + resourcePath + "\": " + SDL_GetError());
    return nullptr;
  }
  if (sceneChangeFrame_ >= 0) made_.push_back({resourcePath, pixelWidth, pixelHeight});
  Keep(key, t, pixelWidth, pixelHeight, false);
  return t;
}

SDL_Texture* TextureCache::WhileResizing(const std::pair<std::string, std::pair<int, int>>& key) {
  // Only a window draws every frame; a headless run draws the frames it is
  // asked for, each of which must be exact.
  Engine* e = Engine::Current();
  if (!e || e->config().headless) return nullptr;
  const int64_t frame = Time::frameCount;
  if (resizing_.size() > 64)
    std::erase_if(resizing_, [&](const auto& r) { return r.second.last < frame - 1; });
  Asked& asked = resizing_[key];
  if (asked.last < frame - 1) asked.first = frame;
  asked.last = frame;
  if (frame - asked.first >= kResizeSettleFrames) return nullptr;
  // The smallest texture of the picture that is at least as large, else the
  // largest; none at all on its first drawing.
  const int64_t wanted = int64_t{key.second.first} * key.second.second;
  Entry* best = nullptr;
  int64_t bestArea = 0;
  for (auto it = textures_.lower_bound({key.first, {INT_MIN, INT_MIN}});
       it != textures_.end() && it->first.first == key.first; ++it) {
    const int64_t area = int64_t{it->first.second.first} * it->first.second.second;
    const bool better = !best || (bestArea < wanted ? area > bestArea
                                                    : area >= wanted && area < bestArea);
    if (better) {
      best = &it->second;
      bestArea = area;
    }
  }
  if (!best) return nullptr;
  best->lastUse = frame;
  return best->texture;
}

void TextureCache::Keep(const std::pair<std::string, std::pair<int, int>>& key, SDL_Texture* t,
                        int width, int height, bool ahead) {
  Entry e{t, Time::frameCount, static_cast<size_t>(width) * static_cast<size_t>(height) * 4,
          width, height, ahead};
  textures_.emplace(key, e);
  bytes_ += e.bytes;
  if (bytes_ > kBudgetBytes) Evict();
}

void TextureCache::UploadAhead() {
  {
    std::lock_guard lock(mutex_);
    if (ahead_.empty()) return;
  }
  if (!Bind()) return;
  // A few each frame, within a small share of it, so that the frame that
  // opens the scene finds them uploaded.
  const uint64_t start = SDL_GetPerformanceCounter(), budget = SDL_GetPerformanceFrequency() / 1000;
  while (SDL_GetPerformanceCounter() - start < budget) {
    std::shared_ptr<Job> job;
    {
      std::lock_guard lock(mutex_);
      auto it = std::find_if(ahead_.begin(), ahead_.end(), [](const std::shared_ptr<Job>& j) {
        return j->w > 0 && j->state == Job::State::Done;
      });
      if (it == ahead_.end()) return;
      job = *it;
      ahead_.erase(it);
    }
    if (job->src.ok && !sources_.count(job->path)) sources_.emplace(job->path, job->src);
    if (!job->surface) continue;  // broken: reported when asked for
    int keyW = job->w, keyH = job->h;
    RoundSize(keyW, keyH);
    auto key = std::make_pair(job->path, std::make_pair(keyW, keyH));
    SDL_Surface* s = job->surface;
    job->surface = nullptr;
    if (textures_.count(key)) {
      SDL_FreeSurface(s);
      continue;
    }
    if (SDL_Texture* t = MakeTexture(renderer_, s)) {
      if (job->rasterised) ++rasterizations_;
      Keep(key, t, job->w, job->h, true);
    }
  }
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
  if (sceneName != aheadScene_) DropAhead();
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
  if (file.empty() || made_.empty()) {
    made_.clear();
    return;
  }
  // Written by the worker: a scene change is often the frame of a tap.
  std::lock_guard lock(mutex_);
  writes_.push_back({file, std::move(made_)});
  made_.clear();
  WakeWorker();
}

void TextureCache::WriteManifestFile(const ManifestWrite& write) {
  // What the scene made ahead last time is not made again now: keep it.
  std::vector<Made> all;
  {
    std::ifstream in(write.file);
    for (Made m; in >> m.w >> m.h && std::getline(in >> std::ws, m.path);) all.push_back(m);
  }
  for (const Made& m : write.made)
    if (std::none_of(all.begin(), all.end(), [&](const Made& o) {
          return o.path == m.path && o.w == m.w && o.h == m.h;
        }))
      all.push_back(m);
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(write.file).parent_path(), ec);
  // Written aside and renamed: a Prefetch meanwhile reads the old list or the new one.
  const std::string part = write.file + ".part";
  {
    std::ofstream out(part);
    for (const Made& m : all) out << m.w << ' ' << m.h << ' ' << m.path << '\n';
    if (!out) {
      out.close();
      std::filesystem::remove(part, ec);
      return;
    }
  }
  std::filesystem::rename(part, write.file, ec);
  if (ec) std::filesystem::remove(part, ec);
}

void TextureCache::Prefetch(const std::string& sceneName) {
  Engine* e = Engine::Current();
  if (!e || e->config().headless) return;
  std::vector<Made> list;
  if (const std::string file = ManifestPath(sceneName); !file.empty()) {
    std::ifstream in(file);
    for (Made m; in >> m.w >> m.h && std::getline(in >> std::ws, m.path);)
      if (m.w > 0 && m.h > 0 && !m.path.empty()) list.push_back(m);
  }
  MakeAhead(sceneName, list);
}

void TextureCache::MakeAhead(const std::string& sceneName, const std::vector<Made>& pictures) {
  if (sceneName != aheadScene_) DropAhead();
  aheadScene_ = sceneName;
  std::lock_guard lock(mutex_);
  for (Made m : pictures) {
    if (m.path.empty() || m.w <= 0 || m.h <= 0) continue;
    ClampSide(m.w, m.h);
    int keyW = m.w, keyH = m.h;
    RoundSize(keyW, keyH);
    if (textures_.count({m.path, {keyW, keyH}})) continue;
    if (FindAhead(m.path, keyW, keyH) != ahead_.end()) continue;
    QueueJob(sceneName, m.path, m.w, m.h);
  }
  WakeWorker();
}

void TextureCache::ReadAhead(const std::string& sceneName, const std::vector<std::string>& paths) {
  if (sceneName != aheadScene_) DropAhead();
  aheadScene_ = sceneName;
  std::lock_guard lock(mutex_);
  for (const std::string& path : paths)
    if (!sources_.count(path) &&
        std::none_of(ahead_.begin(), ahead_.end(), [&](auto& j) { return j->path == path; }))
      QueueJob(sceneName, path, 0, 0);
  WakeWorker();
}

void TextureCache::QueueJob(const std::string& sceneName, const std::string& path, int w, int h) {
  Engine* e = Engine::Current();
  if (!e) return;
  auto src = sources_.find(path);
  if (src != sources_.end() && !src->second.ok) return;
  // A missing one is reported when the scene asks for it.
  if (src == sources_.end() && !PictureExists(path)) return;
  auto job = std::make_shared<Job>();
  job->scene = sceneName;
  job->path = path;
  job->file = e->AssetPath(path + ".svg");
  job->cacheDir = CacheDir();
  job->w = w;
  job->h = h;
  if (src != sources_.end()) {
    job->haveSource = true;
    job->src = src->second;
  } else {
    // Read once: a job that read this source already hands it on.
    for (const auto& other : ahead_)
      if (other->path == path && other->state == Job::State::Done && other->src.ok) {
        job->haveSource = true;
        job->src = other->src;
        break;
      }
  }
  ahead_.push_back(job);
  queue_.push_back(std::move(job));
}

void TextureCache::WakeWorker() {
  if (queue_.empty() && writes_.empty()) return;
  if (!worker_.joinable()) {
#if defined(__GLIBC__)
    // One heap for all threads: the worker's pictures are freed on the
    // renderer's thread, and a heap of its own would stay resident beside it.
    mallopt(M_ARENA_MAX, 1);
#endif
    worker_ = std::thread(&TextureCache::WorkerLoop, this);
  }
  wake_.notify_one();
}

std::vector<std::shared_ptr<TextureCache::Job>>::iterator TextureCache::FindAhead(
    const std::string& path, int keyW, int keyH) {
  return std::find_if(ahead_.begin(), ahead_.end(), [&](const std::shared_ptr<Job>& j) {
    if (j->w <= 0 || j->path != path) return false;
    int w = j->w, h = j->h;
    RoundSize(w, h);
    return w == keyW && h == keyH;
  });
}

std::shared_ptr<TextureCache::Job> TextureCache::TakeAhead(const std::string& path, int keyW,
                                                           int keyH) {
  std::unique_lock lock(mutex_);
  auto it = FindAhead(path, keyW, keyH);
  if (it == ahead_.end()) return nullptr;
  std::shared_ptr<Job> job = *it;
  ahead_.erase(it);
  if (job->state == Job::State::Queued) {
    // Not begun: quicker made here than waited for behind the others.
    queue_.erase(std::find(queue_.begin(), queue_.end(), job));
    job->state = Job::State::Running;
    lock.unlock();
    RunJob(*job);
    lock.lock();
    job->state = Job::State::Done;
  } else {
    finished_.wait(lock, [&] { return job->state == Job::State::Done; });
  }
  return job;
}

void TextureCache::DropAhead() {
  std::lock_guard lock(mutex_);
  for (auto& job : ahead_) {
    job->dropped = true;
    if (job->state == Job::State::Done && job->surface) {
      SDL_FreeSurface(job->surface);
      job->surface = nullptr;
    }
  }
  ahead_.clear();
  queue_.clear();
  aheadScene_.clear();
}

void TextureCache::WorkerLoop() {
#if defined(__linux__)
  // Behind the frames: it takes the time they leave.
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
#endif
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty() || !writes_.empty(); });
    if (stopping_) return;
    if (!writes_.empty()) {
      ManifestWrite write = std::move(writes_.front());
      writes_.pop_front();
      ++running_;
      lock.unlock();
      WriteManifestFile(write);
      lock.lock();
      --running_;
      finished_.notify_all();
      continue;
    }
    std::shared_ptr<Job> job = queue_.front();
    queue_.pop_front();
    job->state = Job::State::Running;
    ++running_;
    lock.unlock();
    RunJob(*job);
    lock.lock();
    --running_;
    job->state = Job::State::Done;
    if (job->dropped && job->surface) {
      SDL_FreeSurface(job->surface);
      job->surface = nullptr;
    }
    finished_.notify_all();
  }
}

bool TextureCache::WaitAhead(double ms) {
  std::unique_lock lock(mutex_);
  return finished_.wait_for(lock, std::chrono::duration<double, std::milli>(ms),
                            [this] { return queue_.empty() && writes_.empty() && running_ == 0; });
}

bool TextureCache::workingAhead() {
  std::lock_guard lock(mutex_);
  return !queue_.empty() || !writes_.empty() || running_ > 0;
}

size_t TextureCache::madeAheadWaiting() {
  std::lock_guard lock(mutex_);
  return ahead_.size();
}

TextureCache::~TextureCache() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
  for (const ManifestWrite& write : writes_) WriteManifestFile(write);
  DropAhead();
}

void TextureCache::BeginFrame() {
  UploadAhead();
  // A second of frames after the change: whatever the new scene shows has
  // been drawn by then.
  constexpr int64_t kSettleFrames = 60;
  if (sceneChangeFrame_ < 0 || Time::frameCount < sceneChangeFrame_ + kSettleFrames) return;
  WriteManifest();
  // What was made ahead for it and never asked for is not wanted.
  if (aheadScene_ == sceneName_) DropAhead();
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
    ForgetTextures();
    renderer_ = nullptr;
  }
}

void TextureCache::Clear() {
  ForgetTextures();
  DropAhead();
}

void TextureCache::ForgetTextures() {
  for (auto& [key, e] : textures_) SDL_DestroyTexture(e.texture);
  textures_.clear();
  resizing_.clear();
  for (auto& [id, e] : pixelTextures_) SDL_DestroyTexture(e.texture);
  pixelTextures_.clear();
  if (softDot_) SDL_DestroyTexture(softDot_);
  softDot_ = nullptr;
  sources_.clear();
  reported_.clear();
  bytes_ = 0;
}

}  // namespace ty
