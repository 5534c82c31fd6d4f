#pragma once
// The state of the open scene and the persistent objects as JSON:
//   {"scene": NAME, "frame": N, "time": S,
//    "objects": [...], "persistent": [...], "settings": {KEY: VALUE}}
// Each object (parents first) has name, path, tag, layer, activeSelf,
// activeInHierarchy, position and rotation (world), localPosition,
// localRotation, localScale, and components: [{type, enabled, fields: {...}}]
// with the current value of every registered field. An object under a canvas
// also has ui: {screenRect: [x, y, w, h] (screen pixels, origin bottom left),
// size: [w, h] (unturned),
// drawnRect (its picture as drawn), pointerTarget (a handler of its own takes
// presses)}.
#include <string>
#include <vector>

#include "engine/core/Reflection.h"

namespace ty {

class Engine;
class GameObject;

json DumpObject(const GameObject& obj);
json DumpState(Engine& engine);
bool WriteStateDump(Engine& engine, const std::string& path, std::string& error);

// One value of an object, named as "Type.field" followed by ".member" and
// "[i]" steps into structs and lists ("DumperControl.motorBack.motorSpeed",
// "EdgeCollider2D.points[3][0]"). Type is a registered component type (the
// object's first component of that type is read through its field table) or
// one of the object's own groups, which the dump writes too:
//   Transform: position, localPosition, rotation, localRotation, localScale
//   GameObject: activeSelf, activeInHierarchy, tag, layer
// A list's first elements are also .x .y .z (.w .h of a rectangle, .r .g .b .a
// of a colour), since vectors and colours are written as lists.
struct FieldPath {
  struct Step {
    std::string member;  // empty for an index
    int index = -1;
  };
  std::string type, field;
  const TypeInfo* component = nullptr;  // null for Transform and GameObject
  std::vector<Step> steps;
  std::string text;  // as written

  bool ofGameObject() const { return type == "GameObject"; }
};

// Checks the type and its field; false with the reason.
bool ParseFieldPath(const std::string& text, FieldPath& out, std::string& error);

enum class FieldRead {
  Ok,
  Absent,  // not there now (no such component, a list too short); may be later
  Bad,     // can never be read this way (no such member, not a single value)
};
FieldRead ReadField(const GameObject& obj, const FieldPath& path, json& out, std::string& why);

}  // namespace ty
