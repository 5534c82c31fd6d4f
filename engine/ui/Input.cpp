/*
 * Tracks pointers, mouse buttons and keys, and which of them changed during the current frame.
 * HandleEvent translates SDL events and the Inject functions queue made-up ones; both end in
 * PointerDown, PointerMove, PointerUp and Key, which update the state and, for pointers, record
 * frameEvents_. BeginFrame has to run before a frame's events are handled, because it clears the
 * previous frame's changes. The static functions query the current engine's input and return false
 * or zero without an engine.
 */
#include "engine/ui/Input.h"

#include <SDL2/SDL.h>

#include <cctype>

#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"

namespace ty {

namespace {

// tolower is undefined for negative values, hence the cast to unsigned char first.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

Input* Current() {
  Engine* e = Engine::Current();
  return e ? &e->input() : nullptr;
}

}  // namespace

void Input::BeginFrame() {
  // With no pointer touched since the last call there are no marks to clear, so the loop starts at
  // the end. Code that changes a PointerState must therefore set pointersTouched_, or its marks
  // would outlive the frame.
  for (auto it = pointersTouched_ ? pointers_.begin() : pointers_.end(); it != pointers_.end();) {
    PointerState& p = it->second;
    // A lifted finger stays for the rest of its frame so that wentUp can be read, and goes here.
    // The mouse entry stays because it hovers without being held.
    if (!p.held && it->first != kMousePointer) {
      it = pointers_.erase(it);
      continue;
    }
    p.wentDown = p.wentUp = p.pressTaken = false;
    ++it;
  }
  pointersTouched_ = anyWentDown_ = false;
  frameEvents_.clear();
  // Most frames have nothing to clear.
  if (!wentDown_.empty()) wentDown_.clear();
  if (!wentUp_.empty()) wentUp_.clear();
  mouseDown_ = mouseUp_ = 0;
  ApplyQueued();
}

void Input::ApplyQueue() {
  std::vector<Injected> q;
  // The swap empties queue_ first, so input injected while this runs waits for the next call and
  // cannot upset the loop.
  q.swap(queue_);
  for (auto& i : q) {
    switch (i.kind) {
      case Injected::Down:
        PointerDown(i.id, i.position);
        break;
      case Injected::Move:
        PointerMove(i.id, i.position);
        break;
      case Injected::Up:
        PointerUp(i.id, i.position);
        break;
      case Injected::UpHere: {
        // The position is looked up now and not when queued, so earlier entries count: down at
        // (10, 10), a move to (50, 50) and this release lift at (50, 50).
        auto it = pointers_.find(i.id);
        if (it != pointers_.end()) PointerUp(i.id, it->second.position);
        break;
      }
      case Injected::Key:
        Key(i.key, i.down);
        break;
    }
  }
}

// Injected input changes no state until the queue is applied, in the order it was added.
void Input::InjectPointerDown(int id, Vec2 screen) {
  queue_.push_back({Injected::Down, id, screen});
}
void Input::InjectPointerMove(int id, Vec2 screen) {
  queue_.push_back({Injected::Move, id, screen});
}
void Input::InjectPointerUp(int id) {
  queue_.push_back({Injected::UpHere, id, {}});
}
void Input::InjectPointerUp(int id, Vec2 screen) {
  queue_.push_back({Injected::Up, id, screen});
}
void Input::InjectKey(const std::string& key, bool down) {
  // Lowered here because Key stores the name as given, while the queries look up lower-case names.
  queue_.push_back({Injected::Key, 0, {}, Lower(key), down});
}

void Input::PointerDown(int id, Vec2 p) {
  pointersTouched_ = true;
  PointerState& s = pointers_[id];
  s.id = id;
  // Keeps pressPosition and raises no second wentDown.
  if (s.held) {  // a second press without a release: only the position is news
    PointerMove(id, p);
    return;
  }
  s.position = s.pressPosition = p;
  s.held = true;
  s.wentDown = anyWentDown_ = true;
  lastPosition_ = p;
  frameEvents_.push_back({PointerRecord::Down, id, p});
}

void Input::PointerMove(int id, Vec2 p) {
  pointersTouched_ = true;
  // A move may create the entry, as the mouse can hover before its first press. Any other pointer
  // that is not held is dropped by the next BeginFrame.
  PointerState& s = pointers_[id];
  s.id = id;
  s.position = p;
  lastPosition_ = p;
  // Hovering is not news for the UI; only held pointers drag.
  if (s.held) frameEvents_.push_back({PointerRecord::Move, id, p});
}

void Input::PointerUp(int id, Vec2 p) {
  auto it = pointers_.find(id);
  // A release without a press is ignored, so each Up record follows a Down.
  if (it == pointers_.end() || !it->second.held) return;
  pointersTouched_ = true;
  PointerState& s = it->second;
  // A release at a new place first records a Move, so that readers of the events see the drag
  // arrive there: held at (10, 10) and lifted at (30, 10) gives Move, then Up.
  if (!(s.position == p)) {
    s.position = p;
    frameEvents_.push_back({PointerRecord::Move, id, p});
  }
  s.held = false;
  s.wentUp = true;
  lastPosition_ = p;
  frameEvents_.push_back({PointerRecord::Up, id, p});
}

void Input::Key(const std::string& lowerName, bool down) {
  // SDL returns an empty name for a key it cannot name; such keys are not tracked.
  if (lowerName.empty()) return;
  if (down) {
    // Only a real change of held_ is marked, so a repeated down adds nothing. A key pressed and
    // released within one frame ends in both wentDown_ and wentUp_, and a query of either still
    // sees the tap.
    if (held_.insert(lowerName).second) wentDown_.insert(lowerName);
  } else if (held_.erase(lowerName)) {
    wentUp_.insert(lowerName);
  }
}

int Input::FingerPointer(int64_t touchId, int64_t fingerId, bool create) {
  auto key = std::make_pair(touchId, fingerId);
  if (auto it = fingers_.find(key); it != fingers_.end()) return it->second;
  if (!create) return -1;
  // Takes the smallest id from 1 up that no finger uses: with 1, 2 and 3 down, lifting 2 gives the
  // next finger 2.
  int id = 1;
  for (;;) {
    bool taken = false;
    for (auto& [k, v] : fingers_)
      if (v == id) taken = true;
    if (!taken) break;
    ++id;
  }
  fingers_[key] = id;
  return id;
}

Vec2 Input::FromWindow(float x, float y) const {
  Engine* e = Engine::Current();
  SDL_Window* win = e ? e->window() : nullptr;
  // With no window or renderer to scale by, the coordinates count as screen pixels and are only
  // flipped to y-up.
  if (!win || !e->renderer().sdl()) {
    float h = e ? static_cast<float>(e->screen().height()) : 0.f;
    return {x, h - y};
  }
  int ww = 0, wh = 0, ow = 0, oh = 0;
  SDL_GetWindowSize(win, &ww, &wh);
  SDL_GetRendererOutputSize(e->renderer().sdl(), &ow, &oh);
  // Window units can differ from output pixels on high-density displays: an 800x600 window with
  // 1600x1200 output maps (100, 100) to (200, 1000).
  float sx = ww > 0 ? static_cast<float>(ow) / static_cast<float>(ww) : 1.f;
  float sy = wh > 0 ? static_cast<float>(oh) / static_cast<float>(wh) : 1.f;
  return {x * sx, static_cast<float>(oh) - y * sy};
}

Vec2 Input::FromTouch(float nx, float ny) const {
  Engine* e = Engine::Current();
  int ow = e ? e->screen().width() : 0, oh = e ? e->screen().height() : 0;
  if (e && e->renderer().sdl()) SDL_GetRendererOutputSize(e->renderer().sdl(), &ow, &oh);
  // Touch coordinates come as 0..1 fractions from the top left: (0.25, 0.25) on 1920x1080 is (480,
  // 810).
  return {nx * static_cast<float>(ow), static_cast<float>(oh) - ny * static_cast<float>(oh)};
}

void Input::HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return;  // the finger reports itself
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      Vec2 p = FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      // The left button acts as a pointer, like a finger; right and middle are kept as bits 1 and
      // 2 of the mouse masks.
      if (e.button.button == SDL_BUTTON_LEFT) {
        if (down)
          PointerDown(kMousePointer, p);
        else
          PointerUp(kMousePointer, p);
        return;
      }
      int b = e.button.button == SDL_BUTTON_RIGHT    ? 1
              : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                     : -1;
      if (b < 0) return;
      if (down) {
        // Marked as newly down only when the bit was clear, so a second down without a release is
        // no new press.
        if (!(mouseHeld_ & (1u << b))) mouseDown_ |= 1u << b;
        mouseHeld_ |= 1u << b;
      } else if (mouseHeld_ & (1u << b)) {
        mouseHeld_ &= ~(1u << b);
        mouseUp_ |= 1u << b;
      }
      return;
    }
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;
      PointerMove(kMousePointer,
                  FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
      return;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;  // the mouse reports itself
      Vec2 p = FromTouch(e.tfinger.x, e.tfinger.y);
      // Only a finger going down may claim an id; motion or release of an unknown finger yields -1
      // and is dropped.
      int id = FingerPointer(e.tfinger.touchId, e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      if (id < 0) return;
      if (e.type == SDL_FINGERDOWN)
        PointerDown(id, p);
      else if (e.type == SDL_FINGERMOTION)
        PointerMove(id, p);
      else {
        PointerUp(id, p);
        // Frees the id for the next touch; the pointer's own state remains until BeginFrame clears
        // it.
        fingers_.erase({e.tfinger.touchId, e.tfinger.fingerId});
      }
      return;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Auto-repeat is not a new press.
      if (e.key.repeat) return;
      bool down = e.type == SDL_KEYDOWN;
      // Android's back button is the back key too.
      if (e.key.keysym.sym == SDLK_AC_BACK) Key("escape", down);
      Key(Lower(SDL_GetKeyName(e.key.keysym.sym)), down);
      return;
    }
    default:
      return;
  }
}

// Most frames no key is held or changed: the empty test spares the lowercase copy.
bool Input::KeyHeld(std::string_view key) const {
  return !held_.empty() && held_.count(Lower(key)) != 0;
}
bool Input::KeyWentDown(std::string_view key) const {
  return !wentDown_.empty() && wentDown_.count(Lower(key)) != 0;
}
bool Input::KeyWentUp(std::string_view key) const {
  return !wentUp_.empty() && wentUp_.count(Lower(key)) != 0;
}

float Input::AxisValue(std::string_view axis) const {
  // Either key of a pair counts once, so right and d together still give 1, while right and left
  // cancel to 0.
  auto held = [this](const char* a, const char* b) { return held_.count(a) || held_.count(b); };
  if (held_.empty()) return 0;
  std::string a = Lower(axis);
  float v = 0;
  if (a == "horizontal") {
    if (held("right", "d")) v += 1;
    if (held("left", "a")) v -= 1;
  } else if (a == "vertical") {
    if (held("up", "w")) v += 1;
    if (held("down", "s")) v -= 1;
  }
  return v;
}

bool Input::AnyPointerWentDown() const {
  if (!anyWentDown_) return false;
  for (auto& [id, p] : pointers_)
    if (p.wentDown && !p.pressTaken) return true;
  return false;
}

bool Input::AnyPointerHeld() const {
  for (auto& [id, p] : pointers_)
    if (p.held) return true;
  return false;
}

bool Input::AnyPointerWentUp() const {
  for (auto& [id, p] : pointers_)
    if (p.wentUp && !p.pressTaken) return true;
  return false;
}

const Input::PointerState* Input::Pointer(int id) const {
  auto it = pointers_.find(id);
  // Points into pointers_, where BeginFrame erases lifted fingers, so do not keep it across
  // frames.
  return it == pointers_.end() ? nullptr : &it->second;
}

bool Input::MouseButtonHeld(int button) const {
  // Button 0 has no bit: the static functions answer it from the pointers. The bounds also keep
  // the shift in range.
  return button > 0 && button < 3 && (mouseHeld_ >> button & 1);
}
bool Input::MouseButtonWentDown(int button) const {
  return button > 0 && button < 3 && (mouseDown_ >> button & 1);
}
bool Input::MouseButtonWentUp(int button) const {
  return button > 0 && button < 3 && (mouseUp_ >> button & 1);
}

void Input::TakePress(int id) {
  if (auto it = pointers_.find(id); it != pointers_.end()) {
    // The mark lasts until the next BeginFrame, so it hides this frame's down and up only; a
    // release in a later frame is reported.
    it->second.pressTaken = true;
    pointersTouched_ = true;
  }
}

// ---- Static facade ----
bool Input::GetKey(std::string_view key) {
  Input* i = Current();
  return i && i->KeyHeld(key);
}
bool Input::GetKeyDown(std::string_view key) {
  Input* i = Current();
  return i && i->KeyWentDown(key);
}
bool Input::GetKeyUp(std::string_view key) {
  Input* i = Current();
  return i && i->KeyWentUp(key);
}
bool Input::BackKey() {
  // True for as long as the key is held, not just on the frame it goes down.
  return GetKey("Escape");
}
float Input::GetAxis(std::string_view axis) {
  // No smoothing is applied: the value is -1, 0 or 1 at once.
  return GetAxisRaw(axis);
}
float Input::GetAxisRaw(std::string_view axis) {
  Input* i = Current();
  return i ? i->AxisValue(axis) : 0.f;
}
bool Input::AnyPointerDown() {
  Input* i = Current();
  return i && i->AnyPointerWentDown();
}
bool Input::GetMouseButtonDown(int button) {
  Input* i = Current();
  if (!i) return false;
  // Button 0 stands for any pointer, so a finger tap reads as a left click.
  return button == 0 ? i->AnyPointerWentDown() : i->MouseButtonWentDown(button);
}
bool Input::GetMouseButton(int button) {
  Input* i = Current();
  if (!i) return false;
  return button == 0 ? i->AnyPointerHeld() : i->MouseButtonHeld(button);
}
bool Input::GetMouseButtonUp(int button) {
  Input* i = Current();
  if (!i) return false;
  return button == 0 ? i->AnyPointerWentUp() : i->MouseButtonWentUp(button);
}
Vec2 Input::mousePosition() {
  Input* i = Current();
  // The place of whichever pointer last reported, finger or mouse.
  return i ? i->lastPosition_ : Vec2{};
}
int Input::touchCount() {
  Input* i = Current();
  if (!i) return 0;
  int n = 0;
  for (auto& [id, p] : i->pointers_)
    if (id != kMousePointer && (p.held || p.wentUp)) ++n;
  return n;
}

}  // namespace ty
