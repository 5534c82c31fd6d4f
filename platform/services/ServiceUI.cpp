#include "platform/services/ServiceUI.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIBuild.h"

namespace ty {

TY_REGISTER(RingGraphic) {
  t.Field("fillAmount", &RingGraphic::fillAmount);
  t.Field("thickness", &RingGraphic::thickness);
  t.Field("trackColor", &RingGraphic::trackColor);
}

void RingGraphic::Draw(const UIDrawContext& ctx, const UILayout& layout) {
  const Rect& r = layout.rect;
  if (r.w <= 0 || r.h <= 0) return;
  const Vec2 c = r.Center();
  const float outer = 0.5f * std::min(r.w, r.h);
  const float inner = outer * (1 - Mathf::Clamp01(thickness));
  constexpr int kSegments = 96;
  // Each segment is a quad drawn as a fan from its inner corner.
  auto arc = [&](float from, float to, Color col) {
    if (col.a <= 0 || to <= from) return;
    const int n = std::max(1, static_cast<int>(std::ceil((to - from) * kSegments)));
    for (int i = 0; i < n; ++i) {
      const float a0 =
          (from + (to - from) * static_cast<float>(i) / static_cast<float>(n)) * 2 * kPi;
      const float a1 =
          (from + (to - from) * static_cast<float>(i + 1) / static_cast<float>(n)) * 2 * kPi;
      const Vec2 d0{std::sin(a0), std::cos(a0)}, d1{std::sin(a1), std::cos(a1)};
      UIDraw::Fan(ctx, layout.toScreen,
                  {c + d0 * inner, c + d0 * outer, c + d1 * outer, c + d1 * inner}, r, nullptr,
                  col);
    }
  };
  const float fill = Mathf::Clamp01(fillAmount);
  Color track = trackColor * stateTint();
  arc(fill, 1, track);
  arc(0, fill, drawColor());
}

namespace ServiceUI {

GameObject* MakeDialog(const std::string& name, int sortingOrder) {
  Engine* e = Engine::Current();
  if (!e) {
    Log::Error("cannot show the " + name + " dialog: no engine is running");
    return nullptr;
  }
  GameObject* root = e->persistentScene().CreateObject(name);
  root->SetActive(false);
  root->AddComponent<RectTransform>();
  auto* canvas = root->AddComponent<Canvas>();
  canvas->modal = true;
  canvas->sortingOrder = sortingOrder;
  return root;
}

GameObject* MakeRect(GameObject* parent, const std::string& name, const Box& box) {
  GameObject* g = parent->scene()->CreateObject(name, parent);
  UIBuild::Place(g, {box.anchorMin, box.anchorMax, box.pivot, box.pos, box.size});
  return g;
}

Image* AddPicture(GameObject* g, const std::string& picture, Color color) {
  return UIBuild::AddImage(g, picture, color, !picture.empty());
}

Text* AddLabel(GameObject* g, const std::string& text, int fontSize, bool bold, Color color) {
  return UIBuild::AddLabel(g, text, fontSize, color, bold);
}

Button* AddButton(GameObject* g, const std::string& picture, std::function<void()> fn) {
  AddPicture(g, picture);
  auto* b = g->AddComponent<Button>();
  b->onClick.AddListener(std::move(fn));
  return b;
}

void Open(GameObject* dialog) {
  if (dialog) dialog->SetActive(true);
}

void Close(GameObject* dialog) {
  if (!dialog || dialog->IsPendingDestroy()) return;
  dialog->SetActive(false);
  GameObject::Destroy(dialog);
}

void Pulse(GameObject* g, float scale, float seconds, float delay) {
  TweenScale(g->transform(), Vec3{scale, scale, 1}, seconds)
      .SetEase(Ease::InOutSine)
      .SetLoops(-1, LoopType::Yoyo)
      .SetDelay(delay)
      .SetRealTime();
}

}  // namespace ServiceUI

}  // namespace ty
