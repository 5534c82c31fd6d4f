#pragma once
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace ty {

enum class ScreenOrientation {
  Portrait,
  PortraitUpsideDown,
  LandscapeLeft,
  LandscapeRight,
  AutoRotation
};

// Values for Screen::SetSleepTimeout besides a number of seconds.
struct SleepTimeout {
  static constexpr int NeverSleep = -1;
  static constexpr int SystemSetting = -2;
};

// The device screen: pixel size, safe area, orientation and sleep requests.
// Desktop SDL cannot rotate the display or report a notch, so orientation
// requests are recorded and the notch comes from the setting "screen.notch"
// (pixels cut from the left edge).
class Screen {
 public:
  // The engine's screen (Engine::Get().screen()).
  static Screen& Get();

  int width() const { return width_; }
  int height() const { return height_; }
  void Resize(int w, int h) {
    width_ = w;
    height_ = h;
  }

  // Pixels, origin bottom left, like every screen point.
  Rect safeArea() const;

  ScreenOrientation orientation() const { return orientation_; }
  void SetOrientation(ScreenOrientation o) {
    orientation_ = o;
    ++orientationRequests_;
  }
  int orientationRequests() const { return orientationRequests_; }

  int sleepTimeout() const { return sleepTimeout_; }
  void SetSleepTimeout(int value);

  // With a window this follows the window (F11 toggles it).
  bool fullScreen() const;
  void SetFullScreen(bool on);

 private:
  int width_ = 1280, height_ = 720;
  ScreenOrientation orientation_ = ScreenOrientation::LandscapeLeft;
  int orientationRequests_ = 0;
  int sleepTimeout_ = SleepTimeout::SystemSetting;
  bool fullScreen_ = false;
};

}  // namespace ty

TY_ENUM_NAMES(ty::ScreenOrientation, {ty::ScreenOrientation::Portrait, "Portrait"},
              {ty::ScreenOrientation::PortraitUpsideDown, "PortraitUpsideDown"},
              {ty::ScreenOrientation::LandscapeLeft, "LandscapeLeft"},
              {ty::ScreenOrientation::LandscapeRight, "LandscapeRight"},
              {ty::ScreenOrientation::AutoRotation, "AutoRotation"});
