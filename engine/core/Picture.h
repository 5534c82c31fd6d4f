#pragma once
// A picture by resource path ("popup/complete" is assets/popup/complete.svg).
// Scene files name pictures by path; a path with no file behind it is a
// scene error.
//
// A picture can also be made at run time from pixels (a downloaded icon).
// Such a picture has no path; scene files cannot name it and state dumps
// show it as "<pixels WxH>".
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

struct SDL_Surface;

namespace ty {

// A region of an image held in memory, with the point it hangs from (0..1
// within the region, from the bottom left) and its world size per pixel.
struct PixelPicture {
  std::shared_ptr<SDL_Surface> image;  // 32-bit ARGB, never changed once made
  int x = 0, y = 0, w = 0, h = 0;      // region in image pixels, from the top left
  Vec2 pivot{0.5f, 0.5f};
  float pixelsPerUnit = 100;
  std::uint64_t id = 0;  // unique per picture made; the texture cache's key
};

struct Picture {
  std::string path;
  std::shared_ptr<const PixelPicture> pixels;
  Picture() = default;
  Picture(std::string p) : path(std::move(p)) {}  // NOLINT
  Picture(const char* p) : path(p) {}             // NOLINT
  bool empty() const { return path.empty() && !pixels; }
  bool operator==(const Picture&) const = default;

  // A picture of the region (x, y, w, h) of `image`; the image is used as it
  // is (the caller keeps it unchanged). Empty when the image is missing, not
  // 32-bit ARGB, or the region falls outside it.
  static Picture FromPixels(std::shared_ptr<SDL_Surface> image, int x, int y, int w, int h,
                            Vec2 pivot, float pixelsPerUnit);
  // A 32-bit ARGB copy of `source` (any format); null when it cannot be made.
  static std::shared_ptr<SDL_Surface> CopyPixels(const SDL_Surface* source);
};

// True when assets/<path>.svg exists.
bool PictureExists(const std::string& path);

template <>
struct FieldCodec<Picture> {
  static void Read(const json& j, Picture& v, ResolveContext&) {
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) { v.path.clear(); return; }
    if (!j.is_string()) throw FieldError("expected a picture path, got " + j.dump());
    std::string p = j.get<std::string>();
    if (!PictureExists(p)) throw FieldError("missing picture \"" + p + "\"");
    v.path = p;
  }
  static json Write(const Picture& v) {
    if (v.path.empty() && v.pixels)
      return "<pixels " + std::to_string(v.pixels->w) + "x" + std::to_string(v.pixels->h) + ">";
    return v.path;
  }
  static void Remap(Picture&, ResolveContext&) {}
};

}  // namespace ty
