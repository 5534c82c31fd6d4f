/*
 * Builds ad screens in a few calls: a persistent root canvas, children placed in it by a Box, then
 * pictures, texts and buttons added to those children.
 */
#include "platform/ads/AdsUI.h"

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace ty::ads::ui {

Box Stretch() {
  // The anchors span the parent and the size is a difference from it, so 0 fills it exactly.
  return Box{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}};
}

Box At(Vec2 anchor, Vec2 size, Vec2 pos) {
  // One point serves as both anchors and as pivot: {1, 1} pins the box's top-right corner to the
  // parent's, and pos {-40, -40} then moves it inwards.
  return Box{anchor, anchor, anchor, pos, size};
}

GameObject* PersistentCanvas(const std::string& name, int sortingOrder, bool modal) {
  GameObject* g = GameObject::Create(name);
  GameObject::DontDestroyOnLoad(g);
  g->AddComponent<RectTransform>();
  auto* c = g->AddComponent<Canvas>();
  c->sortingOrder = sortingOrder;
  c->modal = modal;
  return g;
}

GameObject* Child(const std::string& name, GameObject* parent, const Box& box) {
  GameObject* g = GameObject::Create(name, parent);
  UIBuild::Place(g, box);
  return g;
}

Image* AddImage(GameObject* g, const std::string& picture, Color color, bool preserveAspect) {
  return UIBuild::AddImage(g, picture, color, preserveAspect);
}

Button* AddButton(GameObject* g, std::function<void()> onClick, float pressedScale) {
  auto* b = g->AddComponent<Button>();
  b->pressedScale = pressedScale;
  b->onClick.AddListener(std::move(onClick));
  return b;
}

Text* AddText(GameObject* g, const std::string& text, int fontSize, Color color, bool bold) {
  return UIBuild::AddLabel(g, text, fontSize, color, bold);
}

}  // namespace ty::ads::ui
