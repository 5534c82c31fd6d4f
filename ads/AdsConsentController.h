#pragma once
// Settles ad consent at start-up through the consent module, and offers the
// privacy-options form and a reset where a scene binds them to a control.
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Object.h"

class AdsConsentController : public ty::Component {
  TY_COMPONENT(AdsConsentController, ty::Component)
 public:
  // An error message, or none.
  using Completion = std::function<void(std::optional<std::string> error)>;

  // The consent state allows ads: consent obtained or not required.
  bool CanRequestAds() const;

  // Updates the consent information and, when ads may not be requested yet,
  // shows the consent form if one is required; onComplete then gets the
  // error message, or none.
  void GatherConsent(Completion onComplete);
  void ShowPrivacyOptionsForm(Completion onComplete);
  void ShowPrivacyOptionsForm();  // for a button
  void ResetConsentInformation();
};
