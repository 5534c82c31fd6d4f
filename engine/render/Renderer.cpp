#include "engine/render/Renderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageLibrary.h"
#include "engine/render/Screen.h"
#include "engine/render/TextureCache.h"

namespace ty {

namespace {

SDL_Color ToSDL(uint32_t argb) {
  return {static_cast<Uint8>(argb >> 16), static_cast<Uint8>(argb >> 8), static_cast<Uint8>(argb),
          static_cast<Uint8>(argb >> 24)};
}

// The live renderers, so that a copy asked of an SDL renderer finds its frame.
std::vector<Renderer*>& Live() {
  static std::vector<Renderer*> live;
  return live;
}

}  // namespace

TY_REGISTER_ABSTRACT(WorldDrawable) {
  t.Field("sortingOrder", &WorldDrawable::sortingOrder);
}

Renderer::Renderer() {
  Live().push_back(this);
}

Renderer::~Renderer() {
  FreeFrame();
  std::erase(Live(), this);
}

void Renderer::FreeFrame() {
  TextureCache::Get().ReleaseRenderer(renderer_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (target_) SDL_FreeSurface(target_);
  std::free(framePixels_);
  renderer_ = nullptr;
  target_ = nullptr;
  framePixels_ = nullptr;
  windowPixels_ = nullptr;
}

bool Renderer::WindowPixelsMoved() const {
  if (!windowPixels_) return false;
  SDL_Surface* screen = SDL_GetWindowSurface(window_);
  return !screen || screen->pixels != windowPixels_;
}

bool Renderer::Init(SDL_Window* window, int width, int height, std::string& error) {
  window_ = window;
  width_ = width;
  height_ = height;
  if (window) {
    // Asked for software drawing (or without a GPU renderer), the frame is
    // drawn in memory exactly as headless and copied to the window.
    const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (!driver || SDL_strcasecmp(driver, "software") != 0)
      renderer_ =
          SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) {
      SDL_GetWindowSizeInPixels(window, &width_, &height_);
      if (!MakeFrame()) {
        error = std::string("cannot create a renderer: ") + SDL_GetError();
        return false;
      }
    }
  } else if (!MakeFrame()) {
    error = std::string("cannot create a renderer: ") + SDL_GetError();
    return false;
  }
  if (window) {
    // On HiDPI displays the drawable is larger than the window.
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) == 0 && w > 0 && h > 0) {
      width_ = w;
      height_ = h;
      if (Engine* e = Engine::Current()) e->screen().Resize(w, h);
    }
  }
  return true;
}

bool Renderer::MakeFrame() {
  // ARGB8888 is the format the software blitters handle fastest. A window
  // whose own pixels are laid out so (an X display's 24-bit window is
  // RGB888, its top byte unused) is drawn into directly and presented
  // without a copy; the bytes are those a frame of our own would hold.
  const int w = std::max(1, width_), h = std::max(1, height_);
  if (SDL_Surface* screen = window_ ? SDL_GetWindowSurface(window_) : nullptr) {
    const Uint32 format = screen->format->format;
    if ((format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888) &&
        screen->w == w && screen->h == h && !SDL_MUSTLOCK(screen) && screen->pitch % 4 == 0) {
      target_ = SDL_CreateRGBSurfaceWithFormatFrom(screen->pixels, w, h, 32, screen->pitch,
                                                   SDL_PIXELFORMAT_ARGB8888);
      if (target_) windowPixels_ = screen->pixels;
    }
  }
  // Otherwise the pixels are our own, from calloc: fresh pages that cost
  // nothing until drawn, so a headless run that never draws never pays for
  // its frame.
  if (!target_) framePixels_ = std::calloc(static_cast<size_t>(w) * static_cast<size_t>(h), 4);
  if (framePixels_)
    target_ = SDL_CreateRGBSurfaceWithFormatFrom(framePixels_, w, h, 32, w * 4,
                                                 SDL_PIXELFORMAT_ARGB8888);
  if (target_) renderer_ = SDL_CreateSoftwareRenderer(target_);
  if (!renderer_) return false;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  return true;
}

bool Renderer::Resize() {
  if (!window_) return false;  // the offscreen frame keeps the size it was made with
  if (!target_) {
    SDL_GetRendererOutputSize(renderer_, &width_, &height_);
    return false;
  }
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(window_, &w, &h);
  if (w <= 0 || h <= 0 || (w == width_ && h == height_ && !WindowPixelsMoved())) return false;
  // The frame is made anew at the window's size; what was made for the old
  // one goes with it.
  FreeFrame();
  width_ = w;
  height_ = h;
  return MakeFrame();
}

void Renderer::BeginFrame() {
  TextureCache::Get().BeginFrame();
  clearDue_ = true;
}

void Renderer::ClearIfDue() const {
  if (!clearDue_) return;
  clearDue_ = false;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
}

void Renderer::DrawWorld(Engine& engine) {
  drawn_ = 0;
  Camera* cam = Camera::main();
  if (!cam) {  // nothing to look through: the frame stays cleared
    ClearIfDue();
    return;
  }
  clearDue_ = false;  // the clear below covers every pixel
  Color bg = cam->backgroundColor;
  SDL_SetRenderDrawColor(renderer_, bg.R8(), bg.G8(), bg.B8(), 255);
  SDL_RenderClear(renderer_);

  drawables_.clear();
  auto collect = [this](GameObject& g) {
    if (g.IsPendingDestroy() || !g.activeInHierarchy()) return;
    for (auto& c : g.components())
      if (auto* d = GameObject::As<WorldDrawable>(c.get()); d && d->IsLive())
        drawables_.push_back(d);
  };
  engine.activeScene().ForEach(collect);
  engine.persistentScene().ForEach(collect);
  std::stable_sort(drawables_.begin(), drawables_.end(),
                   [](const WorldDrawable* a, const WorldDrawable* b) {
                     return a->sortingOrder < b->sortingOrder;
                   });

  WorldView view;
  view.width = static_cast<float>(width_);
  view.height = static_cast<float>(height_);
  view.ppu = view.height / (2 * std::max(cam->orthographicSize, 1e-4f));
  view.center = cam->transform().position().xy();
  for (WorldDrawable* d : drawables_) d->Draw(*this, view);
  drawn_ = static_cast<int>(drawables_.size());
}

void Renderer::SyncDirect() {
  // Anyone may have queued SDL drawing (the UI, overlays); it goes first.
  // With nothing queued this returns at once.
  SDL_RenderFlush(renderer_);
}

void Renderer::DrawGeometry(SDL_Texture* texture, const SDL_Vertex* vertices, int quadCount) {
  if (quadCount <= 0) return;
  ClearIfDue();
  size_t need = static_cast<size_t>(quadCount) * 6;
  if (indices_.size() < need) {
    size_t from = indices_.size() / 6;
    indices_.resize(need);
    for (size_t q = from; q < static_cast<size_t>(quadCount); ++q) {
      int b = static_cast<int>(q * 4);
      int* i = &indices_[q * 6];
      i[0] = b, i[1] = b + 1, i[2] = b + 2, i[3] = b, i[4] = b + 2, i[5] = b + 3;
    }
  }
  SDL_RenderGeometry(renderer_, texture, vertices, quadCount * 4, indices_.data(),
                     static_cast<int>(need));
}

void Renderer::DrawMesh(const raster::MeshVertex* vertices, int vertexCount, const int* indices,
                        int indexCount) {
  if (!vertices || !indices || vertexCount <= 0 || indexCount < 3) return;
  ClearIfDue();
  indexCount -= indexCount % 3;
  if (direct()) {
    SyncDirect();
    raster::Pixels dst{static_cast<uint32_t*>(target_->pixels), target_->w, target_->h,
                       target_->pitch / 4};
    raster::FillTriangles(dst, vertices, vertexCount, indices, indexCount);
    return;
  }
  static std::vector<SDL_Vertex> verts;  // scratch; drawing is single-threaded
  verts.resize(static_cast<size_t>(vertexCount));
  for (int i = 0; i < vertexCount; ++i) {
    const raster::MeshVertex& v = vertices[i];
    verts[static_cast<size_t>(i)] = SDL_Vertex{{v.pos.x, v.pos.y}, ToSDL(v.color), {0, 0}};
  }
  SDL_RenderGeometry(renderer_, nullptr, verts.data(), vertexCount, indices, indexCount);
}

void Renderer::DrawQuads(SDL_Texture* texture, const raster::Quad* quads, int count) {
  if (!texture || count <= 0) return;
  ClearIfDue();
  if (direct()) {
    void* pixels = nullptr;
    int pitch = 0;
    Uint32 format = 0;
    SDL_QueryTexture(texture, &format, nullptr, nullptr, nullptr);
    if (format == SDL_PIXELFORMAT_ARGB8888 &&
        SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
      SyncDirect();
      int w = 0, h = 0;
      SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
      raster::ConstPixels src{static_cast<const uint32_t*>(pixels), w, h, pitch / 4};
      raster::Pixels dst{static_cast<uint32_t*>(target_->pixels), target_->w, target_->h,
                         target_->pitch / 4};
      for (int i = 0; i < count; ++i) raster::DrawQuad(dst, src, quads[i]);
      SDL_UnlockTexture(texture);
      return;
    }
  }
  static std::vector<SDL_Vertex> verts;  // scratch; drawing is single-threaded
  verts.clear();
  for (int i = 0; i < count; ++i) {
    const raster::Quad& q = quads[i];
    SDL_Color c = ToSDL(q.tint);
    Vec2 p2 = q.p1 + q.p3 - q.p0, uv2 = q.uv1 + q.uv3 - q.uv0;
    verts.push_back({{q.p0.x, q.p0.y}, c, {q.uv0.x, q.uv0.y}});
    verts.push_back({{q.p1.x, q.p1.y}, c, {q.uv1.x, q.uv1.y}});
    verts.push_back({{p2.x, p2.y}, c, {uv2.x, uv2.y}});
    verts.push_back({{q.p3.x, q.p3.y}, c, {q.uv3.x, q.uv3.y}});
  }
  SDL_SetTextureColorMod(texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(texture, 255);
  DrawGeometry(texture, verts.data(), count);
}

void Renderer::Copy(SDL_Renderer* sdl, SDL_Texture* texture, const SDL_Rect& src,
                    const SDL_FRect& dst, SDL_Color mod) {
  if (!sdl || !texture) return;
  for (Renderer* r : Live())
    if (r->renderer_ == sdl && r->CopyDirect(texture, src, dst, mod)) return;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureColorMod(texture, mod.r, mod.g, mod.b);
  SDL_SetTextureAlphaMod(texture, mod.a);
  SDL_RenderCopyF(sdl, texture, &src, &dst);
}

bool Renderer::CopyDirect(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst,
                          SDL_Color mod) {
  if (!direct()) return false;
  Uint32 format = 0;
  int access = 0, tw = 0, th = 0;
  if (SDL_QueryTexture(texture, &format, &access, &tw, &th) != 0 ||
      format != SDL_PIXELFORMAT_ARGB8888 || access != SDL_TEXTUREACCESS_STREAMING)
    return false;
  if (src.x < 0 || src.y < 0 || src.w <= 0 || src.h <= 0 || src.x + src.w > tw ||
      src.y + src.h > th)
    return false;
  // The frame rectangle SDL's software renderer makes of the float one.
  const int x = static_cast<int>(dst.x), y = static_cast<int>(dst.y);
  const int w = static_cast<int>(dst.w), h = static_cast<int>(dst.h);
  if (w <= 0 || h <= 0) return false;
  const bool scaled = w != src.w || h != src.h;
  if (scaled && (x < 0 || y < 0 || x + w > target_->w || y + h > target_->h)) return false;
  ClearIfDue();
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return false;
  SyncDirect();
  const int stride = pitch / 4;
  raster::ConstPixels from{static_cast<const uint32_t*>(pixels) +
                               static_cast<std::ptrdiff_t>(src.y) * stride + src.x,
                           src.w, src.h, stride};
  raster::Pixels to{static_cast<uint32_t*>(target_->pixels), target_->w, target_->h,
                    target_->pitch / 4};
  const uint32_t tint = (uint32_t{mod.a} << 24) | (uint32_t{mod.r} << 16) |
                        (uint32_t{mod.g} << 8) | mod.b;
  const bool done = raster::BlendCopy(to, from, x, y, w, h, tint);
  SDL_UnlockTexture(texture);
  return done;
}

void Renderer::Present() {
  if (!window_) return;
  ClearIfDue();
  if (!target_) {
    SDL_RenderPresent(renderer_);
    return;
  }
  SDL_RenderFlush(renderer_);
  if (windowPixels_) {
    if (!WindowPixelsMoved()) {
      SDL_UpdateWindowSurface(window_);
      return;
    }
    // SDL made the window's pixels anew without a resize to follow them
    // (which makes the frame anew): this frame is gone with the old ones,
    // and the next is drawn into pixels of our own and copied.
    framePixels_ = std::calloc(static_cast<size_t>(target_->pitch), static_cast<size_t>(target_->h));
    if (!framePixels_) std::abort();  // no memory for a frame: nothing can be drawn
    target_->pixels = framePixels_;
    windowPixels_ = nullptr;
    return;
  }
  SDL_Surface* screen = SDL_GetWindowSurface(window_);
  if (!screen) return;
  const Uint32 format = screen->format->format;
  if ((format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888) &&
      screen->w >= width_ && screen->h >= height_ && SDL_LockSurface(screen) == 0) {
    // The window's pixels are laid out as the frame's (an X display's
    // 24-bit window is RGB888, the top byte unused): rows are copied as
    // they are, which SDL's converting blit does several times slower.
    const auto* from = static_cast<const Uint8*>(target_->pixels);
    auto* to = static_cast<Uint8*>(screen->pixels);
    const size_t rowBytes = static_cast<size_t>(width_) * 4;
    for (int y = 0; y < height_; ++y)
      std::memcpy(to + static_cast<std::ptrdiff_t>(y) * screen->pitch,
                  from + static_cast<std::ptrdiff_t>(y) * target_->pitch, rowBytes);
    SDL_UnlockSurface(screen);
  } else {
    SDL_Rect all{0, 0, width_, height_};
    SDL_SetSurfaceBlendMode(target_, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(target_, &all, screen, &all);
  }
  SDL_UpdateWindowSurface(window_);
}

Color Renderer::ReadPixel(int x, int y) const {
  ClearIfDue();
  Uint32 px = 0;
  SDL_Rect r{x, y, 1, 1};
  if (SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_ARGB8888, &px, 4) != 0)
    return Color::Clear();
  return {static_cast<float>((px >> 16) & 0xff) / 255.f,
          static_cast<float>((px >> 8) & 0xff) / 255.f, static_cast<float>(px & 0xff) / 255.f,
          static_cast<float>(px >> 24) / 255.f};
}

bool Renderer::SavePNG(const std::string& path) {
  ClearIfDue();
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return false;
  bool ok =
      SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) == 0 &&
      ImageLibrary() && ImageLibrary()->SavePNG(s, path.c_str()) == 0;
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace ty
