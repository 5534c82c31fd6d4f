#pragma once
// A sky picture stretched once to fill the orthographic camera's view.
#include "engine/core/Object.h"
#include "engine/render/Camera.h"

class SkyBG : public ty::Component {
  TY_COMPONENT(SkyBG, ty::Component)
 public:
  ty::Ref<ty::Camera> m_Camera;
  ty::Vec3 LeftMostOfScreen;
  ty::Vec3 RightMostOfScreen;

  void Start() override;
  void FindTheOrthographicCamera();
};
