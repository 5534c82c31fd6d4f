#pragma once
// The cross-promotion icons: the feed component that fetches the list of
// advertised apps and their pictures once per run, the placements that show
// one entry each, and a helper that sizes an object to the camera.
//
// Settings:
//   icons.feedURL  (default: the scene's fetchURL)  the feed address
//   store.detailsPrefix (see IconAd.h)
#include <memory>
#include <string>
#include <vector>

#include "crosspromo/IconAd.h"
#include "engine/core/Object.h"
#include "engine/core/Sequence.h"
#include "platform/http/HttpClient.h"

namespace ty {

class Image;
class Button;

// Lives on the persistent icon canvas. The first one created fetches the
// feed, retrying with a growing pause (1 s, 2 s, ... up to 10 s of game time)
// while there is no internet, after a network error or after an answer other
// than 200; then downloads every entry's picture side by side. Later copies
// (a scene loaded again) remove themselves at once.
class ServerIconAD : public Component {
  TY_COMPONENT(ServerIconAD, Component)
 public:
  static constexpr int kMaxWait = 10;
  // Entries past this many are dropped: each may hold a picture of up to
  // 1024x1024 in memory, and a hostile feed could name thousands.
  static constexpr std::size_t kMaxEntries = 32;

  std::vector<std::shared_ptr<IconAd>> fetchedAds;  // in feed order
  bool adsFetched = false;
  int waitTime = 1;  // seconds before the next attempt; grows by 1 up to kMaxWait
  std::string fetchURL;
  // Entries 0 and 1 are the menu group, entry 2 the popup group.
  std::vector<Ref<GameObject>> iconsPlacements;

  static Ref<ServerIconAD> serverAdInstance;

  // Limits of the feed request; pictures use the same time-outs with the
  // picture size cap. Tests shorten the time-outs.
  HttpOptions httpOptions;

  // Attempts made so far (for tests and the state dump).
  int attempts() const { return attempts_; }

  void Awake() override;
  void OnDestroy() override;

  void EnableMenuIconAd();
  void DisableMenuIconAd();
  void EnablePopupIconAd();
  void DisablePopupIconAd();

  Sequence GetRequest(std::string uri);
  Sequence GetTextureForAds(std::shared_ptr<IconAd> ad);

  // Fills `ad` from a downloaded picture: its own copy of the pixels and the
  // whole picture as an icon, centred, 100 pixels per world unit.
  static bool TakePicture(IconAd& ad, const SDL_Surface* picture);

 private:
  void SetPlacementsActive(std::size_t first, std::size_t last, bool on);
  Sequence Pause();
  int attempts_ = 0;
};

// A tappable icon slot bound to the feed entry whose id is indexOfAd. It
// stays invisible and untappable until that entry is active and its picture
// has arrived, looking it up half a second after it becomes active and then
// every second. Its first child is shown together with the icon.
class TSIconAds : public Component {
  TY_COMPONENT(TSIconAds, Component)
 public:
  int indexOfAd = 0;
  bool showingAd = false;
  int tempIndex = 0;  // position in the feed list of the entry shown

  void OnEnable() override;
  void OnDisable() override;

  void ShowAdIcon();
  void onclick();

 private:
  Sequence CheckLoop();
  Sequence Lookup();
  Image* image() const;
  Button* button() const;
  bool listening_ = false;  // onclick is on the button
};

// When its object becomes active: scales it by the main camera's half height
// times 180 and moves it to the camera's left edge (keeping y and z).
class ScaleIcons : public Component {
  TY_COMPONENT(ScaleIcons, Component)
 public:
  void OnEnable() override;
};

}  // namespace ty
