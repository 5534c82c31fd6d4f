/*
 * Shows and hides the privacy panel, clearing MainMenu::ExitIsOk while it is up so that the back
 * key cannot open the exit prompt over it; closing it restores the flag and the icon canvas.
 */
#include "app/PrivacyPolicy.h"

#include "app/MainMenu.h"

void PrivacyPolicy::Start() {
  mainMenu = ty::GameObject::FindObjectOfType<MainMenu>();
}

void PrivacyPolicy::ShowPrivacy() {
  if (mainMenu) mainMenu->SetIconCanvasEnabled(false);
  MainMenu::ExitIsOk = false;
  if (privacyPanel) privacyPanel->SetActive(true);
}

void PrivacyPolicy::PrivacyOkay() {
  if (mainMenu) mainMenu->SetIconCanvasEnabled(true);
  if (privacyPanel) privacyPanel->SetActive(false);
  MainMenu::ExitIsOk = true;
}

TY_REGISTER(PrivacyPolicy) {
  t.Field("privacyPanel", &PrivacyPolicy::privacyPanel);
  t.Field("mainMenu", &PrivacyPolicy::mainMenu);
  t.Method("ShowPrivacy", &PrivacyPolicy::ShowPrivacy);
  t.Method("PrivacyOkay", &PrivacyPolicy::PrivacyOkay);
}
