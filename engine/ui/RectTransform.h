#pragma once
// Layout rectangles for UI objects. A RectTransform places its object inside
// the parent's rectangle (or the canvas) by anchors, pivot, anchored position
// and size, and writes the resulting local position into the object's ordinary
// Transform. The Transform's local scale and rotation act about the pivot.
//
// Units are canvas reference units (a 1920x1080 reference canvas scaled to the
// screen); "local" points are relative to the pivot.
#include <cstdint>
#include <cstring>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace ty {

class Canvas;

// x' = a*x + c*y + tx, y' = b*x + d*y + ty
struct Affine2D {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Affine2D operator*(const Affine2D& o) const;  // o first, then this
  bool Inverse(Affine2D& out) const;
  bool AxisAligned() const { return std::fabs(b) < 1e-6f && std::fabs(c) < 1e-6f; }
  static Affine2D Translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
  static Affine2D Scale(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
  static Affine2D Rotate(float degrees);
};

// Where a UI object ended up: its rectangle in its own units (relative to the
// pivot) and the map from those units to screen pixels.
struct UILayout {
  Affine2D toScreen;  // as drawn
  // As hit tests and point conversions see it: without display scales, so
  // a pressed button that shrinks still takes its release at its edge.
  Affine2D hitToScreen;
  Rect rect;
  float canvasScale = 1;  // screen pixels per reference unit of the canvas
};

class RectTransform : public Component {
  TY_COMPONENT(RectTransform, Component)
 public:
  // The fields, the display scale and what the layout wrote share one cache
  // line: the UI system compares the fields every frame.
  alignas(64) Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};

  // The fields above as one value: the UI system keeps the ones it laid out
  // by to see whether anyone changed them since.
  struct Fields {
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  };
  Fields fields() const { return {anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta}; }
  // Nonzero unless the fields are bit for bit those of f (asked of every
  // element every frame: no copies, no branches).
  uint64_t FieldsDiffer(const Fields& f) const {
    return BitsDiffer(anchorMin, f.anchorMin) | BitsDiffer(anchorMax, f.anchorMax) |
           BitsDiffer(pivot, f.pivot) | BitsDiffer(anchoredPosition, f.anchoredPosition) |
           BitsDiffer(sizeDelta, f.sizeDelta);
  }
  static uint64_t BitsDiffer(Vec2 a, Vec2 b) {
    uint64_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x ^ y;
  }

  // Lower-left and upper-right corners relative to the anchors.
  Vec2 offsetMin() const {
    return anchoredPosition - Vec2{sizeDelta.x * pivot.x, sizeDelta.y * pivot.y};
  }
  Vec2 offsetMax() const {
    return anchoredPosition + Vec2{sizeDelta.x * (1 - pivot.x), sizeDelta.y * (1 - pivot.y)};
  }
  void SetOffsetMin(Vec2 v);
  void SetOffsetMax(Vec2 v);

  // This rectangle relative to the pivot, in its own units (sized by
  // sizeDelta alone when not under a canvas).
  Rect rect() const;
  // Bounding box on screen in pixels; false when not under a canvas.
  bool ScreenRect(Rect& out) const;
  // The root canvas above this object, or null.
  Canvas* canvas() const;

  // A scale about the pivot for transient display effects (a pressed
  // button), on top of the Transform's scale and never written into it.
  float displayScale = 1;

  // ---- Layout (used by the UI system) ----
  // Places this object inside the parent's layout. With commit, the local
  // position is written into the Transform; a local position that someone
  // else changed since the last layout moves the anchored position with it,
  // so position tweens on UI objects work.
  UILayout Place(const UILayout& parent, bool commit);
  // Place's committing part alone: writes the position and gives the
  // rectangle, without the maps to the screen.
  Rect PlaceRect(const Rect& parent);

 private:
  Vec2 EffectiveAnchoredPosition() const;
  // The rectangle relative to the pivot and the local position of the
  // pivot, inside the parent's rectangle; with commit, written back.
  Rect Layout(const Rect& parent, bool commit, Vec2& at);
  Vec3 written_{};
  bool hasWritten_ = false;
};

// Places one object inside its parent's layout: by its RectTransform, or, for
// a plain object, by its Transform over the parent's whole rectangle.
UILayout PlaceUIObject(const GameObject& g, const UILayout& parent, bool commit);
// The rectangle a plain object (no RectTransform) covers inside its parent's.
Rect PlainRect(const GameObject& g, const Rect& parent);
// The layout of any object under a canvas (a RectTransform or a plain object
// inside one); false when the object is not under a canvas. Does not write.
bool ComputeUILayout(const GameObject* obj, UILayout& out, Canvas** rootCanvas = nullptr);
// The screen-pixel bounding box of a local rectangle under a layout.
Rect ScreenBounds(const Affine2D& m, const Rect& local);

namespace RectTransformUtility {
// The screen point in the rectangle's local space (relative to its pivot, in
// its reference units). False when the rectangle is not under a canvas or is
// collapsed to nothing.
bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screen, Vec2& local);
bool RectangleContainsScreenPoint(const RectTransform& rect, Vec2 screen);
}  // namespace RectTransformUtility

}  // namespace ty
