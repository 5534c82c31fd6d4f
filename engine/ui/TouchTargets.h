#pragma once
// How big and how far apart the things a small child presses must be, in
// millimetres on the phone the screens are designed for: 2400x1080 pixels at
// 400 pixels per inch. Canvases match the screen's height, so one reference
// unit is one pixel of that phone at every window shape; a screen of another
// height is scaled by 1080 / its height.
//
// A control panel marks its drive buttons (gas, brake, reverse: held by the
// thumb while the eyes follow the truck) with the tag kDriveTag; every other
// pointer target is a plain control. A joystick's background carries
// kJoystickTag: the thumb rolls over it, so it must be wide enough to steer.
#include <string_view>

namespace ty::TouchTargets {

constexpr float kPixelsPerInch = 400;
constexpr float kReferenceHeight = 1080;
constexpr const char* kDriveTag = "DriveBtn";
// The close button of a full-screen ad.
constexpr const char* kAdCloseTag = "AdClose";
constexpr const char* kJoystickTag = "Joystick";

// In the order of kRules.
enum class Kind { Drive, Control, AdClose, Joystick };

struct Rule {
  Kind kind;
  const char* name;
  float minMm;  // the smaller side of the target, at least
};

inline constexpr Rule kRules[] = {
    {Kind::Drive, "drive button", 17},
    {Kind::Control, "control", 10},
    {Kind::AdClose, "ad close button", 12},
    {Kind::Joystick, "joystick", 20},
};
// Between the edges of any two targets, and between a target and a banner.
constexpr float kMinGapMm = 5;
// Between a target and the screen's edge: a thumb at the edge still hits it.
constexpr float kMinEdgeMm = 2.5f;
// A picture drawn stretched by more than this (width/height against its own)
// counts as out of shape.
constexpr float kMaxAspectError = 0.03f;

// The kind of a pointer target by its object's tag.
constexpr Kind KindOfTag(std::string_view tag) {
  if (tag == kDriveTag) return Kind::Drive;
  if (tag == kAdCloseTag) return Kind::AdClose;
  if (tag == kJoystickTag) return Kind::Joystick;
  return Kind::Control;
}
constexpr const char* KindName(Kind kind) {
  for (const Rule& r : kRules)
    if (r.kind == kind) return r.name;
  return "";
}
constexpr float MinMm(Kind kind) {
  for (const Rule& r : kRules)
    if (r.kind == kind) return r.minMm;
  return 0;
}
// Reference units (phone pixels) for a length in millimetres, and back.
constexpr float MmToUnits(float mm) {
  return mm * kPixelsPerInch / 25.4f;
}
constexpr float UnitsToMm(float units) {
  return units * 25.4f / kPixelsPerInch;
}
// Screen pixels of a screen of this height in millimetres.
constexpr float PixelsToMm(float pixels, float screenHeight) {
  return UnitsToMm(pixels * kReferenceHeight / screenHeight);
}
// The smallest reference size a target of this kind may have.
constexpr float MinUnits(Kind kind) {
  return MmToUnits(MinMm(kind));
}

}  // namespace ty::TouchTargets
