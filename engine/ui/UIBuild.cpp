/*
 * Builds UI objects in code: each helper adds one component to the given object, fills it from its
 * arguments and returns it, so the caller can go on adjusting it.
 */
#include "engine/ui/UIBuild.h"

#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace ty::UIBuild {

RectTransform* Place(GameObject* g, const Layout& layout) {
  auto* rt = g->AddComponent<RectTransform>();
  rt->anchorMin = layout.anchorMin;
  rt->anchorMax = layout.anchorMax;
  rt->pivot = layout.pivot;
  rt->anchoredPosition = layout.pos;
  rt->sizeDelta = layout.size;
  return rt;
}

Image* AddImage(GameObject* g, const std::string& picture, Color color, bool preserveAspect) {
  auto* img = g->AddComponent<Image>();
  img->sprite = Picture(picture);
  img->color = color;
  img->preserveAspect = preserveAspect;
  return img;
}

Text* AddLabel(GameObject* g, const std::string& text, int fontSize, Color color, bool bold) {
  auto* t = g->AddComponent<Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  t->bold = bold;
  t->alignment = TextAnchor::MiddleCenter;
  // UISystem's hit test skips the label, so a press on a button's caption reaches the picture
  // behind it.
  t->raycastTarget = false;
  return t;
}

}  // namespace ty::UIBuild
