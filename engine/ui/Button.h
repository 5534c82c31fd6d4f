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
// An action without "target" names a registered type,
//   {"component": "LevelController", "method": "PausedBtn"},
// and runs on the first live component of it (or of a subtype) in the open
// scene or the persistent objects, looked up each time it runs.
//
// Every press is heard: when the button becomes held it plays clickSound
// (a patch name; "" for none) through UISound, unless one of its own
// actions plays a sound (an AudioSource action), which then stands instead.
//
// onPointerDown runs when the button becomes held (the first pointer that
// presses it) and onPointerUp when it is let go: the last holder lifts,
// wherever it was dragged, or the button stops being usable while held
// (made non-interactable, switched off, its object deactivated). So a part
// moved while held always stops; a scene tearing down runs no up actions.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandler.h"

namespace ty {

struct UIAction {
  Ref<GameObject> target;  // unused when byType
  std::string component;   // empty: the first component that has the method
  bool byType = false;     // no target: the first live component of that type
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

// A button's actions for one moment (click, press, release).
class ButtonEvent {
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
  // What an idle button's LateUpdate reads sits in one aligned run: these
  // three, its parts and its holders.
  alignas(64) bool interactable = true;
  Ref<Graphic> targetGraphic;  // empty: the first graphic on this object
  Color normalColor = Color::White();

 private:
  // The object's own graphic and rectangle, looked up again only after the
  // structure changed (the state is shown every frame).
  struct Parts {
    uint64_t version = ~0ull;
    Graphic* graphic = nullptr;
    RectTransform* rect = nullptr;
  };
  mutable Parts parts_;
  std::map<int, bool> pressers_;  // pointer id -> over the button

 public:
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float pressedScale = 0.92f;
  std::string clickSound = "click";
  ButtonEvent onClick;
  ButtonEvent onPointerDown;
  ButtonEvent onPointerUp;

  // Held by some pointer that is over it.
  bool isPressed() const { return !pressers_.empty() && AnyOver(); }
  // Clicks it as a tap would, when interactable.
  void Press();
  // The press sound: clickSound, unless an action of its own plays one.
  void PlayPressSound() const;
  bool PlaysOwnSound() const;

  void OnPointerDown(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  void OnPointerClick(const PointerEvent& e) override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  bool AnyOver() const;
  void ShowState();
  // LateUpdate for a button that is not idle (held, not usable, or its parts to find again).
  [[gnu::noinline]] void LateUpdateBusy();
  // Lets go of every holder at once (up actions run unless the object goes).
  void ReleaseAll();
  const Parts& OwnParts() const {
    if (parts_.version != gStructureVersion) FindParts();
    return parts_;
  }
  void FindParts() const;
};

}  // namespace ty
