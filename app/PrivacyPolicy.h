#pragma once
// The privacy box for parents, opened from the main menu.
#include "engine/core/Object.h"

class MainMenu;

class PrivacyPolicy : public ty::Component {
  TY_COMPONENT(PrivacyPolicy, ty::Component)
 public:
  ty::Ref<ty::GameObject> privacyPanel;
  ty::Ref<MainMenu> mainMenu;

  void Start() override;

  void ShowPrivacy();
  void PrivacyOkay();
};
