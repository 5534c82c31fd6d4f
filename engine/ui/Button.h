#pragma once
// A push button. While a pointer holds it (and is over it) its graphic is
// tinted with pressedColor and it shrinks to pressedScale about its pivot;
// when not interactable it is tinted with disabledColor and ignores presses.
// A click fires on release over the button by the pointer that pressed it.
//
// onClick holds the actions set in the scene,
//   "onClick": [{"target": "GameManager", "method": "PlayBtn"}]
// (an object path or name, an argument-free operation of one of its
// components, optionally "component": a type name to pick one), and the
// listeners added at run time. RemoveAllListeners removes only the latter.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandler.h"

namespace ty {

struct UIAction {
  Ref<GameObject> target;
  std::string component;  // empty: the first component that has the method
  std::string method;
  json argument;  // null for operations without one; else an int, number or text
  // Calls it; false (with an error line) when the target or method is gone.
  bool Run() const;
};

template <>
struct FieldCodec<UIAction> {
  static void Read(const json& j, UIAction& v, ResolveContext& ctx);
  static json Write(const UIAction& v);
  static void Remap(UIAction& v, ResolveContext& ctx);
};

class ClickEvent {
 public:
  std::vector<UIAction> actions;  // from the scene; kept by RemoveAllListeners

  void AddListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
  void RemoveAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size(); }
  // The scene's actions, then the listeners, each in the order added.
  void Invoke();

 private:
  std::vector<std::function<void()>> listeners_;
};

class Button : public Component, public PointerHandler {
  TY_COMPONENT(Button, Component)
 public:
  bool interactable = true;
  Ref<Graphic> targetGraphic;  // empty: the first graphic on this object
  Color normalColor = Color::White();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float pressedScale = 0.92f;
  ClickEvent onClick;

  // Held by some pointer that is over it.
  bool isPressed() const;
  // Clicks it as a tap would, when interactable.
  void Press();

  void OnPointerDown(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  void OnPointerClick(const PointerEvent& e) override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  Graphic* Target() const;
  void ShowState();
  std::map<int, bool> pressers_;  // pointer id -> over the button
};

}  // namespace ty
