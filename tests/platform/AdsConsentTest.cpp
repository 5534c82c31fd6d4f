// The consent module's house stand-in: region, reachability, the dialog's
// answers, forms, and the status kept in consent.json.
#include <filesystem>
#include <fstream>

#include "engine/ui/Canvas.h"
#include "platform/ads/Consent.h"
#include "platform/ads/ConsentDialog.h"
#include "platform/services/ParentalGate.h"
#include "tests/ads/AdsTestSupport.h"

namespace {

using namespace ty;
using namespace ty::ads;

// Adds a fixed answer delay and an open scene to the shared ads fixture. Tests set the region and
// reachability as settings, ask for an update, and then read the module's state or work its dialog
// by tapping named buttons.
class AdsConsentTest : public adstest::AdsTestBase {
 protected:
  void SetUp() override {
    AdsTestBase::SetUp();
    OpenEmpty();
  }
  // The base's settings come first so that this one is laid over them. With a delay of 0.2 s an
  // update's answer isn't there when the call returns, and tests have to run frames to get it.
  void Defaults() override {
    AdsTestBase::Defaults();
    Set("consent.latency", "0.2");
  }
  // Updates and waits for the answer; returns the error, if any.
  std::optional<FormError> UpdateNow(const ConsentRequestParameters& p = {}) {
    // The callback writes into these locals, so the function stays here until it has run; 2 s is
    // ample for a delay of 0.2 s. An empty result means success, and a wait that ran out is
    // reported by the expectation rather than by the return value.
    bool answered = false;
    std::optional<FormError> error;
    Consent().Update(p, [&](std::optional<FormError> e) {
      error = e;
      answered = true;
    });
    EXPECT_TRUE(RunUntil([&] { return answered; }, 2));
    return error;
  }
  std::string ConsentFile() const { return engine->dataDir() + "/consent.json"; }
};

// Each row starts from Unknown, asks once and checks what ads code may do with the outcome.
// Offline, the region makes no difference: the status stays Unknown, and neither ads nor a form
// are available.
TEST_F(AdsConsentTest, UpdateSetsTheStatusByRegionAndFailsWithoutInternet) {
  struct Row {
    const char* geography;
    bool offline;
    ConsentStatus status;
    bool canRequest, formAvailable, error;
  };
  const Row rows[] = {
      {"EEA", false, ConsentStatus::Required, false, true, false},
      {"other", false, ConsentStatus::NotRequired, true, false, false},
      {"EEA", true, ConsentStatus::Unknown, false, false, true},
      {"other", true, ConsentStatus::Unknown, false, false, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.geography) + (r.offline ? " offline" : ""));
    // A new engine for each row, as the status left by the row before would otherwise break the
    // check for Unknown below.
    Restart();
    OpenEmpty();
    Set("consent.geography", r.geography);
    Set("net.offline", r.offline ? "1" : "0");
    EXPECT_EQ(Consent().status(), ConsentStatus::Unknown);
    auto error = UpdateNow();
    EXPECT_EQ(error.has_value(), r.error);
    if (error) {
      EXPECT_EQ(error->code, FormErrorCode::Network);
      EXPECT_NE(error->message.find("internet"), std::string::npos);
    }
    // Online, the last two are opposites: Required means a form and no ads yet, NotRequired means
    // ads and no form.
    EXPECT_EQ(Consent().status(), r.status);
    EXPECT_EQ(Consent().CanRequestAds(), r.canRequest);
    EXPECT_EQ(Consent().IsConsentFormAvailable(), r.formAvailable);
  }
}

// The debug region replaces the setting only if this device's hash is listed. The second row has
// the same regions as the first but an unlisted device, and so keeps the setting's result.
TEST_F(AdsConsentTest, DebugGeographyCountsOnlyOnAListedTestDevice) {
  struct Row {
    const char* geography;  // the setting
    DebugGeography debug;
    bool listed;
    ConsentStatus status;
  };
  const Row rows[] = {
      {"other", DebugGeography::EEA, true, ConsentStatus::Required},
      {"other", DebugGeography::EEA, false, ConsentStatus::NotRequired},
      {"EEA", DebugGeography::NotEEA, true, ConsentStatus::NotRequired},
      {"EEA", DebugGeography::Disabled, true, ConsentStatus::Required},
      {"other", DebugGeography::Disabled, true, ConsentStatus::NotRequired},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.geography) + " debug " + std::to_string(int(r.debug)) +
                 (r.listed ? " listed" : ""));
    Restart();
    OpenEmpty();
    Set("consent.geography", r.geography);
    Set("consent.deviceHash", "00112233445566778899aabbccddeeff");
    ConsentRequestParameters p;
    p.debugSettings.debugGeography = r.debug;
    // Another device's hash is in the list in every row, so a list that merely isn't empty must
    // not count as a match.
    p.debugSettings.testDeviceHashedIds = {"FFEEDDCCBBAA99887766554433221100"};
    // The setting holds this hash in small letters and the list in capitals: the comparison has to
    // ignore case.
    if (r.listed) p.debugSettings.testDeviceHashedIds.push_back("00112233445566778899AABBCCDDEEFF");
    ASSERT_FALSE(UpdateNow(p));
    EXPECT_EQ(Consent().status(), r.status);
  }
}

// The same region without the tag gives Required, so NotRequired here comes from the tag alone.
// Ads may be requested, but not personalised ones.
TEST_F(AdsConsentTest, UnderAgeRequestsNeedNoFormAndNeverPersonalise) {
  Set("consent.geography", "EEA");
  ConsentRequestParameters p;
  p.tagForUnderAgeOfConsent = true;
  ASSERT_FALSE(UpdateNow(p));
  EXPECT_EQ(Consent().status(), ConsentStatus::NotRequired);
  EXPECT_TRUE(Consent().CanRequestAds());
  EXPECT_FALSE(Consent().personalizedAds());
  EXPECT_FALSE(Consent().IsConsentFormAvailable());
}

// Accept and decline both end in Obtained; only the personalised flag tells them apart. The second
// half starts a new engine on the same folder to see whether both values survive.
TEST_F(AdsConsentTest, EitherAnswerAllowsAdsAndIsKeptForTheNextRun) {
  struct Row {
    const char* button;
    bool personalised;
  };
  for (Row r : {Row{"ConsentAccept", true}, Row{"ConsentDecline", false}}) {
    SCOPED_TRACE(r.button);
    // A folder for each answer keeps the second row from starting with the first row's stored
    // consent.
    const std::string dir = ty::test::TempDir(std::string("AdsConsentKeep-") + r.button);
    EngineConfig cfg;
    cfg.dataDir = dir;
    Restart(cfg);
    OpenEmpty();
    Set("consent.geography", "EEA");
    ASSERT_FALSE(UpdateNow());
    ASSERT_EQ(Consent().status(), ConsentStatus::Required);
    int answers = 0;
    std::optional<FormError> error;
    Consent().LoadAndShowConsentFormIfRequired([&](std::optional<FormError> e) {
      error = e;
      ++answers;
    });
    ASSERT_TRUE(RunUntil([] { return ConsentDialogView::Showing() != nullptr; }, 2));
    auto* dialog = ConsentDialogView::Showing();
    EXPECT_TRUE(dialog->GetComponent<Canvas>()->modal);
    EXPECT_TRUE(GameObject::Find("ConsentAccept") && GameObject::Find("ConsentDecline"));
    for (const char* name : {"ConsentAccept", "ConsentDecline"}) {
      Rect rect = ScreenRect(name);
      // The interface is laid out for a height of 1080 and the screen here is 720 high, so 120
      // units come to 80 pixels.
      EXPECT_GE(rect.h, 120 * 720.0f / 1080.0f) << name << " is a big button";
    }
    // Opening the dialog alone must not answer the caller; the callback belongs to the tap.
    EXPECT_EQ(answers, 0);
    ASSERT_TRUE(Tap(r.button));
    engine->Frame();
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(error);
    EXPECT_EQ(Consent().status(), ConsentStatus::Obtained);
    EXPECT_TRUE(Consent().CanRequestAds());
    EXPECT_EQ(Consent().personalizedAds(), r.personalised);
    EXPECT_FALSE(ConsentDialogView::Showing());
    // The dialog stops counting as showing at once, but its object may remain until a frame has
    // passed, so the search by name comes after one.
    engine->Frame();
    EXPECT_FALSE(GameObject::Find("ConsentDialog"));

    std::ifstream in(dir + "/consent.json");
    json stored = json::parse(in);
    EXPECT_EQ(stored["status"], "obtained");
    EXPECT_EQ(stored["personalizedAds"], r.personalised);
    // No temporary file may be left beside the stored one once the answer is written.
    EXPECT_FALSE(std::filesystem::exists(dir + "/consent.json.tmp"));

    Restart(cfg);  // the next run of the app
    OpenEmpty();
    EXPECT_EQ(Consent().status(), ConsentStatus::Obtained) << "known before any update";
    EXPECT_EQ(Consent().personalizedAds(), r.personalised);
    // A fresh update in a region that needs consent must not turn a stored answer back into
    // Required, or the player would be asked on every run.
    ASSERT_FALSE(UpdateNow());
    EXPECT_EQ(Consent().status(), ConsentStatus::Obtained);
    // The engine goes before the folder, so nothing is still using the files when they are
    // removed.
    engine.reset();
    std::filesystem::remove_all(dir);
  }
}

// The two answers are treated differently when the gate is on: a yes takes effect only after the
// gate is solved, a no at once.
TEST_F(AdsConsentTest, NoIsOneTapAndYesWaitsForTheGrownUpsGate) {
  Set("gate.enabled", "1");
  Set("consent.geography", "EEA");
  ASSERT_FALSE(UpdateNow());
  int answers = 0;
  Consent().LoadAndShowConsentFormIfRequired([&](std::optional<FormError>) { ++answers; });
  ASSERT_TRUE(RunUntil([] { return ConsentDialogView::Showing() != nullptr; }, 2));
  ASSERT_TRUE(Tap("ConsentAccept"));
  engine->Frame();
  EXPECT_EQ(answers, 0) << "a yes waits for the gate";
  ASSERT_TRUE(ty::ParentalGate::Showing());
  // Cancelling must count neither as a yes nor as a no: no callback, the dialog still open and the
  // status still Required, so the button can be tapped again.
  ty::ParentalGate::Cancel();
  engine->Frame();
  EXPECT_EQ(answers, 0);
  EXPECT_TRUE(ConsentDialogView::Showing()) << "a closed gate leaves the question open";
  EXPECT_EQ(Consent().status(), ConsentStatus::Required);

  ASSERT_TRUE(Tap("ConsentAccept"));
  // The gate's keys are objects named by their character, so the answer is typed one tap at a
  // time.
  for (char c : ty::ParentalGate::Answer()) ASSERT_TRUE(Tap(std::string("GateKey") + c));
  engine->Frame();
  EXPECT_EQ(answers, 1);
  EXPECT_TRUE(Consent().personalizedAds());

  // The privacy form opens although consent is already obtained; this is how an earlier yes can be
  // taken back, as the last check shows.
  Consent().ShowPrivacyOptionsForm([&](std::optional<FormError>) { ++answers; });
  ASSERT_TRUE(RunUntil([] { return ConsentDialogView::Showing() != nullptr; }, 2));
  ASSERT_TRUE(Tap("ConsentDecline"));
  engine->Frame();
  EXPECT_EQ(answers, 2) << "no is one tap";
  EXPECT_FALSE(ty::ParentalGate::Showing());
  EXPECT_FALSE(Consent().personalizedAds());
}

// The callback is expected exactly once and without an error even though no dialog opens, so a
// caller can go on from it in either case.
TEST_F(AdsConsentTest, LoadAndShowIfRequiredAnswersAtOnceWhenNoFormIsNeeded) {
  Set("consent.geography", "other");
  ASSERT_FALSE(UpdateNow());
  int answers = 0;
  Consent().LoadAndShowConsentFormIfRequired([&](std::optional<FormError> e) {
    EXPECT_FALSE(e);
    ++answers;
  });
  engine->Frame();
  EXPECT_EQ(answers, 1);
  EXPECT_FALSE(ConsentDialogView::Showing());
}

TEST_F(AdsConsentTest, FormsLoadAfterAnUpdateAndShowOnce) {
  Set("consent.geography", "EEA");
  std::shared_ptr<ConsentForm> form;
  std::optional<FormError> loadError;
  // Clears the last result before loading, so a form or error from an earlier call can't be taken
  // for the new one.
  auto load = [&] {
    form.reset();
    loadError.reset();
    bool answered = false;
    Consent().LoadForm([&](std::shared_ptr<ConsentForm> f, std::optional<FormError> e) {
      form = f;
      loadError = e;
      answered = true;
    });
    EXPECT_TRUE(RunUntil([&] { return answered; }, 2));
  };
  // Before an update the module doesn't know whether a form is needed, and the error is NoForm
  // rather than a network failure.
  load();
  ASSERT_TRUE(loadError);
  EXPECT_EQ(loadError->code, FormErrorCode::NoForm) << "no form before the information is updated";
  ASSERT_FALSE(UpdateNow());
  load();
  ASSERT_TRUE(form) << (loadError ? loadError->ToString() : "");

  std::vector<std::string> answers;
  auto record = [&](std::optional<FormError> e) { answers.push_back(e ? e->ToString() : "ok"); };
  form->Show(record);
  ASSERT_TRUE(ConsentDialogView::Showing());
  // A second Show on the same form is refused while its dialog is still open. The first call
  // hasn't been answered yet, so the refusal is the first entry in the list.
  form->Show(record);
  engine->Frame();
  ASSERT_EQ(answers.size(), 1u);
  // Searching backwards from position 0 can match only at the start, which makes this a test for
  // the prefix with the error's number.
  EXPECT_EQ(answers[0].rfind("Code: " + std::to_string(int(FormErrorCode::AlreadyUsed)), 0), 0u);
  ASSERT_TRUE(Tap("ConsentDecline"));
  EXPECT_EQ(answers.back(), "ok");

  // A form can't be loaded offline even though the consent information was updated earlier.
  Set("net.offline", "1");
  load();
  ASSERT_TRUE(loadError);
  EXPECT_EQ(loadError->code, FormErrorCode::Network);
}

TEST_F(AdsConsentTest, ResetForgetsTheStoredAnswer) {
  Set("consent.geography", "EEA");
  ASSERT_FALSE(UpdateNow());
  // A null callback is allowed: the dialog opens and stores its answer all the same.
  Consent().LoadAndShowConsentFormIfRequired(nullptr);
  ASSERT_TRUE(RunUntil([] { return ConsentDialogView::Showing() != nullptr; }, 2));
  ASSERT_TRUE(Tap("ConsentAccept"));
  ASSERT_TRUE(std::filesystem::exists(ConsentFile()));
  // Reset clears the state in memory and removes the file, so a restart can't bring the answer
  // back either.
  Consent().Reset();
  EXPECT_EQ(Consent().status(), ConsentStatus::Unknown);
  EXPECT_FALSE(Consent().CanRequestAds());
  EXPECT_FALSE(Consent().IsConsentFormAvailable());
  EXPECT_FALSE(std::filesystem::exists(ConsentFile()));
  // After the reset the region is asked for afresh, and Required shows that the earlier yes no
  // longer counts.
  ASSERT_FALSE(UpdateNow());
  EXPECT_EQ(Consent().status(), ConsentStatus::Required);
}

// The text is valid JSON, but its status is not one the module knows. That counts as unreadable:
// the module starts from Unknown and logs it once instead of taking over half the content.
TEST_F(AdsConsentTest, UnreadableConsentFileStartsUnknown) {
  {
    std::ofstream out(ConsentFile());  // read when the module is first used
    out << "{\"status\": \"maybe\"}";
  }
  EXPECT_EQ(Consent().status(), ConsentStatus::Unknown);
  EXPECT_EQ(CountPrefix("consent.json is not readable"), 1);
}

}  // namespace
