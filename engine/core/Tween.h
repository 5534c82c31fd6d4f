#pragma once

namespace ty {

class TweenManager {
 public:
  void Advance(float, float) {}
};

}  // namespace ty
