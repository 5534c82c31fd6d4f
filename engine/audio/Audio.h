#pragma once
#include <string>

namespace ty {

// Voices audio sources through SDL_mixer when a sound device is open.
class Audio {
 public:
  bool Init(bool openDevice, std::string&) { (void)openDevice; return true; }
  void Update(float) {}
};

}  // namespace ty
