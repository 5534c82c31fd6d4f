/*
 * Opens SDL_image at the first call and keeps the outcome, so a failure is not retried but sets
 * SDL's error again on each call.
 */
#include "engine/render/ImageLibrary.h"

#include <SDL2/SDL.h>

#include <string>

namespace ty {

const ImageCalls* ImageLibrary() {
  static std::string error;
  static const ImageCalls* calls = []() -> const ImageCalls* {
    static ImageCalls loaded;
    const bool ok =
        TY_OPEN_CALLS({"libSDL2_image-2.0.so.0"}, "IMG_", TY_IMAGE_CALLS, loaded, error);
    return ok ? &loaded : nullptr;
  }();
  if (!calls) SDL_SetError("no picture library: %s", error.c_str());
  return calls;
}

}  // namespace ty
