#pragma once
// The "leave the game?" prompt that the back key opens on the main menu.
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"

class MainMenu;

class ExitPopUp : public ty::Component {
  TY_COMPONENT(ExitPopUp, ty::Component)
 public:
  ty::Ref<ty::GameObject> ExitPopBg;
  ty::Ref<ty::GameObject> playOfMainPage;  // may be empty
  ty::Ref<ty::GameObject> rateOfMainPage;  // may be empty
  ty::Ref<ty::GameObject> blackTexture;
  ty::Ref<ty::AudioSource> buttonAudioSource;
  std::string buttonClickSound;  // a clip name
  ty::Ref<MainMenu> mainMenu;

  void Start() override;
  void Update() override;

  void YesButton();
  void NoButton();

 private:
  void PlayClick();
  void SetIconCanvasEnabled(bool on);
};
