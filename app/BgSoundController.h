#pragma once
// Keeps one background-music object alive for the whole run; a copy that a
// later scene brings along removes itself.
#include "engine/core/Object.h"

class BgSoundController : public ty::Component {
  TY_COMPONENT(BgSoundController, ty::Component)
 public:
  static inline ty::Ref<BgSoundController> instance;
  static BgSoundController* Instance() { return instance.get(); }

  void Awake() override;
};
