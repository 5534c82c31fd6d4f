/*
 * Runs consent as a chain of callbacks: update the information, load a form, show it, load the
 * next. An error at any step is logged and ends the chain. The loop settles once the status is no
 * longer Required: the last form is then loaded and held, but not shown.
 */
#include "ads/GDPRScript.h"

#include "engine/core/Log.h"

namespace ads = ty::ads;
namespace Log = ty::Log;

void GDPRScript::Start() {
  ads::ConsentRequestParameters request;
  request.tagForUnderAgeOfConsent = false;
  request.debugSettings.debugGeography = ads::DebugGeography::EEA;
  request.debugSettings.testDeviceHashedIds = {testDeviceHashedId};
  ads::Consent().Update(request,
                        [self = ty::Ref<GDPRScript>(this)](std::optional<ads::FormError> error) {
                          if (GDPRScript* g = self.get()) g->OnConsentInfoUpdated(std::move(error));
                        });
}

void GDPRScript::OnConsentInfoUpdated(std::optional<ads::FormError> error) {
  if (error) {
    Log::Error(error->ToString());
    return;
  }
  // Without an available form the chain stops here and nothing is logged.
  if (ads::Consent().IsConsentFormAvailable()) LoadConsentForm();
}

void GDPRScript::LoadConsentForm() {
  ads::Consent().LoadForm([self = ty::Ref<GDPRScript>(this)](std::shared_ptr<ads::ConsentForm> form,
                                                             std::optional<ads::FormError> error) {
    if (GDPRScript* g = self.get()) g->OnLoadConsentForm(std::move(form), std::move(error));
  });
}

void GDPRScript::OnLoadConsentForm(std::shared_ptr<ads::ConsentForm> form,
                                   std::optional<ads::FormError> error) {
  if (error) {
    Log::Error(error->ToString());
    return;
  }
  // Stored before the status is looked at, so the form is held even when it is not shown.
  _consentForm = std::move(form);
  if (_consentForm && ads::Consent().status() == ads::ConsentStatus::Required)
    _consentForm->Show([self = ty::Ref<GDPRScript>(this)](std::optional<ads::FormError> showError) {
      if (GDPRScript* g = self.get()) g->OnShowForm(std::move(showError));
    });
}

void GDPRScript::OnShowForm(std::optional<ads::FormError> error) {
  if (error) {
    Log::Error(error->ToString());
    return;
  }
  // Back to loading: the new form replaces the one just shown, and appears at once only if consent
  // is still Required.
  LoadConsentForm();
}

TY_REGISTER(GDPRScript) {
  t.Field("testDeviceHashedId", &GDPRScript::testDeviceHashedId);
  t.Method("LoadConsentForm", &GDPRScript::LoadConsentForm);
}
