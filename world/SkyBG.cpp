/*
 * Scales a sprite once at start so that its drawn bounds fill the camera's view; without a camera,
 * or with empty bounds, the scale stays as it was.
 */
#include "world/SkyBG.h"

#include "engine/core/Log.h"
#include "world/OrthoCamera.h"

void SkyBG::FindTheOrthographicCamera() {
  scenery::FindOrthographicCamera(m_Camera, LeftMostOfScreen, RightMostOfScreen);
}

void SkyBG::Start() {
  FindTheOrthographicCamera();
  if (!m_Camera) return;
  ty::Rect b;
  if (!scenery::DrawnBounds(gameObject(), b) || b.w <= 0 || b.h <= 0) {
    ty::Log::Error("SkyBG on \"" + gameObject()->name + "\" has no sprite to fit");
    return;
  }
  // orthographicSize is half the view height, hence the 2: size 5 over bounds 4 high gives a y
  // scale of 2.5.
  transform().SetLocalScale(
      {(RightMostOfScreen.x - LeftMostOfScreen.x) / b.w, 2 * m_Camera->orthographicSize / b.h, 1});
}

TY_REGISTER(SkyBG) {
  t.Field("m_Camera", &SkyBG::m_Camera);
  t.Field("LeftMostOfScreen", &SkyBG::LeftMostOfScreen);
  t.Field("RightMostOfScreen", &SkyBG::RightMostOfScreen);
  t.Method("FindTheOrthographicCamera", &SkyBG::FindTheOrthographicCamera);
}
