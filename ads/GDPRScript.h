#pragma once
// A consent flow of its own: refreshes the consent information, loads the
// consent form when one is available, shows it while consent is required,
// and loads a fresh form after each showing.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Object.h"
#include "platform/ads/Consent.h"

class GDPRScript : public ty::Component {
  TY_COMPONENT(GDPRScript, ty::Component)
 public:
  std::shared_ptr<ty::ads::ConsentForm> _consentForm;
  // The hashed id of a device on which the debug geography applies.
  std::string testDeviceHashedId = "B3C1F0A2D4E5968778A9BACBDCEDFE01";

  void Start() override;
  void OnConsentInfoUpdated(std::optional<ty::ads::FormError> error);
  void LoadConsentForm();
  void OnLoadConsentForm(std::shared_ptr<ty::ads::ConsentForm> form,
                         std::optional<ty::ads::FormError> error);
  void OnShowForm(std::optional<ty::ads::FormError> error);
};
