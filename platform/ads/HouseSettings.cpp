/*
 * Decides how the house ad networks behave: whether a request fills, how long it waits, whether a
 * show fails and whether full-screen ads are held back. Get finds the text of a setting and
 * GetNumber turns it into a number for the public functions, which then limit its range. The time
 * of the last full-screen ad lives in a FullScreenCap held by AdsRuntime; NoteFullScreenShown
 * writes it and FullScreenCapped compares it with the clock.
 */
#include "platform/ads/HouseSettings.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "platform/ads/AdsRuntime.h"
#include "platform/services/Device.h"

namespace ty::ads::House {

namespace {

// For prefix "video" and key "fill" this tries video.fill, then ads.fill, then def.
std::string Get(const std::string& prefix, const std::string& key, const std::string& def) {
  Settings& s = Engine::Get().settings();
  // An empty value counts as unset, so a video setting can fall back again.
  if (prefix != "ads")
    if (std::string own = s.GetString(prefix + "." + key, ""); !own.empty()) return own;
  return s.GetString("ads." + key, def);
}

double GetNumber(const std::string& prefix, const std::string& key, double def) {
  const std::string text = Get(prefix, key, "");
  if (text.empty()) return def;
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  // The number must reach the end of the text: "3s" stops at the s and gives def.
  return end && *end == '\0' ? v : def;
}

// When the last full-screen ad showed, in real time of this run.
struct FullScreenCap {
  bool known = false;
  // So far back that no sensible interval is still running before the first ad.
  double last = -1e18;
};

FullScreenCap& Cap() {
  FullScreenCap& cap = AdsRuntime::Get().Service<FullScreenCap>();
  if (!cap.known) {
    cap.known = true;
    // A mark in the data folder tells a fresh install from a later run.
    const std::string mark = Engine::Get().dataDir() + "/house_ads_seen";
    std::error_code ec;
    if (!std::filesystem::exists(mark, ec)) {
      // Counts as an ad shown at second 0, so with an interval of 120 a request at second 50 is
      // held back and one at second 130 is not.
      cap.last = 0;
      std::ofstream(mark) << "1\n";
    }
  }
  return cap;
}

}  // namespace

bool FullScreenCapped() {
  const double interval = std::max(0.0, GetNumber("ads", "interstitialInterval", 120));
  // An interval of 0 or less switches the cap off.
  return interval > 0 && Time::realtimeSinceStartup - Cap().last < interval;
}

void NoteFullScreenShown() {
  Cap().last = Time::realtimeSinceStartup;
}

bool ParseFill(const std::string& text, double& probability) {
  if (text == "always") {
    probability = 1;
    return true;
  }
  if (text == "never") {
    probability = 0;
    return true;
  }
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  // A rejected text, such as "0.5x" or "1.2", leaves probability untouched.
  if (text.empty() || !end || *end != '\0' || v < 0 || v > 1) return false;
  probability = v;
  return true;
}

double Latency(const std::string& prefix) {
  return std::max(0.0, GetNumber(prefix, "latency", 0.5));
}

Fill DecideFill(const std::string& prefix) {
  if (!Device::InternetReachable()) return Fill::Offline;
  if (!Engine::Get().settings().GetBool("ads.enabled", true)) return Fill::NoFill;
  const std::string text = Get(prefix, "fill", "always");
  double p = 1;
  if (!ParseFill(text, p)) {
    static std::set<std::string> reported;
    // The set lets each bad text be logged once, however many requests read it.
    if (reported.insert(text).second)
      Log::Error(prefix + ".fill: expected always, never or a probability 0..1, got \"" + text +
                 "\"; ads fill always");
    p = 1;
  }
  if (p >= 1) return Fill::Filled;
  if (p <= 0) return Fill::NoFill;
  std::uniform_real_distribution<double> draw(0.0, 1.0);
  // With p at 0.25 a draw of 0.2 fills and 0.3 does not. Certain outcomes returned above, so they
  // take nothing from the random source.
  return draw(AdsRuntime::Get().random()) < p ? Fill::Filled : Fill::NoFill;
}

bool FailShow(const std::string& prefix) {
  return GetNumber(prefix, "failShow", 0) != 0;
}

double CloseDelay() {
  return std::clamp(GetNumber("ads", "closeDelay", 3), 0.0, 5.0);
}

double RewardSeconds() {
  return std::max(0.0, GetNumber("ads", "rewardSeconds", 5));
}

std::string ClickUrl() {
  return Engine::Get().settings().GetString("ads.houseUrl",
                                            "market://details?id=com.truckyard.fishpond");
}

double BannerRetry() {
  // The floor keeps a setting of 0 from making a banner ask again without pause.
  return std::max(0.1, GetNumber("ads", "bannerRetry", 30));
}

}  // namespace ty::ads::House
