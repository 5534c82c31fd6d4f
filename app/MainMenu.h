#pragma once
// The main menu: interstitial on a return from level selection, screen and
// analytics set-up, the cross-promotion icon canvas, and the Play, rate and
// more buttons.
#include "engine/core/Object.h"

class MainMenu : public ty::Component {
  TY_COMPONENT(MainMenu, ty::Component)
 public:
  ty::Ref<ty::GameObject> PrivacyBox;
  // The persistent object carrying the icon feed and its canvas.
  ty::Ref<ty::GameObject> IconCanvas;
  // The back key may open the exit prompt.
  static inline bool ExitIsOk = false;

  void Awake() override;
  void Start() override;

  void PlayBtn();
  void RateBtn();
  void MoreBtn();

  // Switches the UI canvas on IconCanvas; nothing when there is none.
  void SetIconCanvasEnabled(bool on);
};
