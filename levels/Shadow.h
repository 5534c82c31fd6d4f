#pragma once
// A drop-zone spot of the box level. A box set down within kGather of the
// spot's centre is gathered under "KuchB"; one further off is let go again.
// While exactly two boxes are gathered the goal ring fills, otherwise it
// drains; when it is full the ring fades and the level's completion box
// opens. Every spot runs the ring each frame; the first to find it full
// clears World1Level3::FinalDestination, so the end runs once.
#include "engine/core/Object.h"
#include "engine/core/StructureCache.h"

namespace ty {
class Image;
class Text;
}  // namespace ty

class Shadow : public ty::Component {
  TY_COMPONENT(Shadow, ty::Component)
 public:
  static constexpr float kGather = 0.2f;
  static constexpr int kGatheredOrder = 6;
  static constexpr int kLooseOrder = 12;
  static constexpr int kBoxes = 2;

  float distance = 0;  // to the last box reported in the area

  void OnTriggerStay2D(ty::Collider2D* other) override;
  void Update() override;

 private:
  ty::GameObject* Named(ty::FoundObject& found) {
    if (ty::GameObject* g = found.Get()) return g;
    return Missing(found);
  }
  [[gnu::noinline]] ty::GameObject* Missing(const ty::FoundObject& found);
  bool told_ = false;
  // Looked up every frame.
  ty::FoundObject zone_{"KuchB"}, ring_{"Radial"}, number_{"RadialNumber"};
  ty::FoundComponent<ty::Image> ringImage_;
  ty::FoundComponent<ty::Text> ringText_;
};
