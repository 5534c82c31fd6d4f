/*
 * Turns anchors, pivot, anchored position and size into a rectangle in pivot-relative units plus
 * matrices to the screen. Layout does the arithmetic, Place adds the matrices, and PlaceUIObject
 * picks between Place and the path for plain objects. ComputeUILayout answers queries about one
 * object by chaining PlaceUIObject from the root canvas down, because each step needs its parent's
 * finished layout. A committing pass writes the position into the Transform and remembers it in
 * written_; later passes compare the two to pick up moves made elsewhere.
 */
#include "engine/ui/RectTransform.h"

#include <vector>

#include "engine/ui/Canvas.h"

namespace ty {

TY_REGISTER(RectTransform) {
  t.Field("anchorMin", &RectTransform::anchorMin);
  t.Field("anchorMax", &RectTransform::anchorMax);
  t.Field("pivot", &RectTransform::pivot);
  t.Field("anchoredPosition", &RectTransform::anchoredPosition);
  t.Field("sizeDelta", &RectTransform::sizeDelta);
}

Affine2D Affine2D::operator*(const Affine2D& o) const {
  return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
          b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

// Pass an out other than this object: its fields are filled while a to d are still being read. On
// false, out is untouched. For a scale of 2 with tx 10, out gets a 0.5 and tx -5, so 20 maps back
// to 5.
bool Affine2D::Inverse(Affine2D& out) const {
  float det = a * d - b * c;
  if (std::fabs(det) < 1e-12f) return false;
  float inv = 1.0f / det;
  out.a = d * inv;
  out.b = -b * inv;
  out.c = -c * inv;
  out.d = a * inv;
  out.tx = -(out.a * tx + out.c * ty);
  out.ty = -(out.b * tx + out.d * ty);
  return true;
}

Affine2D Affine2D::Rotate(float degrees) {
  if (degrees == 0) return {};
  float r = degrees * kDeg2Rad, cs = std::cos(r), sn = std::sin(r);
  return {cs, sn, -sn, cs, 0, 0};
}

// Moves the lower-left corner and keeps the upper-right one. With pivot 0.5, size 100 and position
// 0, going from -50 to -30 gives size 80 and position 10, so the other corner stays at 50.
void RectTransform::SetOffsetMin(Vec2 v) {
  Vec2 change = v - offsetMin();
  sizeDelta -= change;
  anchoredPosition += Vec2{change.x * (1 - pivot.x), change.y * (1 - pivot.y)};
}

void RectTransform::SetOffsetMax(Vec2 v) {
  Vec2 change = v - offsetMax();
  sizeDelta += change;
  anchoredPosition += Vec2{change.x * pivot.x, change.y * pivot.y};
}

namespace {
// In reference units, per axis. A smaller shift counts as none, and the next commit overwrites it.
constexpr float kMovedEpsilon = 1e-4f;

// Translate * rotate, the part both of an element's matrices share.
Affine2D Placed(const Transform& t, Vec2 at) {
  return Affine2D::Translate(at) * Affine2D::Rotate(t.localRotation());
}

// Scale is the innermost factor, so it acts before the rotation and about the pivot, which is the
// origin of local units.
Affine2D Scaled(const Affine2D& placed, const Transform& t, float extraScale) {
  Vec3 s = t.localScale();
  return placed * Affine2D::Scale({s.x * extraScale, s.y * extraScale});
}

}  // namespace

UILayout PlaceUIObject(const GameObject& g, const UILayout& parent, bool commit) {
  if (auto* rt = g.GetComponent<RectTransform>()) return rt->Place(parent, commit);
  // A plain object inside a canvas keeps its Transform and covers the parent's rectangle.
  Vec3 lp = g.transform().localPosition();
  UILayout out;
  out.canvasScale = parent.canvasScale;
  const Affine2D local = Scaled(Placed(g.transform(), lp.xy()), g.transform(), 1);
  out.toScreen = parent.toScreen * local;
  out.hitToScreen = parent.hitToScreen * local;
  out.rect = PlainRect(g, parent.rect);
  return out;
}

// Subtracts the position that the object's own matrix adds back. With parent x -50 and the object
// at 20, x is -70, which lands on -50 again when there is no scale or rotation.
Rect PlainRect(const GameObject& g, const Rect& parent) {
  Vec3 lp = g.transform().localPosition();
  return {parent.x - lp.x, parent.y - lp.y, parent.w, parent.h};
}

// Before the first commit there is nothing to compare with, so the Transform's position is
// ignored. After it, a position written as 10 and since set to 15 adds 5 to the anchored position.
Vec2 RectTransform::EffectiveAnchoredPosition() const {
  if (!hasWritten_) return anchoredPosition;
  Vec3 lp = transform().localPosition();
  Vec2 moved{lp.x - written_.x, lp.y - written_.y};
  if (std::fabs(moved.x) < kMovedEpsilon && std::fabs(moved.y) < kMovedEpsilon)
    return anchoredPosition;
  return anchoredPosition + moved;
}

Rect RectTransform::Layout(const Rect& pr, bool commit, Vec2& at) {
  Vec2 aMin{pr.x + pr.w * anchorMin.x, pr.y + pr.h * anchorMin.y};
  Vec2 aMax{pr.x + pr.w * anchorMax.x, pr.y + pr.h * anchorMax.y};
  // Stretched anchors make sizeDelta a difference from the parent: a parent 1920 wide, anchors 0
  // to 1 and sizeDelta -100 give 1820, and with pivot 0.5 the rectangle starts at -910.
  Vec2 size = (aMax - aMin) + sizeDelta;
  Vec2 ap = EffectiveAnchoredPosition();
  at = {aMin.x + (aMax.x - aMin.x) * pivot.x + ap.x, aMin.y + (aMax.y - aMin.y) * pivot.y + ap.y};
  if (commit) {
    // The move is folded into anchoredPosition and written_ is renewed in the same commit; doing
    // only the first would count the move again next time.
    anchoredPosition = ap;
    Vec3 lp = transform().localPosition();
    written_ = {at.x, at.y, lp.z};
    hasWritten_ = true;
    transform().SetLocalPosition(written_);
  }
  return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Rect RectTransform::PlaceRect(const Rect& parent) {
  Vec2 at;
  return Layout(parent, true, at);
}

UILayout RectTransform::Place(const UILayout& parent, bool commit) {
  Vec2 at;
  UILayout out;
  out.rect = Layout(parent.rect, commit, at);
  out.canvasScale = parent.canvasScale;
  // Laid out every frame for every element: the shared part once, and one
  // matrix for both when the element is not shown scaled.
  const Affine2D placed = Placed(transform(), at);
  const Affine2D hit = Scaled(placed, transform(), 1);
  out.toScreen = parent.toScreen * (displayScale == 1 ? hit : Scaled(placed, transform(), displayScale));
  out.hitToScreen = parent.hitToScreen * hit;
  return out;
}

bool ComputeUILayout(const GameObject* obj, UILayout& out, Canvas** rootCanvas) {
  if (!obj) return false;
  std::vector<const GameObject*> chain;
  size_t rootIndex = 0;
  const Canvas* root = nullptr;
  // Goes on past the first canvas found, so that the topmost one wins and nested canvases are
  // placed like other objects.
  for (const GameObject* g = obj; g; g = g->parent()) {
    chain.push_back(g);
    if (auto* c = g->GetComponent<Canvas>()) {
      root = c;
      rootIndex = chain.size() - 1;
    }
  }
  if (!root) return false;
  out = root->RootLayout();
  // Starts one below the root. For a chain of text, panel, canvas, rootIndex is 2 and the panel is
  // placed before the text; if obj holds the root canvas, the loop does not run.
  for (size_t i = rootIndex; i-- > 0;) out = PlaceUIObject(*chain[i], out, false);
  if (rootCanvas) *rootCanvas = const_cast<Canvas*>(root);
  return true;
}

Rect ScreenBounds(const Affine2D& m, const Rect& r) {
  Vec2 p[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.w, r.y}), m.Apply({r.x + r.w, r.y + r.h}),
               m.Apply({r.x, r.y + r.h})};
  float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (auto& q : p) {
    x0 = std::min(x0, q.x);
    x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y);
    y1 = std::max(y1, q.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

Rect RectTransform::rect() const {
  UILayout l;
  if (ComputeUILayout(gameObject(), l)) return l.rect;
  return {-pivot.x * sizeDelta.x, -pivot.y * sizeDelta.y, sizeDelta.x, sizeDelta.y};
}

bool RectTransform::ScreenRect(Rect& out) const {
  UILayout l;
  if (!ComputeUILayout(gameObject(), l)) return false;
  out = ScreenBounds(l.hitToScreen, l.rect);
  return true;
}

Canvas* RectTransform::canvas() const {
  Canvas* c = nullptr;
  UILayout l;
  return ComputeUILayout(gameObject(), l, &c) ? c : nullptr;
}

namespace RectTransformUtility {

bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screen, Vec2& local) {
  UILayout l;
  Affine2D inv;
  if (!ComputeUILayout(rect.gameObject(), l) || !l.hitToScreen.Inverse(inv)) return false;
  local = inv.Apply(screen);
  return true;
}

// Tests in the rectangle's own units, so a rotated element is matched by its true shape and not by
// its bounding box.
bool RectangleContainsScreenPoint(const RectTransform& rect, Vec2 screen) {
  UILayout l;
  Affine2D inv;
  if (!ComputeUILayout(rect.gameObject(), l) || !l.hitToScreen.Inverse(inv)) return false;
  return l.rect.Contains(inv.Apply(screen));
}

}  // namespace RectTransformUtility

}  // namespace ty
