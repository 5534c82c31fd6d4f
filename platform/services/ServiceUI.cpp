/*
 * Builds the services' modal dialogs piece by piece at run time. MakeDialog hands out a root that
 * is still switched off; callers hang rects, pictures, labels and buttons under it, then Open
 * switches the whole tree on at once. Nothing is remembered here between calls, so the caller
 * keeps the root pointer and must cope with null when no engine runs.
 */
#include "platform/services/ServiceUI.h"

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

namespace ServiceUI {

GameObject* MakeDialog(const std::string& name, int sortingOrder) {
  Engine* e = Engine::Current();
  if (!e) {
    Log::Error("cannot show the " + name + " dialog: no engine is running");
    return nullptr;
  }
  GameObject* root = e->persistentScene().CreateObject(name);
  // Off before the canvas is added, so a half-built modal dialog does not show while the caller
  // fills it.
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
  // A second Close before the destroy is carried out ends here, as does closing a dialog that was
  // not made.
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
