/*
 * Swaps the main page's buttons and icon canvas for a quit prompt and back again. Update opens it
 * while MainMenu::ExitIsOk is set, YesButton quits, and NoButton undoes each step of the opening.
 * The prompt's own active state records whether it is open, so there is no second flag to keep in
 * step.
 */
#include "app/ExitPopUp.h"

#include "app/MainMenu.h"
#include "engine/core/Log.h"
#include "engine/ui/Input.h"
#include "platform/services/Device.h"

namespace {
void SetShown(const ty::Ref<ty::GameObject>& g, bool shown) {
  if (g) g->SetActive(shown);
}
}  // namespace

void ExitPopUp::Start() {
  SetShown(ExitPopBg, false);
  SetShown(blackTexture, false);
  // Replaces any mainMenu value the scene stored; if it ends up null, SetIconCanvasEnabled does
  // nothing.
  mainMenu = ty::GameObject::FindObjectOfType<MainMenu>();
}

void ExitPopUp::Update() {
  // The prompt must be closed for the key to act, so holding it opens once.
  if (!MainMenu::ExitIsOk || !ty::Input::BackKey()) return;
  // An unset prompt also stops here, before the page's buttons are hidden with nothing on screen
  // to bring them back.
  if (!ExitPopBg || ExitPopBg->activeInHierarchy()) return;
  SetIconCanvasEnabled(false);
  ty::Log::Info("Exit Button Pressed");
  SetShown(ExitPopBg, true);
  SetShown(blackTexture, true);
  SetShown(playOfMainPage, false);
  SetShown(rateOfMainPage, false);
}

void ExitPopUp::YesButton() {
  PlayClick();
  ty::Device::Quit();
}

void ExitPopUp::NoButton() {
  PlayClick();
  SetIconCanvasEnabled(true);
  SetShown(ExitPopBg, false);
  SetShown(blackTexture, false);
  SetShown(playOfMainPage, true);
  SetShown(rateOfMainPage, true);
}

void ExitPopUp::PlayClick() {
  if (buttonAudioSource && !buttonClickSound.empty())
    buttonAudioSource->PlayOneShot(buttonClickSound);
}

void ExitPopUp::SetIconCanvasEnabled(bool on) {
  if (mainMenu) mainMenu->SetIconCanvasEnabled(on);
}

TY_REGISTER(ExitPopUp) {
  t.Field("ExitPopBg", &ExitPopUp::ExitPopBg);
  t.Field("playOfMainPage", &ExitPopUp::playOfMainPage);
  t.Field("rateOfMainPage", &ExitPopUp::rateOfMainPage);
  t.Field("blackTexture", &ExitPopUp::blackTexture);
  t.Field("buttonAudioSource", &ExitPopUp::buttonAudioSource);
  t.Field("buttonClickSound", &ExitPopUp::buttonClickSound);
  t.Field("mainMenu", &ExitPopUp::mainMenu);
  t.Method("YesButton", &ExitPopUp::YesButton);
  t.Method("NoButton", &ExitPopUp::NoButton);
}
