#pragma once
#include "engine/core/Math.h"

namespace ty {

// The device screen: pixel size, safe area, orientation and sleep requests.
class Screen {
 public:
  int width() const { return width_; }
  int height() const { return height_; }
  void Resize(int w, int h) { width_ = w; height_ = h; }

 private:
  int width_ = 1280, height_ = 720;
};

}  // namespace ty
