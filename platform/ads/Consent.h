#pragma once
// The consent module behind an interface a real consent platform can
// implement. Consent() is the module in use: the house stand-in unless
// InstallConsent put another in its place.
//
// The house stand-in:
// - keeps its status in <data-dir>/consent.json, written atomically;
// - decides the region from the setting consent.geography: "EEA" (default;
//   consent is required until given) or "other" (not required). A request's
//   debug geography counts instead when this device's hashed id (setting
//   consent.deviceHash) is among the request's hashed test-device ids;
// - fails to update without internet (ty::Device::InternetReachable);
// - a request tagged as under the age of consent needs no form: ads may be
//   requested, never personalised;
// - shows a modal dialog for grown-ups "ConsentDialog" with two buttons,
//   "ConsentDecline" (one tap) and "ConsentAccept" (past the parental gate
//   first). Either answer is stored as obtained: accepting allows
//   personalised ads, declining allows only non-personalised ones, so ads
//   may be requested after any answer;
// - answers updates and form loads after consent.latency seconds (0.2).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Reflection.h"

namespace ty::ads {

enum class ConsentStatus { Unknown, Required, NotRequired, Obtained };
enum class DebugGeography { Disabled, EEA, NotEEA };

struct ConsentDebugSettings {
  DebugGeography debugGeography = DebugGeography::Disabled;
  std::vector<std::string> testDeviceHashedIds;
};

struct ConsentRequestParameters {
  bool tagForUnderAgeOfConsent = false;
  ConsentDebugSettings debugSettings;
};

enum class FormErrorCode {
  Internal = 0,
  Network = 1,
  NoForm = 2,
  AlreadyShowing = 3,
  AlreadyUsed = 4
};

struct FormError {
  FormErrorCode code = FormErrorCode::Internal;
  std::string message;
  // "Code: 1, Message: ..."
  std::string ToString() const;
};

// Called with no error on success.
using ConsentCallback = std::function<void(std::optional<FormError> error)>;

class ConsentForm {
 public:
  virtual ~ConsentForm() = default;
  // Shows the form; done runs once it has been answered. A form shows once.
  virtual void Show(ConsentCallback done) = 0;
};

class ConsentModule {
 public:
  virtual ~ConsentModule() = default;
  virtual ConsentStatus status() const = 0;
  // Obtained or not required.
  virtual bool CanRequestAds() const = 0;
  // After an answer: whether it allows personalised ads.
  virtual bool personalizedAds() const = 0;
  virtual bool IsConsentFormAvailable() const = 0;
  virtual void Update(const ConsentRequestParameters& parameters, ConsentCallback done) = 0;
  virtual void LoadForm(
      std::function<void(std::shared_ptr<ConsentForm> form, std::optional<FormError> error)>
          done) = 0;
  virtual void LoadAndShowConsentFormIfRequired(ConsentCallback done) = 0;
  // The form again, whatever was answered before, so the answer can be
  // changed; the new answer replaces the stored one.
  virtual void ShowPrivacyOptionsForm(ConsentCallback done) = 0;
  // Forgets the stored consent information.
  virtual void Reset() = 0;
};

ConsentModule& Consent();
void InstallConsent(std::shared_ptr<ConsentModule> module);

const char* ConsentStatusName(ConsentStatus status);

}  // namespace ty::ads
