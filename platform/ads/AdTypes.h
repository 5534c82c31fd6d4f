#pragma once
// Values that cross the ad network interfaces: requests, errors, response
// details, paid values, rewards, banner sizes and positions.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Reflection.h"

namespace ty::ads {

// Error codes the stand-ins report.
enum class AdErrorCode {
  InternalError = 0,
  InvalidRequest = 1,
  NetworkError = 2,
  NoFill = 3,
  AlreadyShown = 4,
  NotReady = 5,
  AnotherAdShowing = 6,
  ShowFailed = 7,
};

struct AdError {
  AdErrorCode code = AdErrorCode::InternalError;
  std::string message;
  std::string domain = "house";
  // "Code: 3, Message: No fill., Domain: house"
  std::string ToString() const;
};

// Where a loaded ad came from.
struct ResponseInfo {
  std::string responseId;
  std::string adapter = "HouseAds";
  std::string ToString() const;
};

// What an impression earned, in micro-units of the currency.
struct AdValue {
  int64_t valueMicros = 0;
  std::string currencyCode = "USD";
};

struct Reward {
  std::string type = "reward";
  double amount = 1;
};

// An ad request; the game always sends an empty one.
struct AdRequest {
  std::vector<std::string> keywords;
  std::map<std::string, std::string> extras;
};

// Adapter name -> ready, after initialisation.
struct InitializationStatus {
  std::map<std::string, bool> adapters;
};

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

// Banner sizes in density-independent pixels; the smart banner spans the
// screen's width.
struct AdSize {
  enum class Kind { Standard, Smart, MediumRectangle };
  Kind kind = Kind::Standard;
  int widthDp = 320, heightDp = 50;
  bool fullWidth() const { return kind == Kind::Smart; }
  static AdSize Banner() { return {Kind::Standard, 320, 50}; }
  static AdSize SmartBanner() { return {Kind::Smart, 0, 50}; }
  static AdSize MediumRectangle() { return {Kind::MediumRectangle, 300, 250}; }
  bool operator==(const AdSize&) const = default;
};

}  // namespace ty::ads

TY_ENUM_NAMES(ty::ads::AdPosition, {ty::ads::AdPosition::Top, "Top"},
              {ty::ads::AdPosition::Bottom, "Bottom"}, {ty::ads::AdPosition::TopLeft, "TopLeft"},
              {ty::ads::AdPosition::TopRight, "TopRight"},
              {ty::ads::AdPosition::BottomLeft, "BottomLeft"},
              {ty::ads::AdPosition::BottomRight, "BottomRight"},
              {ty::ads::AdPosition::Center, "Center"});
