/*
 * Turns the text of an icon feed into records and acts on a tap on one of them. ParseIconFeed cuts
 * the response into pieces and hands each to TryCreateIconFromJSON, which fills a record field by
 * field and keeps the default wherever a key is absent or of another type. CallIcon later uses two
 * of those fields: the bundle id for the store page and the hit link for the request that follows
 * it. Feed text reaches the log through Excerpt.
 */
#include "crosspromo/IconAd.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdint>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "platform/http/HttpClient.h"
#include "platform/services/Device.h"

namespace ty {

namespace {

// The type is checked first because get<std::string>() throws on a number or null; `out` then
// keeps what it held.
void ReadText(const nlohmann::json& j, const char* key, std::string& out) {
  auto it = j.find(key);
  if (it != j.end() && it->is_string()) out = it->get<std::string>();
}

// Keeps a short, printable excerpt so one hostile piece cannot flood the log.
std::string Excerpt(const std::string& s) {
  constexpr std::size_t kMax = 80;
  std::string out;
  for (std::size_t i = 0; i < s.size() && i < kMax; ++i) {
    // isprint is undefined for negative values, which a plain char can hold for bytes above 127.
    const unsigned char c = static_cast<unsigned char>(s[i]);
    out += std::isprint(c) ? static_cast<char>(c) : '?';
  }
  if (s.size() > kMax) out += "...";
  return out;
}

bool IsHttpLink(const std::string& s) {
  auto starts = [&](const char* p) {
    const std::string prefix(p);
    if (s.size() <= prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
  };
  return starts("http://") || starts("https://");
}

}  // namespace

std::optional<IconAd> IconAd::TryCreateIconFromJSON(const std::string& json) {
  // With exceptions off, malformed text gives a discarded value, which the is_object test below
  // turns away.
  const nlohmann::json j = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
  if (!j.is_object()) return std::nullopt;
  IconAd ad;
  if (auto it = j.find("id"); it != j.end()) {
    if (it->is_number_integer()) {
      // Out-of-range ids clamp rather than wrap so they never alias a real one.
      if (it->is_number_unsigned()) {
        // Unsigned values are read as such, since one above the int64 range would turn negative if
        // read as signed. An id of 3000000000 becomes 2147483647.
        const auto v = it->get<std::uint64_t>();
        ad.id = v > static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                    ? std::numeric_limits<int>::max()
                    : static_cast<int>(v);
      } else {
        const auto v = it->get<std::int64_t>();
        ad.id = v < std::numeric_limits<int>::min()   ? std::numeric_limits<int>::min()
                : v > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                      : static_cast<int>(v);
      }
    }
  }
  ReadText(j, "bundle_id", ad.bundle_id);
  ReadText(j, "image_url", ad.image_url);
  if (auto it = j.find("active"); it != j.end() && it->is_boolean()) ad.active = it->get<bool>();
  ReadText(j, "image_link", ad.image_link);
  ReadText(j, "hit_link", ad.hit_link);
  return ad;
}

IconAd IconAd::CreateIconFromJSON(const std::string& json) {
  if (auto ad = TryCreateIconFromJSON(json)) return std::move(*ad);
  Log::Warning("Icon feed: not a JSON object: " + Excerpt(json));
  return IconAd{};
}

// The id is appended to the store address as it is, so characters such as '&', '/' or '%' must not
// get through.
bool IconAd::LooksLikePackageName(const std::string& s) {
  if (s.empty() || s.size() > 255) return false;
  for (const char ch : s) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (!(std::isalnum(c) || c == '.' || c == '_')) return false;
  }
  return true;
}

void IconAd::CallIcon() const {
  if (!LooksLikePackageName(bundle_id)) {
    Log::Warning("Icon tap: bundle id is not a package name, no store page: " + Excerpt(bundle_id));
    return;
  }
  Engine* e = Engine::Current();
  const std::string prefix =
      e ? e->settings().GetString("store.detailsPrefix", kDefaultStorePrefix) : kDefaultStorePrefix;
  // The hit counts only a store page a grown-up has opened past the gate; a
  // child's tap on a closed gate tells the feed nothing.
  Device::OpenURL(prefix + bundle_id, [hit = hit_link](bool opened) {
    if (!opened) return;
    if (IsHttpLink(hit)) {
      HttpClient::Fire(hit);
    } else {
      Log::Warning("Icon tap: hit link is not http(s), not requested: " + Excerpt(hit));
    }
  });
}

IconFeed ParseIconFeed(const std::string& text) {
  IconFeed feed;
  std::size_t start = 0;
  // Each "}" closes a piece; text after the last one is never read.
  for (std::size_t close = text.find('}'); close != std::string::npos;
       start = close + 1, close = text.find('}', start)) {
    // For [{"id":1},{"id":2}] the pieces are [{"id":1 and ,{"id":2 before the first character goes
    // and the brace returns. Two braces in a row give an empty piece, which becomes a lone "}" and
    // ends the reading.
    std::string piece = text.substr(start, close - start);
    if (!piece.empty()) piece.erase(0, 1);
    piece += '}';
    std::optional<IconAd> ad = IconAd::TryCreateIconFromJSON(piece);
    if (!ad) {
      Log::Warning("Icon feed: entry " + std::to_string(feed.ads.size() + 1) +
                   " is not a JSON object, feed not used: " + Excerpt(piece));
      feed.complete = false;
      break;
    }
    feed.ads.push_back(std::move(*ad));
  }
  return feed;
}

}  // namespace ty
