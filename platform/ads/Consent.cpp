/*
 * Decides whether the player must be asked for ad consent, shows the dialog and keeps the answer
 * in consent.json in the engine's data directory. Update sets the status and whether a form
 * exists; only then does LoadForm hand out a form, which can be shown once. The dialog's answer
 * makes the status obtained, whether accepted or declined. Results arrive later on the main
 * thread, through the runtime's timers, its queue or the dialog, with an error or none.
 */
#include "platform/ads/Consent.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "platform/ads/AdsRuntime.h"
#include "platform/ads/AdsUI.h"
#include "platform/ads/ConsentDialog.h"
#include "platform/services/Device.h"

namespace ty::ads {

std::string FormError::ToString() const {
  return "Code: " + std::to_string(static_cast<int>(code)) + ", Message: " + message;
}

const char* ConsentStatusName(ConsentStatus status) {
  switch (status) {
    case ConsentStatus::Unknown:
      return "unknown";
    case ConsentStatus::Required:
      return "required";
    case ConsentStatus::NotRequired:
      return "notRequired";
    case ConsentStatus::Obtained:
      return "obtained";
  }
  return "unknown";
}

namespace {

// Global to the process, unlike the house module, so it stays in force when an engine's runtime is
// replaced, until InstallConsent is given another module or null.
std::shared_ptr<ConsentModule> gInstalled;

// Out of line: GCC otherwise warns, wrongly, that the payload of the empty
// optional may be read uninitialised when it is passed on.
[[gnu::noinline]] std::optional<FormError> NoError() {
  return std::nullopt;
}

// Matches against the names that Save writes, so both directions share one table. An unknown name
// leaves out untouched.
bool StatusFromName(const std::string& name, ConsentStatus& out) {
  for (ConsentStatus s : {ConsentStatus::Unknown, ConsentStatus::Required,
                          ConsentStatus::NotRequired, ConsentStatus::Obtained})
    if (name == ConsentStatusName(s)) {
      out = s;
      return true;
    }
  return false;
}

// Temporary file, fsync, rename: a crash leaves the old file or the new one.
bool WriteAtomically(const std::string& path, const std::string& text, std::string& why) {
  // Placed beside the target so the rename stays within one file system, which replacing the file
  // in one step requires.
  const std::string tmp = path + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  size_t done = 0;
  // write may take only part of the text, so the loop goes on from done; a call interrupted by a
  // signal is simply repeated.
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // The reason is taken before close and unlink, which may change errno.
      why = std::strerror(errno);
      ::close(fd);
      ::unlink(tmp.c_str());
      return false;
    }
    done += static_cast<size_t>(n);
  }
  // The data must reach the disk before the rename; otherwise a crash could leave the final name
  // on an incomplete file.
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    why = std::strerror(errno);
    ::unlink(tmp.c_str());
    return false;
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    why = std::strerror(errno);
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

constexpr const char* kDefaultDeviceHash = "0F1E2D3C4B5A69788796A5B4C3D2E1F0";

std::string Upper(std::string s) {
  // The unsigned char parameter matters: toupper is undefined for negative values other than EOF,
  // which a plain char may hold.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}

class HouseConsent;

class HouseConsentForm : public ConsentForm {
 public:
  explicit HouseConsentForm(HouseConsent* owner) : owner_(owner) {}
  void Show(ConsentCallback done) override;

 private:
  HouseConsent* owner_;  // the runtime's service, which outlives the forms it serves
  bool used_ = false;
};

class HouseConsent : public ConsentModule {
 public:
  HouseConsent() { Load(); }

  ConsentStatus status() const override { return status_; }
  bool CanRequestAds() const override {
    // A declined dialog also ends as Obtained, so ads may still be requested; only
    // personalizedAds() tells the two answers apart.
    return status_ == ConsentStatus::Obtained || status_ == ConsentStatus::NotRequired;
  }
  bool personalizedAds() const override { return personalized_; }
  bool IsConsentFormAvailable() const override { return formAvailable_; }

  void Update(const ConsentRequestParameters& p, ConsentCallback done) override {
    // The parameters and callback are copied because the body runs after this call has returned.
    // The runtime owns both the timers and this module and clears the timers first, so this is
    // still valid when the body runs.
    Later([this, p, done] {
      // Going offline changes nothing: the status and form state from before stay in force.
      if (!Device::InternetReachable()) {
        Answer(done,
               FormError{FormErrorCode::Network,
                         "Consent information could not be updated: no internet connection."});
        return;
      }
      const bool eea = InEEA(p);
      // Tested before geography, so the tag wins inside the EEA as well. It replaces even an
      // obtained answer and turns personalised ads off.
      if (p.tagForUnderAgeOfConsent) {
        status_ = ConsentStatus::NotRequired;
        personalized_ = false;
        formAvailable_ = false;
      } else if (!eea) {
        status_ = ConsentStatus::NotRequired;
        formAvailable_ = false;
      } else {
        // An earlier answer is kept, so the player is not asked again, while the form stays
        // available.
        if (status_ != ConsentStatus::Obtained) status_ = ConsentStatus::Required;
        formAvailable_ = true;
      }
      // Not stored in the file, so LoadForm reports no form after a restart until Update has
      // succeeded again.
      updated_ = true;
      Save();
      Answer(done, NoError());
    });
  }

  void LoadForm(
      std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)> done) override {
    Later([this, done] {
      if (!done) return;
      if (!Device::InternetReachable())
        return done(nullptr,
                    FormError{FormErrorCode::Network,
                              "The consent form could not be loaded: no internet connection."});
      if (!updated_ || !formAvailable_)
        return done(nullptr, FormError{FormErrorCode::NoForm, "No consent form is available."});
      done(std::make_shared<HouseConsentForm>(this), std::nullopt);
    });
  }

  void LoadAndShowConsentFormIfRequired(ConsentCallback done) override {
    // Judged at the time of the call. With nothing to ask there is no delay or connection check,
    // but the answer is still posted, so done does not run inside this call.
    if (status_ != ConsentStatus::Required) {
      MainThreadDispatcher::Post([done] {
        if (done) done(NoError());
      });
      return;
    }
    Later([this, done] {
      if (!Device::InternetReachable())
        return Answer(done,
                      FormError{FormErrorCode::Network,
                                "The consent form could not be loaded: no internet connection."});
      ShowDialog(done);
    });
  }

  void ShowPrivacyOptionsForm(ConsentCallback done) override {
    // Shows the dialog whatever the status, which lets a player change an answer already given.
    Later([this, done] {
      if (!Device::InternetReachable())
        return Answer(
            done, FormError{FormErrorCode::Network,
                            "The privacy options could not be loaded: no internet connection."});
      ShowDialog(done);
    });
  }

  void Reset() override {
    status_ = ConsentStatus::Unknown;
    personalized_ = false;
    formAvailable_ = false;
    updated_ = false;
    // Without removing the file, the old answer would come back at the next start.
    std::remove(Path().c_str());
  }

  // The dialog; done runs once it is answered.
  void ShowDialog(ConsentCallback done) {
    if (ConsentDialogView::Showing()) {
      MainThreadDispatcher::Post([done] {
        if (done)
          done(FormError{FormErrorCode::AlreadyShowing, "A consent form is already showing."});
      });
      return;
    }
    ConsentDialogView::Open([this, done](bool accepted) {
      // The new state is set and saved before done runs, so a callback that asks CanRequestAds()
      // already gets true.
      status_ = ConsentStatus::Obtained;
      personalized_ = accepted;
      Save();
      Log::Info(std::string("consent answered: ") + (accepted ? "accepted" : "declined"));
      Answer(done, NoError());
    });
  }

 private:
  static void Answer(const ConsentCallback& done, std::optional<FormError> error) {
    if (done) done(std::move(error));
  }

  void Later(std::function<void()> fn) {
    const double latency = std::max(0.0, Engine::Get().settings().GetFloat("consent.latency", 0.2));
    AdsRuntime::Get().After(latency, std::move(fn));
  }

  bool InEEA(const ConsentRequestParameters& p) const {
    const std::string me =
        Upper(Engine::Get().settings().GetString("consent.deviceHash", kDefaultDeviceHash));
    const auto& ids = p.debugSettings.testDeviceHashedIds;
    const bool testDevice =
        std::any_of(ids.begin(), ids.end(), [&](const std::string& id) { return Upper(id) == me; });
    // The debug geography counts only on a listed test device, and there it overrides the setting:
    // any enabled value other than EEA gives false even if the setting says "EEA".
    if (testDevice && p.debugSettings.debugGeography != DebugGeography::Disabled)
      return p.debugSettings.debugGeography == DebugGeography::EEA;
    // An absent setting counts as "EEA", so consent is asked for by default; any other text means
    // outside.
    return Engine::Get().settings().GetString("consent.geography", "EEA") == "EEA";
  }

  static std::string Path() { return Engine::Get().dataDir() + "/consent.json"; }

  void Load() {
    std::ifstream in(Path());
    // No file is the normal first start, so it passes without a warning.
    if (!in) return;
    std::stringstream text;
    text << in.rdbuf();
    // The false argument makes a syntax error return a discarded value instead of throwing.
    json j = json::parse(text.str(), nullptr, false);
    ConsentStatus s = ConsentStatus::Unknown;
    // Everything is checked before a member is assigned, so a rejected file leaves the defaults as
    // they were.
    if (j.is_discarded() || !j.is_object() || !j.contains("status") || !j["status"].is_string() ||
        !StatusFromName(j["status"].get<std::string>(), s)) {
      Log::Warning("consent.json is not readable; consent starts unknown");
      return;
    }
    status_ = s;
    personalized_ = j.value("personalizedAds", false);
  }

  void Save() {
    json j = {{"status", ConsentStatusName(status_)}, {"personalizedAds", personalized_}};
    std::string why;
    // A failed write is only logged: the answer holds for this run, and the next start reads
    // whatever the file held before.
    if (!WriteAtomically(Path(), j.dump(2) + "\n", why))
      Log::Error("cannot write consent.json: " + why);
  }

  ConsentStatus status_ = ConsentStatus::Unknown;
  bool personalized_ = false;
  bool formAvailable_ = false;
  bool updated_ = false;
};

void HouseConsentForm::Show(ConsentCallback done) {
  if (used_) {
    MainThreadDispatcher::Post([done] {
      if (done)
        done(FormError{FormErrorCode::AlreadyUsed, "This consent form has already been shown."});
    });
    return;
  }
  // Set before the dialog opens, so a second Show is refused even while the first is unanswered.
  used_ = true;
  owner_->ShowDialog(std::move(done));
}

}  // namespace

ConsentModule& Consent() {
  // Checked first, so an installed module is used without creating a runtime.
  if (gInstalled) return *gInstalled;
  return AdsRuntime::Get().Service<HouseConsent>();
}

void InstallConsent(std::shared_ptr<ConsentModule> module) {
  gInstalled = std::move(module);
}

}  // namespace ty::ads
