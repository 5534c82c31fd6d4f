#pragma once
// Pointers (mouse and each touch finger), keys and axes, per frame. Screen
// points are in renderer output pixels with the origin at the bottom left, y up.
//
// The mouse is pointer 0; a touch finger gets the smallest free id from 1 up
// while it is down. Keys are named as SDL names them ("Escape", "Left", "A",
// "Space"), compared without regard to case.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

union SDL_Event;

namespace ty {

class Input {
 public:
  static constexpr int kMousePointer = 0;

  struct PointerState {
    int id = 0;
    Vec2 position;
    Vec2 pressPosition;
    bool held = false;
    bool wentDown = false;    // pressed in this frame
    bool wentUp = false;      // released in this frame
    bool pressTaken = false;  // this frame's press went to a modal UI layer
  };
  // One pointer change of this frame, in the order the events came.
  struct PointerRecord {
    enum Kind { Down, Move, Up } kind;
    int id;
    Vec2 position;
  };

  // Clears the per-frame state and applies input injected since the last frame.
  void BeginFrame();
  void HandleEvent(const SDL_Event& e);
  // Applies queued injections now (the UI dispatch calls it, so input injected
  // just before the events are read still counts for this frame).
  void ApplyQueued() {
    if (!queue_.empty()) ApplyQueue();
  }

  // Synthetic input from scripts and tests, in pixels; takes effect in this
  // frame's step 1, exactly as real events would.
  void InjectPointerDown(int id, Vec2 screen);
  void InjectPointerMove(int id, Vec2 screen);
  void InjectPointerUp(int id);  // where the pointer last was
  void InjectPointerUp(int id, Vec2 screen);
  void InjectKey(const std::string& key, bool down);

  // ---- Queries on this instance ----
  bool KeyHeld(std::string_view key) const;
  bool KeyWentDown(std::string_view key) const;
  bool KeyWentUp(std::string_view key) const;
  // "Horizontal" (Left/A -1, Right/D +1) or "Vertical" (Down/S -1, Up/W +1);
  // raw -1, 0 or +1. Unknown axes read 0.
  float AxisValue(std::string_view axis) const;
  // A pointer went down in this frame (not counting presses a modal UI took).
  bool AnyPointerWentDown() const;
  bool AnyPointerHeld() const;
  bool AnyPointerWentUp() const;
  const PointerState* Pointer(int id) const;  // null when unknown
  const std::map<int, PointerState>& pointers() const { return pointers_; }
  const std::vector<PointerRecord>& frameEvents() const { return frameEvents_; }
  // Mouse buttons other than the left one (1 right, 2 middle), which are not pointers.
  bool MouseButtonHeld(int button) const;
  bool MouseButtonWentDown(int button) const;
  bool MouseButtonWentUp(int button) const;
  // The UI marks a press that a modal layer swallowed; game code then does not see it.
  void TakePress(int id);

  // ---- Static facade over the running engine's input (false/0 without one) ----
  static bool GetKey(std::string_view key);
  static bool GetKeyDown(std::string_view key);
  static bool GetKeyUp(std::string_view key);
  static bool BackKey();  // the back key ("Escape", also Android's back) is held
  static float GetAxis(std::string_view axis);  // raw, as GetAxisRaw
  static float GetAxisRaw(std::string_view axis);
  static bool AnyPointerDown();
  // Button 0 is the primary pointer: the left mouse button or any finger.
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButton(int button);
  static bool GetMouseButtonUp(int button);
  // Where the last moved pointer is (the mouse when no finger is down).
  static Vec2 mousePosition();
  static int touchCount();

 private:
  struct Injected {
    enum Kind { Down, Move, Up, UpHere, Key } kind;
    int id = 0;
    Vec2 position;
    std::string key;
    bool down = false;
  };
  void ApplyQueue();
  void PointerDown(int id, Vec2 p);
  void PointerMove(int id, Vec2 p);
  void PointerUp(int id, Vec2 p);
  void Key(const std::string& lowerName, bool down);
  int FingerPointer(int64_t touchId, int64_t fingerId, bool create);
  Vec2 FromWindow(float x, float y) const;
  Vec2 FromTouch(float nx, float ny) const;

  std::map<int, PointerState> pointers_;
  std::vector<PointerRecord> frameEvents_;
  std::map<std::pair<int64_t, int64_t>, int> fingers_;
  std::set<std::string> held_, wentDown_, wentUp_;
  std::vector<Injected> queue_;
  uint32_t mouseHeld_ = 0, mouseDown_ = 0, mouseUp_ = 0;
  Vec2 lastPosition_;
  // Some pointer changed since the last BeginFrame: one went down or up, a
  // press was taken, or a pointer came. Otherwise the pointers need no look.
  bool pointersTouched_ = false;
  bool anyWentDown_ = false;  // some pointer went down in this frame
};

}  // namespace ty
