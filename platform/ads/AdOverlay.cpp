/*
 * Draws house ads over the game from UI objects built in code: one full-screen overlay at a time,
 * and banner strips that start hidden. Open builds the overlay and hands its parts to the view,
 * whose Update compares real time with the opening time to reveal the close button and, for a
 * rewarded ad, grant the reward. Close reports the outcome through the options' callbacks. Taps on
 * an overlay or a banner both go through GatedClick, so they share one rule for when a click
 * counts.
 */
#include "platform/ads/AdOverlay.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/TouchTargets.h"
#include "platform/ads/HouseSettings.h"
#include "platform/services/Device.h"
#include "platform/services/ParentalGate.h"

namespace ty::ads {

namespace {

Ref<AdOverlayView> gShowing;

constexpr Color kBackdrop{0.08f, 0.1f, 0.16f, 0.96f};
constexpr Color kStripBack{0.55f, 0.8f, 0.96f, 1};
constexpr Color kTimerText{0.2f, 0.2f, 0.25f, 1};
constexpr Color kBadgeText{0.17f, 0.18f, 0.26f, 1};

// The close button: a little over the least an ad's close may be, always in
// the top-right corner.
constexpr float kClose = 200;
static_assert(kClose >= TouchTargets::MinUnits(TouchTargets::Kind::AdClose));

// The "Ad" mark in a corner of every house ad, sized to its ad.
void AddBadge(GameObject* ad, Vec2 size, Vec2 inset) {
  // Anchor and pivot are the ad's top-left corner, where y grows upwards, so the inset's y is
  // negated to move the badge down into the ad: {40, 40} becomes {40, -40}.
  GameObject* badge = ui::Child("AdBadge", ad, ui::At({0, 1}, size, {inset.x, -inset.y}));
  ui::AddImage(badge, "ads/ad_badge")->raycastTarget = false;
  GameObject* label = ui::Child("AdBadgeText", badge, ui::Stretch());
  ui::AddText(label, "Ad", static_cast<int>(size.y * 0.62f), kBadgeText, true)->raycastTarget =
      false;
}

}  // namespace

void OpenClickThrough(const std::string& url) {
  if (!url.empty()) Device::OpenURL(url);
}

void GatedClick(const std::string& url, std::function<void()> onClicked) {
  // The click counts once a grown-up has passed the gate and the page opens.
  if (url.empty()) {
    ParentalGate::Request([onClicked] {
      if (onClicked) onClicked();
    });
    return;
  }
  // The callback learns whether the page opened; a refusal or failure leaves the click unreported.
  Device::OpenURL(url, [onClicked](bool opened) {
    if (opened && onClicked) onClicked();
  });
}

AdOverlayView* AdOverlayView::Showing() {
  AdOverlayView* v = gShowing.get();
  // A closed view can still exist until the engine carries out its destruction, so both states
  // count as nothing showing.
  return v && !v->closed_ && !v->gameObject()->IsPendingDestroy() ? v : nullptr;
}

AdOverlayView* AdOverlayView::Open(OverlayOptions options) {
  if (Showing()) return nullptr;
  GameObject* root = ui::PersistentCanvas("AdOverlay", kSortingOrder, true);
  auto* view = root->AddComponent<AdOverlayView>();
  view->options_ = std::move(options);
  // Real time, so pausing or slowing game time does not hold back the close button or the
  // countdown.
  view->openedAt_ = Time::realtimeSinceStartup;
  gShowing = Ref<AdOverlayView>(view);
  House::NoteFullScreenShown();

  ui::AddImage(ui::Child("AdBackdrop", root, ui::Stretch()), "", kBackdrop);
  GameObject* ad = ui::Child("HouseAd", root, ui::Stretch());
  ui::AddImage(ad, view->options_.picture, Color::White(), true);
  // The buttons keep a Ref instead of the raw pointer, so a press that arrives after the view is
  // gone finds null and does nothing.
  Ref<AdOverlayView> self(view);
  ui::AddButton(
      ad,
      [self] {
        if (self) self->Click();
      },
      1.0f);

  AddBadge(root, {170, 100}, {40, 40});
  const bool rewarded = view->options_.kind == OverlayKind::Rewarded;
  if (rewarded) {
    GameObject* timer = ui::Child("AdTimer", root, ui::At({0, 0}, {200, 200}, {40, 40}));
    ui::AddImage(timer, "ads/timer")->raycastTarget = false;
    GameObject* text = ui::Child("AdTimerText", timer, ui::Stretch());
    ui::AddText(text, "", 84, kTimerText, true);
    // The gift takes the timer's exact place and stays hidden until Refresh swaps the two.
    GameObject* gift = ui::Child("AdGift", root, ui::At({0, 0}, {200, 200}, {40, 40}));
    ui::AddImage(gift, "ads/gift")->raycastTarget = false;
    gift->SetActive(false);
    view->timer_ = Ref<GameObject>(timer);
    view->timerText_ = Ref<GameObject>(text);
    view->gift_ = Ref<GameObject>(gift);
  }
  GameObject* close = ui::Child("AdClose", root, ui::At({1, 1}, {kClose, kClose}, {-40, -40}));
  close->tag = TouchTargets::kAdCloseTag;
  ui::AddImage(close, "ads/close");
  ui::AddButton(close, [self] {
    if (self) self->Close();
  });
  close->SetActive(false);
  view->close_ = Ref<GameObject>(close);
  // Brings the overlay up to date before its first frame: a closeDelay of 0 shows the close button
  // at once. With rewardSeconds of 0, onRewardEarned already runs here, before Open has returned.
  view->Refresh();
  return view;
}

int AdOverlayView::secondsLeft() const {
  if (options_.kind != OverlayKind::Rewarded || rewardEarned_) return 0;
  double left = options_.rewardSeconds - (Time::realtimeSinceStartup - openedAt_);
  // Rounds up, so with 5 seconds to wait and 1.2 gone the 3.8 left shows as 4. Taking off 1e-9
  // first keeps a rounding error such as 3.0000000001 from showing as 4 instead of 3.
  return std::max(0, static_cast<int>(std::ceil(left - 1e-9)));
}

void AdOverlayView::Refresh() {
  const double elapsed = Time::realtimeSinceStartup - openedAt_ + 1e-9;
  if (!closeShown_ && elapsed >= options_.closeDelay) {
    closeShown_ = true;
    if (GameObject* c = close_.get()) c->SetActive(true);
  }
  if (options_.kind != OverlayKind::Rewarded) return;
  if (!rewardEarned_ && elapsed >= options_.rewardSeconds) {
    // Set before the callback, so the reward is granted once and a Close from inside
    // onRewardEarned already reports it as earned.
    rewardEarned_ = true;
    if (GameObject* t = timer_.get()) t->SetActive(false);
    if (GameObject* g = gift_.get()) g->SetActive(true);
    if (options_.onRewardEarned) options_.onRewardEarned();
    // onRewardEarned may have closed the overlay; its countdown text is then left alone.
    if (closed_) return;
  }
  if (GameObject* t = timerText_.get())
    if (auto* text = t->GetComponent<Text>()) text->text = std::to_string(secondsLeft());
}

void AdOverlayView::Update() {
  if (!closed_) Refresh();
}

void AdOverlayView::Click() {
  if (closed_) return;
  GatedClick(options_.clickUrl, options_.onClicked);
}

void AdOverlayView::Close() {
  if (closed_) return;
  // Set first, so a second Close, even one made from onClosed, returns at once and onClosed runs
  // at most once.
  closed_ = true;
  GameObject::Destroy(gameObject());
  if (gShowing.get() == this) gShowing.reset();
  if (options_.onClosed) options_.onClosed(rewardEarned_);
}

void AdOverlayView::OnDestroy() {
  // Covers an overlay destroyed without Close, in which case onClosed does not run. The comparison
  // leaves the reference alone when a newer overlay already holds it.
  if (gShowing.get() == this) gShowing.reset();
}

ui::Box BannerBox(AdSize size, AdPosition position) {
  Vec2 anchor{0.5f, 1};
  switch (position) {
    case AdPosition::Top:
      anchor = {0.5f, 1};
      break;
    case AdPosition::Bottom:
      anchor = {0.5f, 0};
      break;
    case AdPosition::TopLeft:
      anchor = {0, 1};
      break;
    case AdPosition::TopRight:
      anchor = {1, 1};
      break;
    case AdPosition::BottomLeft:
      anchor = {0, 0};
      break;
    case AdPosition::BottomRight:
      anchor = {1, 0};
      break;
    case AdPosition::Center:
      anchor = {0.5f, 0.5f};
      break;
  }
  // At 2.5 units per dp a standard 320 x 50 banner becomes 800 x 125 units.
  const Vec2 dp{static_cast<float>(size.widthDp) * kReferenceUnitsPerDp,
                static_cast<float>(size.heightDp) * kReferenceUnitsPerDp};
  ui::Box box = ui::At(anchor, dp);
  if (size.fullWidth()) {
    // Screen-wide: stretched across, at the position's height.
    box.anchorMin = {0, anchor.y};
    box.anchorMax = {1, anchor.y};
    box.pivot = {0.5f, anchor.y};
    box.size = {0, dp.y};
  }
  return box;
}

GameObject* CreateBannerCanvas(AdSize size, AdPosition position, std::function<void()> onClick) {
  const bool mrec = size.kind == AdSize::Kind::MediumRectangle;
  GameObject* root =
      ui::PersistentCanvas(mrec ? "AdMediumRectangle" : "AdBanner", kBannerSortingOrder, false);
  GameObject* strip =
      ui::Child(mrec ? "MediumRectangleAd" : "BannerAd", root, BannerBox(size, position));
  ui::AddImage(strip, "", kStripBack);
  // The address is read once, when the banner is built, and kept for all its later taps.
  ui::AddButton(
      strip, [url = House::ClickUrl(), onClick] { GatedClick(url, onClick); }, 1.0f);
  GameObject* picture = ui::Child("HousePicture", strip, ui::Stretch());
  ui::AddImage(picture, mrec ? "ads/house_mrec" : "ads/house_banner", Color::White(), true)
      ->raycastTarget = false;
  AddBadge(strip, mrec ? Vec2{150, 88} : Vec2{84, 50}, mrec ? Vec2{20, 20} : Vec2{10, 10});
  root->SetActive(false);
  return root;
}

TY_REGISTER(AdOverlayView) {
  t.Method("Click", &AdOverlayView::Click);
  t.Method("Close", &AdOverlayView::Close);
}

}  // namespace ty::ads
