// Fuzzes the picture header reader that guards every download from the
// feed: any bytes give a size or a reason, never a read past the end.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/http/PictureHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the input's length, so a read past it is caught.
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  ty::PictureHeader h;
  std::string why;
  const bool ok = ty::ReadPictureHeader(std::string_view(bytes.data(), bytes.size()), h, why);
  if (ok ? h.width <= 0 || h.height <= 0 : why.empty()) {
    std::fprintf(stderr, "accepted without a size, or refused without a reason\n");
    std::abort();
  }
  return 0;
}
