#pragma once
#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;

namespace ty {

class Engine;

class Renderer {
 public:
  Renderer();
  ~Renderer();
  // With a window, draws into it; without one, into an offscreen surface of
  // the given size with the software renderer.
  bool Init(SDL_Window* window, int width, int height, std::string& error);
  void Resize(int width, int height);
  void BeginFrame();
  void DrawWorld(Engine& engine);
  void Present();
  bool SavePNG(const std::string& path);
  SDL_Renderer* sdl() const { return renderer_; }

 private:
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* target_ = nullptr;
  int width_ = 0, height_ = 0;
};

}  // namespace ty
