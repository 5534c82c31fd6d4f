// The stand-alone scripts: the consent script, the app-open controller and
// the consent controller's privacy form and reset.
#include "ads/AdsConsentController.h"
#include "ads/AppOpenAdController.h"
#include "ads/GDPRScript.h"
#include "platform/ads/AdOverlay.h"
#include "platform/ads/Consent.h"
#include "platform/ads/ConsentDialog.h"
#include "tests/ads/AdsTestSupport.h"

namespace {

using namespace ty;
using ty::ads::ConsentDialogView;
using ty::ads::ConsentStatus;

// Runs each script in a small scene on a headless engine and judges it by the consent status, the
// dialog or ad overlay on screen and the exact log lines. A test first writes its settings, then
// opens the scene through OpenWith, then runs frames until the configured latencies have passed.
// That order matters, because the scripts begin their requests once their scene runs. Dialogs are
// answered by tapping their buttons by name, so the answer takes the same path as a press in the
// game.
class ConsentScriptsTest : public adstest::AdsTestBase {
 protected:
  // Runs at set-up and again in each Restart, so table rows get these latencies too. The waits
  // below are sized to them: 0.3 s outlasts a 0.2 s consent update, 0.7 s a 0.5 s ad load.
  void Defaults() override {
    AdsTestBase::Defaults();
    Set("consent.latency", "0.2");
    Set("ads.latency", "0.5");
  }
  template <class T>
  T* OpenWith(const std::string& scene) {
    T* made = nullptr;
    // The builder captures a local by reference, so it has to run before OpenWith returns. The
    // component belongs to the scene, so don't use the pointer after another scene replaces it.
    OpenScene(scene, [&made](Scene& s) { made = s.CreateObject("Script")->AddComponent<T>(); });
    return made;
  }
  // Answers the stand-in's dialog once, before the script under test runs.
  void AnswerConsentFirst() {
    OpenScene("ConsentFirst", [](Scene& s) { s.CreateObject("Ground"); });
    ads::Consent().Update({}, nullptr);
    RunSeconds(0.3);
    ads::Consent().LoadAndShowConsentFormIfRequired(nullptr);
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_TRUE(RunUntil([] { return ConsentDialogView::Showing() != nullptr; }, 2));
    ASSERT_TRUE(Tap("ConsentAccept"));
    engine->Frame();
  }
};

TEST_F(ConsentScriptsTest, GDPRScriptShowsTheFormOnlyWhileConsentIsRequired) {
  struct Row {
    const char* name;
    const char* geography;
    bool answeredBefore;
    bool formLoaded, shown;
  };
  // A stored answer stops the showing but not the loading: the second row expects a form object
  // and no dialog.
  const Row rows[] = {
      {"required", "EEA", false, true, true},
      {"already obtained", "EEA", true, true, false},
      {"not required", "other", false, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Settings belong to the engine, so the row's geography is written after the restart. An
    // earlier answer must then be given before the script's scene opens.
    Restart();
    Set("consent.geography", r.geography);
    if (r.answeredBefore) AnswerConsentFirst();
    GDPRScript* g = OpenWith<GDPRScript>("Gdpr");
    RunSeconds(1);
    EXPECT_EQ(g->_consentForm != nullptr, r.formLoaded);
    EXPECT_EQ(ConsentDialogView::Showing() != nullptr, r.shown);
    if (!r.shown) continue;
    auto firstForm = g->_consentForm;
    // Declining is an answer too, so the status still becomes Obtained.
    ASSERT_TRUE(Tap("ConsentDecline"));
    RunSeconds(0.5);
    EXPECT_EQ(ads::Consent().status(), ConsentStatus::Obtained);
    ASSERT_TRUE(g->_consentForm);
    EXPECT_NE(g->_consentForm, firstForm) << "a fresh form after each showing";
    EXPECT_FALSE(ConsentDialogView::Showing()) << "not shown again once consent is obtained";
  }
}

TEST_F(ConsentScriptsTest, GDPRScriptsTestDeviceIdMakesTheDebugGeographyCount) {
  // With this geography alone consent would not be required, as the "not required" row above
  // shows; Required can only come from the device match.
  Set("consent.geography", "other");
  Set("consent.deviceHash", "B3C1F0A2D4E5968778A9BACBDCEDFE01");
  GDPRScript* g = OpenWith<GDPRScript>("Gdpr");
  EXPECT_EQ(g->testDeviceHashedId.size(), 32u);
  RunSeconds(1);
  EXPECT_EQ(ads::Consent().status(), ConsentStatus::Required)
      << "this device is the listed test device";
  EXPECT_TRUE(ConsentDialogView::Showing());
}

TEST_F(ConsentScriptsTest, GDPRScriptLogsFailuresAndStops) {
  Set("consent.geography", "EEA");
  // Set before the scene opens so that the script's first update already fails. With no update
  // there is no form, and the error is logged once.
  Set("net.offline", "1");
  GDPRScript* g = OpenWith<GDPRScript>("Gdpr");
  RunSeconds(1);
  EXPECT_FALSE(g->_consentForm);
  EXPECT_EQ(
      Count("Code: 1, Message: Consent information could not be updated: no internet connection."),
      1);
}

TEST_F(ConsentScriptsTest, AppOpenControllerKeepsOneAdLoadedAndReloadsAfterEachShow) {
  AppOpenAdController* c = OpenWith<AppOpenAdController>("AppOpen");
  EXPECT_EQ(c->_adUnitId, "ca-app-pub-3940256099942544/9257395921");
  // No time has passed since the load began, so the 0.5 s latency guarantees that no ad is ready.
  c->ShowAppOpenAd();
  EXPECT_EQ(Count("App open ad is not ready yet."), 1);
  EXPECT_FALSE(ads::AdOverlayView::Showing());
  EXPECT_FALSE(c->IsAdAvailable());

  RunSeconds(0.7);
  ASSERT_TRUE(c->IsAdAvailable());
  EXPECT_EQ(Count("Loading the app open ad."), 1);
  EXPECT_EQ(CountPrefix("App open ad loaded with response : {ResponseId: house-"), 1);
  c->ShowAppOpenAd();
  EXPECT_EQ(Count("Showing app open ad."), 1);
  ASSERT_TRUE(ads::AdOverlayView::Showing());
  engine->Frame();
  EXPECT_EQ(Count("App open ad full screen content opened."), 1);
  RunSeconds(3.1);
  ads::AdOverlayView::Showing()->Close();
  engine->Frame();
  EXPECT_EQ(Count("App open ad full screen content closed."), 1);
  // Counts run over the whole test: one load from the start and one caused by closing the ad.
  EXPECT_EQ(Count("Loading the app open ad."), 2);
  EXPECT_FALSE(c->IsAdAvailable());
  RunSeconds(0.6);
  EXPECT_TRUE(c->IsAdAvailable());

  // Set only once the second ad is loaded, so the failure hits the showing and not the load.
  Set("ads.failShow", "1");
  c->ShowAppOpenAd();
  engine->Frame();
  EXPECT_EQ(CountPrefix("App open ad failed to open full screen content with error : Code: 7"), 1);
}

TEST_F(ConsentScriptsTest, AppOpenControllerLogsALoadFailure) {
  Set("ads.fill", "never");
  AppOpenAdController* c = OpenWith<AppOpenAdController>("AppOpen");
  RunSeconds(1);
  EXPECT_FALSE(c->IsAdAvailable());
  EXPECT_EQ(Count("app open ad failed to load an ad with error : Code: 3, Message: No fill., "
                  "Domain: house"),
            1);
}

TEST_F(ConsentScriptsTest, PrivacyOptionsFormAndResetGoThroughTheConsentModule) {
  Set("consent.geography", "EEA");
  AdsConsentController* c = OpenWith<AdsConsentController>("Privacy");
  ads::Consent().Update({}, nullptr);
  RunSeconds(0.3);
  ASSERT_FALSE(c->CanRequestAds());
  // A missing error is stored as "ok", so a list of exactly one "ok" proves that the callback ran
  // once and without an error.
  std::vector<std::string> answers;
  c->ShowPrivacyOptionsForm(
      [&](std::optional<std::string> e) { answers.push_back(e.value_or("ok")); });
  ASSERT_TRUE(RunUntil([] { return ConsentDialogView::Showing() != nullptr; }, 2));
  ASSERT_TRUE(Tap("ConsentAccept"));
  EXPECT_EQ(answers, std::vector<std::string>{"ok"});
  EXPECT_TRUE(c->CanRequestAds());

  // As the privacy box's button: the choice opens again and a new answer
  // replaces the stored one.
  c->ShowPrivacyOptionsForm();
  ASSERT_TRUE(RunUntil([] { return ConsentDialogView::Showing() != nullptr; }, 2));
  ASSERT_TRUE(Tap("ConsentDecline"));
  EXPECT_FALSE(ConsentDialogView::Showing());
  EXPECT_EQ(ads::Consent().status(), ConsentStatus::Obtained);
  // Declining turns off personalised ads only; ads may still be requested.
  EXPECT_FALSE(ads::Consent().personalizedAds());
  EXPECT_TRUE(c->CanRequestAds());

  // Found and called by name through the type's method table, which also proves that the method is
  // registered there.
  ASSERT_TRUE(c->Type().FindMethod("ResetConsentInformation"));
  ASSERT_TRUE(c->CallMethod("ResetConsentInformation"));
  EXPECT_EQ(ads::Consent().status(), ConsentStatus::Unknown);
  EXPECT_FALSE(c->CanRequestAds());
}

}  // namespace
