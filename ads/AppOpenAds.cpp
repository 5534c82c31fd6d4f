/*
 * Takes an app-open ad from request to display in three steps: Load empties the caller's slot and
 * asks for an ad, Watch attaches the handlers, Show presents it. Nothing is kept here. The caller
 * owns the slot and must store the ad that onLoaded hands over, because Load does not fill the
 * slot itself.
 */
#include "ads/AppOpenAds.h"

#include "engine/core/Log.h"

namespace appopen {

namespace Log = ty::Log;

void Load(std::shared_ptr<ty::ads::AppOpenAd>& slot, const std::string& unitId,
          std::function<void(std::shared_ptr<ty::ads::AppOpenAd>)> onLoaded) {
  // The slot stays empty while the load runs and after a failed one, so Show then reports that no
  // ad is ready.
  if (slot) {
    slot->Destroy();
    slot.reset();
  }
  Log::Info("Loading the app open ad.");
  ty::ads::Primary().LoadAppOpen(
      unitId, ty::ads::AdRequest{},
      [onLoaded = std::move(onLoaded)](std::shared_ptr<ty::ads::AppOpenAd> ad,
                                       std::optional<ty::ads::AdError> error) {
        // A missing ad without an error counts as a failure too; onLoaded does not run then.
        if (error || !ad) {
          Log::Error("app open ad failed to load an ad with error : " +
                     (error ? error->ToString() : std::string("no ad was returned")));
          return;
        }
        Log::Info("App open ad loaded with response : " + ad->GetResponseInfo().ToString());
        if (onLoaded) onLoaded(std::move(ad));
      });
}

void Watch(ty::ads::AppOpenAd& ad, std::function<void()> onOpened, std::function<void()> onClosed) {
  ad.paid.Add([](const ty::ads::AdValue& v) {
    Log::Info("App open ad paid " + std::to_string(v.valueMicros) + " " + v.currencyCode + ".");
  });
  ad.impression.Add([] { Log::Info("App open ad recorded an impression."); });
  ad.clicked.Add([] { Log::Info("App open ad was clicked."); });
  ad.opened.Add([onOpened = std::move(onOpened)] {
    if (onOpened) onOpened();
    Log::Info("App open ad full screen content opened.");
  });
  ad.closed.Add([onClosed = std::move(onClosed)] {
    Log::Info("App open ad full screen content closed.");
    // Runs after the log line, so a reload started here logs its own line below this one.
    if (onClosed) onClosed();
  });
  ad.failedToShow.Add([](const ty::ads::AdError& e) {
    Log::Error("App open ad failed to open full screen content with error : " + e.ToString());
  });
}

void Show(const std::shared_ptr<ty::ads::AppOpenAd>& ad) {
  if (ad && ad->CanShow()) {
    Log::Info("Showing app open ad.");
    ad->Show();
  } else {
    Log::Info("App open ad is not ready yet.");
  }
}

}  // namespace appopen
