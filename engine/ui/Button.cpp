/*
 * Turns pointer events into button actions and a matching look. Pressing pointers are tracked by
 * id in pressers_: the first one down fires onPointerDown, the last one released fires
 * onPointerUp, and a click goes through Press to onClick. An event runs its actions, which come
 * from JSON, and then its listener functions. The UIAction codec checks method and argument when
 * an action is read, while Run looks the component up again at each call. LateUpdate writes tint
 * and scale from the current state.
 */
#include "engine/ui/Button.h"

#include "engine/core/Log.h"
#include "engine/ui/UISound.h"

namespace ty {

namespace {

// The first component of g (of type want or a subtype, unless want is null)
// that has the method; with liveOnly, only a live one.
Component* WithMethod(const GameObject& g, const TypeInfo* want, const std::string& method,
                      bool liveOnly) {
  for (auto& c : g.components()) {
    // A removed component can still be in the list, so it has to be skipped explicitly.
    if (g.IsRemoved(c.get()) || (liveOnly && !c->IsLive())) continue;
    if (want && !c->Type().IsA(*want)) continue;
    if (c->Type().FindMethod(method)) return c.get();
  }
  return nullptr;
}

Component* FindActionComponent(const GameObject* target, const std::string& type,
                               const std::string& method) {
  const TypeInfo* want = type.empty() ? nullptr : TypeRegistry::Get().Find(type);
  // Tells an unknown type name from an empty one: only the empty name means any type, and an
  // unknown one must not widen the search.
  if (!type.empty() && !want) return nullptr;
  return WithMethod(*target, want, method, false);
}

// The first live component of that type (or a subtype) with the method,
// over the open scene and the persistent objects.
Component* FindByType(const std::string& type, const std::string& method) {
  const TypeInfo* want = TypeRegistry::Get().Find(type);
  Component* found = nullptr;
  if (!want) return nullptr;
  GameObject::ForEachLoaded([&](GameObject& g) {
    // The walk goes on after a match, so the test on found keeps the first one.
    if (!found && g.activeInHierarchy() && !g.IsPendingDestroy())
      found = WithMethod(g, want, method, true);
  });
  return found;
}

}  // namespace

// Fills a local action and moves it into v at the very end, so a failed read leaves v unchanged.
void FieldCodec<UIAction>::Read(const json& j, UIAction& v, ResolveContext& ctx) {
  if (!j.is_object())
    throw FieldError("expected {\"target\": ..., \"method\": ...}, got " + j.dump());
  UIAction out;
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "target" && it.key() != "method" && it.key() != "component" &&
        it.key() != "argument")
      throw FieldError("unknown member '" + it.key() + "'");
  // A missing "target" selects lookup by type, which then needs "component". With both given,
  // "component" narrows the search to that type on the target.
  out.byType = !j.contains("target");
  if (out.byType && !j.contains("component"))
    throw FieldError("an action needs a \"target\" object name or path, or a \"component\" type");
  if (!out.byType && !j["target"].is_string())
    throw FieldError("an action needs a \"target\" object name or path");
  if (!j.contains("method") || !j["method"].is_string() || j["method"].get<std::string>().empty())
    throw FieldError("an action needs a \"method\" name");
  out.method = j["method"].get<std::string>();
  const TypeInfo* type = nullptr;
  if (j.contains("component")) {
    if (!j["component"].is_string()) throw FieldError("\"component\" must be a type name");
    out.component = j["component"].get<std::string>();
    type = TypeRegistry::Get().Find(out.component);
    if (!type) throw FieldError("no component type " + out.component);
  }
  const MethodInfo* m = nullptr;
  if (out.byType) {
    // The component is found when the action runs; its type is known now.
    m = type->FindMethod(out.method);
    if (!m) throw FieldError(out.component + " has no operation " + out.method);
  } else {
    FieldCodec<Ref<GameObject>>::Read(j["target"], out.target, ctx);
    Component* c = FindActionComponent(out.target.get(), out.component, out.method);
    if (!c)
      throw FieldError("no component of " + j["target"].dump() + " has an operation " + out.method +
                       (out.component.empty() ? "" : " (looked in " + out.component + ")"));
    m = c->Type().FindMethod(out.method);
  }
  if (j.contains("argument")) out.argument = j["argument"];
  // Checked even when no argument was given, so a mismatch with the method shows up at load and
  // not at the first click.
  if (std::string bad = m->CheckArgument(out.argument); !bad.empty()) throw FieldError(bad);
  v = std::move(out);
}

json FieldCodec<UIAction>::Write(const UIAction& v) {
  json o = {{"method", v.method}};
  // Left out for an action by type, since Read takes the absence of "target" as the sign of that
  // mode.
  if (!v.byType) o["target"] = FieldCodec<Ref<GameObject>>::Write(v.target);
  if (!v.component.empty()) o["component"] = v.component;
  if (!v.argument.is_null()) o["argument"] = v.argument;
  return o;
}

void FieldCodec<UIAction>::Remap(UIAction& v, ResolveContext& ctx) {
  FieldCodec<Ref<GameObject>>::Remap(v.target, ctx);
}

// Looks the component up on each run, so the action follows changes to the target's components
// since it was read.
bool UIAction::Run() const {
  Component* c = nullptr;
  if (byType) {
    c = FindByType(component, method);
    if (!c) {
      Log::Error("button action " + method + ": no live " + component + " is open");
      return false;
    }
  } else {
    GameObject* g = target.get();
    if (!g) {
      Log::Error("button action " + method + ": its target is gone");
      return false;
    }
    c = FindActionComponent(g, component, method);
    if (!c) {
      Log::Error("button action: no component of " + g->name + " has an operation " + method);
      return false;
    }
  }
  // Not null: both lookups return only a component whose type has the method.
  const MethodInfo* m = c->Type().FindMethod(method);
  // A null argument means the call without one. Although Read checked the argument, the component
  // found now may be of another type than then, so a refusal is still caught and logged.
  if (!argument.is_null()) {
    try {
      m->callWith(*c, argument);
    } catch (const FieldError& e) {
      Log::Error("button action " + method + ": " + e.what());
      return false;
    }
    return true;
  }
  m->call(*c);
  return true;
}

void ButtonEvent::Invoke() {
  // Copies: an action may change the lists (a popup rewiring its button).
  std::vector<UIAction> acts = actions;
  for (auto& a : acts) a.Run();
  // Copied after the actions have run, so listeners that an action adds or removes already count
  // in this call.
  auto ls = listeners_;
  for (auto& fn : ls)
    if (fn) fn();
}

TY_REGISTER(Button) {
  t.Field("interactable", &Button::interactable);
  t.Field("targetGraphic", &Button::targetGraphic);
  t.Field("normalColor", &Button::normalColor);
  t.Field("pressedColor", &Button::pressedColor);
  t.Field("disabledColor", &Button::disabledColor);
  t.Field("pressedScale", &Button::pressedScale);
  t.Field("clickSound", &Button::clickSound);
  // Exposes just the action list of each event, so setting the property leaves the listeners
  // alone. The lambdas outlive the loop and therefore capture the member pointer by value.
  for (auto [name, event] :
       {std::pair{"onClick", &Button::onClick}, std::pair{"onPointerDown", &Button::onPointerDown},
        std::pair{"onPointerUp", &Button::onPointerUp}})
    t.Property<std::vector<UIAction>>(
        name, [event = event](const Button& b) { return (b.*event).actions; },
        [event = event](Button& b, const std::vector<UIAction>& v) { (b.*event).actions = v; });
  t.Method("Press", &Button::Press);
}

// Stamps the parts with the structure version; once the global counter moves on, LateUpdate no
// longer uses them directly. A part that was not found is remembered as null as well.
void Button::FindParts() const {
  parts_ = {gStructureVersion, GetComponent<Graphic>(), GetComponent<RectTransform>()};
}

// A pointer that was dragged off the button stays in pressers_ with false, so it is still held but
// does not count here.
bool Button::AnyOver() const {
  for (auto& [id, over] : pressers_)
    if (over) return true;
  return false;
}

// Every frame for every button, in its LateUpdate: the parts looked up
// once, and the look written as it is (cheaper than telling whether it
// changed), without a call of its own.
[[gnu::always_inline]] inline void Button::ShowState() {
  const Parts& parts = OwnParts();
  const bool pressed = interactable && isPressed();
  Graphic* g = targetGraphic.get();
  if (!g) g = parts.graphic;
  // Disabled goes before pressed, so a button switched off while held shows its disabled colour.
  const Color* tint = !interactable ? &disabledColor : pressed ? &pressedColor : &normalColor;
  if (g) g->SetStateTint(*tint);
  if (parts.rect) parts.rect->displayScale = pressed ? pressedScale : 1;
}

// Also registered as a method, so another action can call it; the checks sit here to cover that
// way as well as clicks.
void Button::Press() {
  if (interactable && IsLive()) onClick.Invoke();
}

void Button::OnPointerDown(const PointerEvent& e) {
  if (!interactable) return;
  // Read before the pointer is added. A second finger on a held button is recorded but brings no
  // second sound or event.
  const bool first = pressers_.empty();
  pressers_[e.pointerId] = true;
  ShowState();
  if (!first) return;
  PlayPressSound();
  onPointerDown.Invoke();
}

void Button::PlayPressSound() const {
  if (!PlaysOwnSound()) UISound::Play(clickSound);
}

// A single matching action in any of the three events silences clickSound, so the press is not
// heard twice.
bool Button::PlaysOwnSound() const {
  for (const ButtonEvent* e : {&onClick, &onPointerDown, &onPointerUp})
    for (const UIAction& a : e->actions)
      if (a.component == "AudioSource" || a.method == "PlayOneShot") return true;
  return false;
}

void Button::OnDrag(const PointerEvent& e) {
  auto it = pressers_.find(e.pointerId);
  if (it == pressers_.end()) return;
  auto* rt = GetComponent<RectTransform>();
  // Leaving the rectangle keeps the entry and only clears its flag. Sliding back presses the
  // button again, and the release still counts.
  it->second = rt && RectTransformUtility::RectangleContainsScreenPoint(*rt, e.position);
  ShowState();
}

void Button::OnPointerUp(const PointerEvent& e) {
  // Nothing is erased for a pointer that did not press here or that ReleaseAll has dropped, so
  // onPointerUp does not fire a second time for it.
  if (!pressers_.erase(e.pointerId)) return;
  ShowState();
  if (pressers_.empty()) onPointerUp.Invoke();
}

void Button::OnPointerClick(const PointerEvent&) {
  Press();
}

void Button::ReleaseAll() {
  if (pressers_.empty()) return;
  // Cleared before the event runs, so an action that leads back here finds no pressers and returns
  // at once.
  pressers_.clear();
  ShowState();
  if (!gameObject()->IsPendingDestroy()) onPointerUp.Invoke();
}

void Button::OnDisable() {
  ReleaseAll();
  // ReleaseAll returns early when nobody holds the button, so the look is written here for that
  // case.
  ShowState();
}

void Button::LateUpdate() {
  // Most frames: usable, held by nobody, its parts as found. It then shows
  // its normal look, as ShowState would write it.
  if (!interactable || !pressers_.empty() || parts_.version != gStructureVersion)
    return LateUpdateBusy();
  // parts_ can be read directly because the version test above has passed. A change to how
  // ShowState draws the normal look must be repeated here.
  Graphic* g = targetGraphic.get();
  if (!g) g = parts_.graphic;
  if (g) g->SetStateTint(normalColor);
  if (parts_.rect) parts_.rect->displayScale = 1;
}

void Button::LateUpdateBusy() {
  // interactable is a plain field, so switching it off runs no code. Pointers still held are
  // dropped here at the next LateUpdate, which also fires onPointerUp.
  if (!interactable) ReleaseAll();
  ShowState();
}

}  // namespace ty
