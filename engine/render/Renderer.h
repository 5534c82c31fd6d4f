#pragma once
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/SoftwareRaster.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Vertex;
struct SDL_FPoint;
struct SDL_Rect;
struct SDL_FRect;
struct SDL_Color;

namespace ty {

class Engine;
class Renderer;

// The mapping from world units to the pixels of the frame being drawn
// (SDL pixels: origin top left, y down).
struct WorldView {
  float ppu = 1;                // pixels per world unit
  Vec2 center;                  // camera position
  float width = 0, height = 0;  // frame size in pixels
  Vec2 ToPixel(Vec2 world) const {
    return {(world.x - center.x) * ppu + width * 0.5f, height * 0.5f - (world.y - center.y) * ppu};
  }
  // True when a world rectangle touches the frame.
  bool Visible(const Rect& world) const {
    float hw = width * 0.5f / ppu, hh = height * 0.5f / ppu;
    return world.x <= center.x + hw && world.x + world.w >= center.x - hw &&
           world.y <= center.y + hh && world.y + world.h >= center.y - hh;
  }
};

// Anything the world pass draws through the main camera, in sortingOrder
// (stable: scene order within one order).
class WorldDrawable : public Component {
  TY_COMPONENT(WorldDrawable, Component)
 public:
  int sortingOrder = 0;
  virtual void Draw(Renderer& renderer, const WorldView& view) = 0;
};

class Renderer {
 public:
  Renderer();
  ~Renderer();
  // With a window, draws into it through the GPU renderer, unless the
  // software one is asked for (SDL_RENDER_DRIVER=software) or there is no
  // other: then, as without a window, into a frame in memory with our own
  // rasteriser and SDL's software renderer, copied to the window when
  // presented, so a window looks exactly like a headless screenshot.
  bool Init(SDL_Window* window, int width, int height, std::string& error);
  // The window changed size: takes its drawable size. True when the renderer
  // was made anew (textures made for the old one are gone).
  bool Resize();
  void BeginFrame();
  // Clears with the main camera's background and draws every live
  // WorldDrawable of the open scene and the persistent objects.
  void DrawWorld(Engine& engine);
  void Present();
  bool SavePNG(const std::string& path);
  // Whoever draws or reads through SDL gets the frame cleared first.
  SDL_Renderer* sdl() const {
    ClearIfDue();
    return renderer_;
  }

  int width() const { return width_; }
  int height() const { return height_; }
  // Reads one pixel of the current frame (SDL pixel coordinates), for tests.
  Color ReadPixel(int x, int y) const;
  // How many live drawables the last DrawWorld went through (off-screen ones included).
  int drawnLastFrame() const { return drawn_; }

  // Textured parallelograms in frame pixels (see raster::Quad). The headless
  // software frame gets them written straight into its pixels (textures
  // from TextureCache can be read there); other frames and other textures
  // go through SDL_RenderGeometry.
  void DrawQuads(SDL_Texture* texture, const raster::Quad* quads, int count);
  // Quads of four vertices each (corners in order around the quad) through
  // SDL_RenderGeometry; texture may be null for flat colour.
  void DrawGeometry(SDL_Texture* texture, const SDL_Vertex* vertices, int quadCount);
  // Flat or shaded triangles in frame pixels (three indices each), blended
  // over the frame: written straight into the headless software frame,
  // through SDL_RenderGeometry elsewhere.
  void DrawMesh(const raster::MeshVertex* vertices, int vertexCount, const int* indices,
                int indexCount);
  // True when world drawing writes straight into the frame's pixels.
  bool direct() const { return target_ != nullptr; }
  // SDL_RenderCopyF of part of a texture, tinted by mod and blended, through
  // `sdl`. Into a software frame of ours the copy is written straight into
  // its pixels, byte for byte as SDL would (see raster::BlendCopy).
  static void Copy(SDL_Renderer* sdl, SDL_Texture* texture, const SDL_Rect& src,
                   const SDL_FRect& dst, SDL_Color mod);

 private:
  // The copy straight into the frame; false when SDL must make it.
  bool CopyDirect(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst, SDL_Color mod);
  // Runs queued SDL drawing before pixels are written directly.
  void SyncDirect();
  // The black clear BeginFrame asks for, done when the frame is first drawn
  // into or read; the world pass clears with its camera's colour instead.
  void ClearIfDue() const;
  mutable bool clearDue_ = false;
  // The frame in memory at width_ x height_ and its software renderer.
  bool MakeFrame();
  void FreeFrame();
  // True when the frame lies in the window's pixels and SDL has made those anew.
  bool WindowPixelsMoved() const;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* target_ = nullptr;
  void* framePixels_ = nullptr;   // target_'s pixels when they are our own
  void* windowPixels_ = nullptr;  // target_'s pixels when they are the window's
  int width_ = 0, height_ = 0;
  int drawn_ = 0;
  std::vector<WorldDrawable*> drawables_;
  std::vector<int> indices_;
};

}  // namespace ty
