// Every picture the game ships rasterises to the same pixels whatever the
// heap held before: a drawing the SVG rasteriser reads unwritten memory for
// (a dashed closed shape did) shows stray marks that change from run to run.
#include <gtest/gtest.h>
#include <malloc.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/ImageLibrary.h"

namespace ty {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Rasterise(const std::string& data, int width) {
  const ImageCalls* img = ImageLibrary();
  SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
  SDL_Surface* s = img && rw ? img->LoadSizedSVG_RW(rw, width, 0) : nullptr;
  if (rw) SDL_RWclose(rw);
  std::vector<uint8_t> out;
  if (!s) return out;
  const auto* px = static_cast<const uint8_t*>(s->pixels);
  for (int y = 0; y < s->h; ++y)
    out.insert(out.end(), px + y * s->pitch, px + y * s->pitch + s->w * 4);
  SDL_FreeSurface(s);
  return out;
}

TEST(AssetPictureTest, EveryPictureIsTheSameWhateverTheHeapHeld) {
  ASSERT_NE(ImageLibrary(), nullptr) << SDL_GetError();
  int pictures = 0;
  for (const auto& e : fs::recursive_directory_iterator(TRUCKYARD_SOURCE_DIR "/assets")) {
    // The fixture folder holds a picture that is broken on purpose.
    if (e.path().extension() != ".svg" || e.path().parent_path().filename() == "fixture") continue;
    std::ostringstream text;
    text << std::ifstream(e.path(), std::ios::binary).rdbuf();
    for (int width : {64, 400}) {
      mallopt(M_PERTURB, 0);
      const std::vector<uint8_t> plain = Rasterise(text.str(), width);
      mallopt(M_PERTURB, 0xa5);
      const std::vector<uint8_t> scribbled = Rasterise(text.str(), width);
      mallopt(M_PERTURB, 0);
      ASSERT_FALSE(plain.empty()) << e.path();
      EXPECT_TRUE(plain == scribbled) << e.path() << " at " << width << " px wide";
    }
    ++pictures;
  }
  EXPECT_GT(pictures, 100);
}

}  // namespace
}  // namespace ty
