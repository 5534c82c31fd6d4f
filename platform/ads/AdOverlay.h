#pragma once
// What the house stand-ins draw over the game.
//
// Full-screen ads (interstitial, rewarded, app-open, and the video network's
// placements) are a modal canvas "AdOverlay" in the persistent scene, so a
// scene change does not take them away and nothing beneath takes a press:
//   AdOverlay (Canvas, modal; AdOverlayView)
//     AdBackdrop   dark full-screen layer
//     HouseAd      the house picture; tapping it is a click
//     AdTimer      rewarded only: countdown picture with AdTimerText (bottom left)
//     AdGift       rewarded only: shows once the reward is earned
//     AdClose      the close button, shown after the close delay
//     AdBadge      the "Ad" mark, top left, on every house ad and banner
// A tap on an ad goes through the parental gate first: only once a grown-up
// has passed it does the ad's store page open (ty::Device::OpenURL) and the
// click count. AdClose carries the tag TouchTargets::kAdCloseTag.
//
// Banners are non-modal canvases sorted above the game's own UI; only their
// strip takes presses, so the game stays usable around it.
#include <functional>
#include <string>

#include "engine/core/Object.h"
#include "platform/ads/AdTypes.h"
#include "platform/ads/AdsUI.h"

namespace ty::ads {

enum class OverlayKind { Interstitial, Rewarded, AppOpen };

struct OverlayOptions {
  OverlayKind kind = OverlayKind::Interstitial;
  std::string picture = "ads/house_full";
  std::string clickUrl;      // empty: the click only reports itself (past the gate)
  double closeDelay = 3;     // seconds of real time until the close button shows
  double rewardSeconds = 5;  // rewarded: the countdown
  std::function<void()> onClicked;
  std::function<void()> onRewardEarned;
  std::function<void(bool rewardEarned)> onClosed;
};

class AdOverlayView : public Component {
  TY_COMPONENT(AdOverlayView, Component)
 public:
  static constexpr int kSortingOrder = 1000;

  // Opens the overlay; null when one is already showing.
  static AdOverlayView* Open(OverlayOptions options);
  // The overlay on screen, or null.
  static AdOverlayView* Showing();

  const OverlayOptions& options() const { return options_; }
  bool closeShown() const { return closeShown_; }
  bool rewardEarned() const { return rewardEarned_; }
  // Whole seconds left on the rewarded countdown, as the timer shows them.
  int secondsLeft() const;

  // As tapping the picture / the close button.
  void Click();
  void Close();

  void Update() override;
  void OnDestroy() override;

 private:
  void Refresh();
  OverlayOptions options_;
  double openedAt_ = 0;
  bool closeShown_ = false, rewardEarned_ = false, closed_ = false;
  Ref<GameObject> close_, timer_, timerText_, gift_;
};

// Reference units (1080 tall canvas) per density-independent pixel.
constexpr float kReferenceUnitsPerDp = 2.5f;

// Where a banner of this size sits on its canvas.
ui::Box BannerBox(AdSize size, AdPosition position);
// A hidden banner canvas ("AdBanner" with its strip "BannerAd", or for the
// medium rectangle "AdMediumRectangle" with "MediumRectangleAd").
GameObject* CreateBannerCanvas(AdSize size, AdPosition position, std::function<void()> onClick);
constexpr int kBannerSortingOrder = 30000;

// Opens a click-through address (through the parental gate); nothing for
// an empty one.
void OpenClickThrough(const std::string& url);
// A tap on an ad: the gate, then the address (if any) and onClicked.
void GatedClick(const std::string& url, std::function<void()> onClicked);

}  // namespace ty::ads
