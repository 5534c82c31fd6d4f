#include "engine/render/TextureCache.h"

namespace ty {

TextureCache& TextureCache::Get() {
  static TextureCache c;
  return c;
}
SDL_Texture* TextureCache::Picture(const std::string&, int, int) { return nullptr; }
bool TextureCache::Exists(const std::string&) { return false; }
void TextureCache::Clear() {}

}  // namespace ty
