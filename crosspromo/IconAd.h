#pragma once
// One cross-promotion entry of the icon feed, and the cutting of a feed
// response into entries.
//
// Settings:
//   store.detailsPrefix (default "market://details?id=")  the store's
//                       app-details address; the bundle id is appended
#include <SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Picture.h"

namespace ty {

struct IconAd {
  static constexpr const char* kDefaultStorePrefix = "market://details?id=";

  // Read from the feed; a key that is missing or of the wrong JSON type
  // keeps the value below.
  int id = 0;
  std::string bundle_id;
  std::string image_url;
  bool active = false;
  std::string image_link;
  std::string hit_link;

  // Filled once the icon picture has arrived.
  std::shared_ptr<SDL_Surface> myTexture;  // our own copy of the pixels
  bool ready = false;
  Picture spriteRunTime;  // the whole picture, centred, 100 pixels per world unit

  // Text that is not one JSON object gives a record with every field at its
  // default (and one log line).
  static IconAd CreateIconFromJSON(const std::string& json);
  // As above, but empty when the text is not one JSON object.
  static std::optional<IconAd> TryCreateIconFromJSON(const std::string& json);

  // Opens the store page of bundle_id through the parental gate and, once it
  // has opened, requests hit_link once without waiting; a closed gate
  // requests nothing. A bundle id that is not a package name, or a hit link
  // that is not http(s), is skipped with a log line.
  void CallIcon() const;
  static bool LooksLikePackageName(const std::string& s);
};

struct IconFeed {
  std::vector<IconAd> ads;  // in feed order
  // False when a piece was not a JSON object: the entries before it are kept
  // but the response counts as not fetched.
  bool complete = true;
};

// The feed is a JSON array of flat objects each followed by exactly one
// separator character. The text is cut at every "}", the piece after the last
// one is dropped, and each other piece loses its first character (the "[" or
// the separator) before being read as an object. Processing stops at the
// first piece that does not read.
IconFeed ParseIconFeed(const std::string& text);

}  // namespace ty
