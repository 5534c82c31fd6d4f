#pragma once
// A canvas: the root of a UI tree drawn over the world. Its rectangle is the
// whole screen, in reference units: the canvas is scaled from a reference
// resolution (1920x1080 by default) by
//   scale = 2 ^ lerp(log2(screenW / refW), log2(screenH / refH), matchWidthOrHeight)
// so with the default match of 1 the scale is screen height / 1080 (the
// scaler settings are fields of the canvas; there is no separate scaler).
//
// Root canvases draw after the world in this order: ScreenSpaceCamera ones,
// then ScreenSpaceOverlay ones, each by sortingOrder, then the modal ones
// (dialogs, ads) above all. While a modal canvas shows it takes every new
// press: nothing beneath it is pressed, and game code's "pointer went down"
// does not see the press. The component's enabled switch hides the canvas
// and its input. A canvas under another canvas is a part of that one's tree.
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"

namespace ty {

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera };

class Canvas : public Component {
  TY_COMPONENT(Canvas, Component)
 public:
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  // For ScreenSpaceCamera: the canvas covers what this camera shows and is
  // hidden while the camera is not live; with no camera it acts as an overlay.
  Ref<Camera> worldCamera;
  int sortingOrder = 0;
  bool modal = false;
  Vec2 referenceResolution{1920, 1080};
  float matchWidthOrHeight = 1;  // 0 matches width, 1 matches height

  // The screen that canvases cover, in pixels (the reference size without an engine).
  static void ScreenSize(int& w, int& h);
  // Screen pixels per reference unit for the current screen.
  float scaleFactor() const;
  float ScaleFor(int screenW, int screenH) const;
  // The canvas rectangle in reference units, relative to its centre.
  Rect rect() const;
  // Enabled, on an active object, and (for camera canvases) its camera live.
  bool IsShowing() const;
  // True when no ancestor holds a canvas.
  bool isRootCanvas() const;
  // The layout of the canvas itself (root canvases only are laid out by it).
  UILayout RootLayout() const;
  // Writes the root layout into the canvas object's Transform (centred on the
  // screen, scaled), so that UI objects' world positions are screen pixels.
  void ApplyRootTransform() { ApplyRootTransform(RootLayout()); }
  void ApplyRootTransform(const UILayout& root);

 private:
  // The last scale worked out and what it came from: every frame asks.
  struct ScaleMemo {
    int w = 0, h = 0;
    Vec2 reference;
    float match = 0, scale = 0;
    bool set = false;
  };
  mutable ScaleMemo scaleMemo_;
};

}  // namespace ty

TY_ENUM_NAMES(ty::RenderMode, {ty::RenderMode::ScreenSpaceOverlay, "ScreenSpaceOverlay"},
              {ty::RenderMode::ScreenSpaceCamera, "ScreenSpaceCamera"});
