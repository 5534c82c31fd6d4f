#pragma once
#include <optional>
#include <vector>

#include "engine/core/Object.h"

namespace ty {

// One keyframe: any of the channels may be left out, and each channel
// interpolates between the keyframes that set it. In scene files:
//   {"time": 0.5, "position": [0, 1], "rotation": 10, "scale": [1.2, 1.2], "color": "#ffffff80"}
struct AnimatorKey {
  float time = 0;
  std::optional<Vec3> position;   // local position
  std::optional<float> rotation;  // local rotation, degrees
  std::optional<Vec3> scale;      // local scale
  std::optional<Color> color;     // the SpriteRenderer's colour, when the object has one
};

// A small keyframed animation of the object's own pose, looping by default.
// The enabled switch starts and stops it; stopped, the object keeps the pose
// it had, and enabling again carries on from there.
class Animator : public Component {
  TY_COMPONENT(Animator, Component)
 public:
  std::vector<AnimatorKey> keyframes;
  float duration = 0;  // one cycle; 0: the last keyframe's time
  bool loop = true;
  float speed = 1;
  bool smooth = false;  // ease in and out between keyframes instead of straight lines

  float time() const { return time_; }
  void SetTime(float t);
  void Rewind() { SetTime(0); }
  // Sets the pose for a time into the cycle.
  void Sample(float t);
  float cycleLength() const;
  // False once a non-looping animation has reached its end.
  bool isPlaying() const { return enabled() && (loop || time_ < cycleLength()); }

  void Update() override;

 private:
  float time_ = 0;
};

template <>
struct FieldCodec<AnimatorKey> {
  static void Read(const json& j, AnimatorKey& v, ResolveContext& ctx);
  static json Write(const AnimatorKey& v);
  static void Remap(AnimatorKey&, ResolveContext&) {}
};

}  // namespace ty
