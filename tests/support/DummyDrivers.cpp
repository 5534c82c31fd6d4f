// The unit tests never open a real display or sound device: SDL gets its
// dummy drivers unless the environment names others. Windowed engines in the
// tests then draw through SDL's own software frame, quickly and with no GPU
// emulation threads, whether ctest or a person starts the binary.
#include <cstdlib>

namespace {
const bool kDriversSet = [] {
  ::setenv("SDL_VIDEODRIVER", "dummy", 0);
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  return true;
}();
}  // namespace
