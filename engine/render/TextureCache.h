#pragma once
// CONTRACT STUB: the rendering owner replaces this file, keeping these members.
#include <string>

struct SDL_Texture;

namespace ty {

// Pictures by resource path ("popup/complete" is assets/popup/complete.svg),
// rasterised at the asked pixel size and cached per size.
class TextureCache {
 public:
  static TextureCache& Get();
  // Null (with one error line per path) when the picture is missing or broken.
  SDL_Texture* Picture(const std::string& resourcePath, int pixelWidth, int pixelHeight);
  // True when assets/<path>.svg exists (the scene loader checks pictures).
  static bool Exists(const std::string& resourcePath);
  void Clear();
};

}  // namespace ty
