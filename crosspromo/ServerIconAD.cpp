/*
 * Fetches the icon feed once, downloads its pictures and shows them in slots that look for their
 * own entry. ServerIconAD publishes itself in serverAdInstance, fills fetchedAds and then raises
 * adsFetched; each picture that arrives marks its entry ready. The slots are not notified:
 * TSIconAds polls that shared state, remembers the position of its match in tempIndex and uses it
 * again for drawing and for taps. ScaleIcons works on its own, fitting an object to the camera.
 */
#include "crosspromo/ServerIconAD.h"

#include <SDL.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "platform/http/HttpClient.h"
#include "platform/services/Device.h"

namespace ty {

TY_REGISTER(ServerIconAD) {
  t.Field("adsFetched", &ServerIconAD::adsFetched);
  t.Field("waitTime", &ServerIconAD::waitTime);
  t.Field("fetchURL", &ServerIconAD::fetchURL);
  t.Field("iconsPlacements", &ServerIconAD::iconsPlacements);
  t.Method("EnableMenuIconAd", &ServerIconAD::EnableMenuIconAd);
  t.Method("DisableMenuIconAd", &ServerIconAD::DisableMenuIconAd);
  t.Method("EnablePopupIconAd", &ServerIconAD::EnablePopupIconAd);
  t.Method("DisablePopupIconAd", &ServerIconAD::DisablePopupIconAd);
}

TY_REGISTER(TSIconAds) {
  t.Field("indexOfAd", &TSIconAds::indexOfAd);
  t.Field("showingAd", &TSIconAds::showingAd);
  t.Field("tempIndex", &TSIconAds::tempIndex);
  t.Method("ShowAdIcon", &TSIconAds::ShowAdIcon);
  t.Method("onclick", &TSIconAds::onclick);
}

TY_REGISTER(ScaleIcons) {}

// Set in Awake and cleared in OnDestroy by the component that holds it; the slots reach the feed
// only through this reference.
Ref<ServerIconAD> ServerIconAD::serverAdInstance;

namespace {

// An instance already waiting to be destroyed counts as gone, so a new copy can take its place.
bool Live(const ServerIconAD* feed) {
  return feed && feed->gameObject() && !feed->gameObject()->IsPendingDestroy();
}

}  // namespace

void ServerIconAD::Awake() {
  if (ServerIconAD* other = serverAdInstance.get(); Live(other) && other != this) {
    // A scene that carries the icon canvas was opened again: the first one
    // stays. Nothing of this copy runs or draws before it goes.
    gameObject()->SetActive(false);
    GameObject::Destroy(gameObject());
    return;
  }
  // Only the copy that gets this far persists and fetches, so one feed is requested however many
  // canvases are loaded.
  serverAdInstance = this;
  GameObject::DontDestroyOnLoad(gameObject());
  if (Engine* e = Engine::Current(); e && e->settings().Has("icons.feedURL"))
    fetchURL = e->settings().GetString("icons.feedURL");
  StartCoroutine(GetRequest(fetchURL));
}

void ServerIconAD::OnDestroy() {
  // A duplicate is destroyed too, and must not clear the reference to the one that stayed.
  if (serverAdInstance.get() == this) serverAdInstance.reset();
}

// The wait comes before the increase, so the pauses run 1, 2, ... 9, 10, 10 seconds. Offline waits
// and failed requests share the counter, and nothing here sets it back.
Sequence ServerIconAD::Pause() {
  co_await WaitSeconds(waitTime);
  if (waitTime <= kMaxWait - 1) ++waitTime;
}

// `uri` is taken by value so the coroutine owns its text across every wait.
Sequence ServerIconAD::GetRequest(std::string uri) {
  for (;;) {
    if (!Device::InternetReachable()) {
      co_await Pause();
      continue;
    }
    // Counts requests sent; rounds spent offline are not included.
    ++attempts_;
    HttpHandle req = HttpClient::GetText(uri, {}, httpOptions);
    co_await HttpWait(req);
    // `r` points into the request, so `req` has to stay alive while it is read.
    const HttpResult& r = req->result();
    if (r.networkError || r.status != 200) {
      // Waiting as when offline keeps a failing server from being hammered.
      Log::Warning("Icon feed: " + (r.error.empty() ? "HTTP " + std::to_string(r.status) : r.error) +
                   "; trying again in " + std::to_string(waitTime) + " s");
      co_await Pause();
      continue;
    }
    IconFeed feed = ParseIconFeed(r.text);
    if (feed.ads.size() > kMaxEntries) {
      Log::Warning("Icon feed: " + std::to_string(feed.ads.size()) + " entries; only the first " +
                   std::to_string(kMaxEntries) + " are used");
      feed.ads.resize(kMaxEntries);
    }
    // Shared ownership lets a download keep its entry alive across its waits.
    for (IconAd& ad : feed.ads) fetchedAds.push_back(std::make_shared<IconAd>(std::move(ad)));
    // Entries read before the bad piece stay in fetchedAds, but adsFetched remains false, so
    // Lookup ignores them. This ends the coroutine without another attempt.
    if (!feed.complete) {
      Log::Warning("Icon feed: the response is not usable; no icons in this run");
      co_return;
    }
    for (const auto& ad : fetchedAds) StartCoroutine(GetTextureForAds(ad));
    // Raised without waiting for the pictures; each entry's `ready` tells whether its own has
    // come.
    adsFetched = true;
    Log::Info("Icon feed: " + std::to_string(fetchedAds.size()) + " entries");
    co_return;
  }
}

Sequence ServerIconAD::GetTextureForAds(std::shared_ptr<IconAd> ad) {
  // A copy, so the larger body limit for pictures does not alter the feed's own options.
  HttpOptions options = httpOptions;
  options.maxBodyBytes = HttpClient::kImageLimit;
  HttpHandle req = HttpClient::GetImage(ad->image_link, {}, options);
  co_await HttpWait(req);
  const HttpResult& r = req->result();
  // A failed download is not repeated; the entry stays not ready and its slot hidden.
  if (!r.ok || !r.surface) {
    Log::Warning("Icon feed: no picture for entry " + std::to_string(ad->id) + ": " + r.error);
    co_return;
  }
  if (!TakePicture(*ad, r.surface.get()))
    Log::Warning("Icon feed: cannot use the picture of entry " + std::to_string(ad->id));
}

// Both steps that can fail run on locals, so a false return leaves `ad` untouched. `ready` is set
// last, once the pixels and the sprite are in place.
bool ServerIconAD::TakePicture(IconAd& ad, const SDL_Surface* picture) {
  std::shared_ptr<SDL_Surface> copy = Picture::CopyPixels(picture);
  if (!copy) return false;
  Picture sprite = Picture::FromPixels(copy, 0, 0, copy->w, copy->h, {0.5f, 0.5f}, 100);
  if (sprite.empty()) return false;
  ad.myTexture = std::move(copy);
  ad.spriteRunTime = std::move(sprite);
  ad.ready = true;
  return true;
}

// `last` is included: (0, 1) switches two placements and (2, 2) one. A missing placement is logged
// and skipped, and the rest are still switched.
void ServerIconAD::SetPlacementsActive(std::size_t first, std::size_t last, bool on) {
  for (std::size_t i = first; i <= last; ++i) {
    if (i >= iconsPlacements.size() || !iconsPlacements[i]) {
      Log::Error("ServerIconAD: no icon placement " + std::to_string(i));
      continue;
    }
    iconsPlacements[i]->SetActive(on);
  }
}

void ServerIconAD::EnableMenuIconAd() { SetPlacementsActive(0, 1, true); }
void ServerIconAD::DisableMenuIconAd() { SetPlacementsActive(0, 1, false); }
void ServerIconAD::EnablePopupIconAd() { SetPlacementsActive(2, 2, true); }
void ServerIconAD::DisablePopupIconAd() { SetPlacementsActive(2, 2, false); }

// ---- TSIconAds ----------------------------------------------------------------

Image* TSIconAds::image() const { return GetComponent<Image>(); }
Button* TSIconAds::button() const { return GetComponent<Button>(); }

void TSIconAds::OnEnable() {
  // A slot that has found its entry keeps its picture when it is switched off and on again, and
  // needs no new loop.
  if (showingAd) return;
  if (Image* i = image()) i->SetEnabled(false);
  if (Button* b = button()) b->SetEnabled(false);
  StartCoroutine(CheckLoop());
}

void TSIconAds::OnDisable() {
  // One check loop per activation: a loop left over from before would run
  // beside the new one.
  StopAllCoroutines();
}

// Each round starts a separate Lookup that acts half a second later, so the checks fall at about
// 0.5, 1.5 and 2.5 seconds. A match at 0.5 ends the loop when it wakes at 1.
Sequence TSIconAds::CheckLoop() {
  do {
    StartCoroutine(Lookup());
    co_await WaitSeconds(1);
  } while (!showingAd);
}

Sequence TSIconAds::Lookup() {
  co_await WaitSeconds(0.5);
  ServerIconAD* feed = ServerIconAD::serverAdInstance.get();
  if (!feed || !feed->adsFetched) co_return;
  const auto& ads = feed->fetchedAds;
  // The loop does not stop at a match: if two usable entries share the id, the later one is shown
  // and tempIndex stays on it.
  for (std::size_t i = 0; i < ads.size(); ++i) {
    const IconAd* ad = ads[i].get();
    if (ad && ad->id == indexOfAd && ad->active && ad->ready) {
      tempIndex = static_cast<int>(i);
      ShowAdIcon();
    }
  }
}

namespace {

// Gives a borrowed pointer for immediate use, or null when the feed is gone or the index is
// outside the list. The sign is tested before the cast, which would turn -1 into a huge position.
const IconAd* EntryAt(int index) {
  ServerIconAD* feed = ServerIconAD::serverAdInstance.get();
  if (!feed || index < 0 || static_cast<std::size_t>(index) >= feed->fetchedAds.size())
    return nullptr;
  return feed->fetchedAds[static_cast<std::size_t>(index)].get();
}

}  // namespace

void TSIconAds::ShowAdIcon() {
  const IconAd* ad = EntryAt(tempIndex);
  // This method is also registered by name, so it cannot count on Lookup having checked the entry
  // first.
  if (!ad || !ad->ready) return;
  // Ends CheckLoop and lets onclick act.
  showingAd = true;
  Image* img = image();
  Button* btn = button();
  if (img) {
    img->sprite = ad->spriteRunTime;
    img->SetEnabled(true);
  }
  if (btn) {
    // One handler however often the icon is shown: a tap opens one store
    // page and counts once.
    if (!listening_) {
      // The listener holds a Ref and looks it up on each tap, so a tap after this component is
      // gone does nothing.
      btn->onClick.AddListener([self = Ref<TSIconAds>(this)] {
        if (TSIconAds* t = self.get()) t->onclick();
      });
      listening_ = true;
    }
    btn->SetEnabled(true);
  }
  if (transform().childCount() > 0) transform().GetChild(0)->gameObject()->SetActive(true);
}

void TSIconAds::onclick() {
  // tempIndex starts at 0, a valid position, so without this test a call before any match would
  // open the first entry's page.
  if (!showingAd) return;
  if (const IconAd* ad = EntryAt(tempIndex)) ad->CallIcon();
}

// ---- ScaleIcons ---------------------------------------------------------------

void ScaleIcons::OnEnable() {
  Camera* cam = Camera::main();
  if (!cam) {
    Log::Error("ScaleIcons: no main camera");
    return;
  }
  // An orthographicSize of 5 gives a scale of 900 in x and y.
  const float s = cam->orthographicSize * 180;
  transform().SetLocalScale({s, s, 1});
  // Only the x of this corner is used.
  const Vec3 corner = cam->ScreenToWorldPoint({0, 0});
  const Vec3 p = transform().position();
  transform().SetPosition({corner.x, p.y, p.z});
}

}  // namespace ty
