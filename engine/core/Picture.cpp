/*
 * Looks up SVG picture assets by path and builds pictures from rectangles of in-memory surfaces;
 * FromPixels takes only ARGB8888, the format CopyPixels produces.
 */
#include "engine/core/Picture.h"

#include <SDL.h>

#include <atomic>
#include <filesystem>

#include "engine/core/DataRoot.h"
#include "engine/core/Engine.h"

namespace ty {

bool PictureExists(const std::string& path) {
  if (path.find("..") != std::string::npos) return false;  // pictures stay under assets/
  Engine* e = Engine::Current();
  std::string file = e ? e->AssetPath(path + ".svg") : DataRoot() + "/assets/" + path + ".svg";
  // With an error code passed, a failed file query yields false instead of throwing.
  std::error_code ec;
  return std::filesystem::is_regular_file(file, ec);
}

Picture Picture::FromPixels(std::shared_ptr<SDL_Surface> image, int x, int y, int w, int h,
                            Vec2 pivot, float pixelsPerUnit) {
  static std::atomic<std::uint64_t> next{1};
  Picture p;
  if (!image || image->format->format != SDL_PIXELFORMAT_ARGB8888) return p;
  // The rectangle must lie wholly inside the image: at width 64, x 48 with w 16 passes, w 17
  // returns the default Picture.
  if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > image->w || y + h > image->h) return p;
  auto px = std::make_shared<PixelPicture>();
  px->image = std::move(image);
  px->x = x;
  px->y = y;
  px->w = w;
  px->h = h;
  px->pivot = pivot;
  px->pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
  // Atomic, so pictures made on different threads still get distinct ids.
  px->id = next++;
  p.pixels = std::move(px);
  return p;
}

std::shared_ptr<SDL_Surface> Picture::CopyPixels(const SDL_Surface* source) {
  if (!source) return nullptr;
  SDL_Surface* copy =
      SDL_ConvertSurfaceFormat(const_cast<SDL_Surface*>(source), SDL_PIXELFORMAT_ARGB8888, 0);
  if (!copy) return nullptr;
  // The last holder frees the copy; the source stays the caller's.
  return std::shared_ptr<SDL_Surface>(copy, SDL_FreeSurface);
}

}  // namespace ty
