#pragma once
// Keeps GameManager::ForUi in step with the ad loading panel, every frame.
#include "engine/core/Object.h"

class AdsShowBackWorkingStop : public ty::Component {
  TY_COMPONENT(AdsShowBackWorkingStop, ty::Component)
 public:
  ty::Ref<ty::GameObject> AdsPanal;

  void Start() override {}
  void Update() override;
};
