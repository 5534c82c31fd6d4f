#include "engine/render/ImageLibrary.h"

#include <SDL2/SDL.h>

#include <string>

namespace ty {

const ImageCalls* ImageLibrary() {
  static std::string error;
  static const ImageCalls* calls = []() -> const ImageCalls* {
    static ImageCalls loaded;
    void* lib = OpenLibrary({"libSDL2_image-2.0.so.0"}, error);
    bool ok = lib != nullptr;
#define TY_RESOLVE(name) ok = ok && ResolveCall(lib, "IMG_" #name, loaded.name, error);
    TY_IMAGE_CALLS(TY_RESOLVE)
#undef TY_RESOLVE
    return ok ? &loaded : nullptr;
  }();
  if (!calls) SDL_SetError("no picture library: %s", error.c_str());
  return calls;
}

}  // namespace ty
