/*
 * Answers whether ads may be requested and turns the consent module's results into one kind of
 * completion: an error text, or none. GatherConsent refreshes the consent information first,
 * because the decision after it reads the refreshed state, and goes on to the form only when ads
 * still may not be requested. The controller has no fields of its own; the answer stays in the
 * consent module.
 */
#include "ads/AdsConsentController.h"

#include "platform/ads/Consent.h"

namespace ads = ty::ads;

namespace {
std::optional<std::string> MessageOf(const std::optional<ads::FormError>& error) {
  if (!error) return std::nullopt;
  return error->message;
}
}  // namespace

bool AdsConsentController::CanRequestAds() const {
  return ads::Consent().CanRequestAds();
}

void AdsConsentController::GatherConsent(Completion onComplete) {
  ads::ConsentRequestParameters request;
  request.tagForUnderAgeOfConsent = false;
  request.debugSettings.debugGeography = ads::DebugGeography::EEA;
  request.debugSettings.testDeviceHashedIds = {};
  ads::Consent().Update(request, [onComplete](std::optional<ads::FormError> error) {
    if (error) {
      // A failed update skips the form and does not look at CanRequestAds; the caller has to ask
      // that itself.
      if (onComplete) onComplete(error->message);
      return;
    }
    if (ads::Consent().CanRequestAds()) {
      if (onComplete) onComplete(std::nullopt);
      return;
    }
    ads::Consent().LoadAndShowConsentFormIfRequired(
        [onComplete](std::optional<ads::FormError> formError) {
          // No error means only that the form step went through, not that consent was given.
          if (onComplete) onComplete(MessageOf(formError));
        });
  });
}

void AdsConsentController::ShowPrivacyOptionsForm(Completion onComplete) {
  // The form the module shows when asked for the privacy options: a stored
  // answer must be open to change, which a form shown only while consent is
  // still required would never allow.
  ads::Consent().ShowPrivacyOptionsForm([onComplete](std::optional<ads::FormError> formError) {
    if (onComplete) onComplete(MessageOf(formError));
  });
}

void AdsConsentController::ShowPrivacyOptionsForm() {
  // A null Completion becomes an empty function, which the callback tests before calling.
  ShowPrivacyOptionsForm(nullptr);
}

void AdsConsentController::ResetConsentInformation() {
  ads::Consent().Reset();
}

TY_REGISTER(AdsConsentController) {
  // The cast picks the overload without arguments.
  t.Method("ShowPrivacyOptionsForm", static_cast<void (AdsConsentController::*)()>(
                                         &AdsConsentController::ShowPrivacyOptionsForm));
  t.Method("ResetConsentInformation", &AdsConsentController::ResetConsentInformation);
}
