#pragma once
// SDL_image is opened at its first use (an SVG to rasterise, a downloaded
// picture to decode, a screenshot to save) instead of being linked: with its
// codecs it costs every start, and a start whose pictures are kept in the
// data folder needs none of it.
#include <SDL2/SDL_image.h>

#include "engine/core/SharedLibrary.h"

namespace ty {

// clang-format off
#define TY_IMAGE_CALLS(X) \
  X(LoadSizedSVG_RW) X(LoadPNG_RW) X(LoadJPG_RW) X(LoadGIF_RW) X(LoadBMP_RW) X(SavePNG)
// clang-format on
#define TY_IMAGE_CALL(name) TY_LIBRARY_CALL(IMG_, name)

struct ImageCalls {
  TY_IMAGE_CALLS(TY_IMAGE_CALL)
};

// The calls, from any thread; null (with SDL's error set to the reason) when
// the library cannot be opened.
const ImageCalls* ImageLibrary();

}  // namespace ty
