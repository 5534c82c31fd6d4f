#pragma once
// The state of the open scene and the persistent objects as JSON:
//   {"scene": NAME, "frame": N, "time": S,
//    "objects": [...], "persistent": [...], "settings": {KEY: VALUE}}
// Each object (parents first) has name, path, tag, layer, activeSelf,
// activeInHierarchy, position and rotation (world), localPosition,
// localRotation, localScale, and components: [{type, enabled, fields: {...}}]
// with the current value of every registered field.
#include <string>

#include "engine/core/Reflection.h"

namespace ty {

class Engine;
class GameObject;

json DumpObject(const GameObject& obj);
json DumpState(Engine& engine);
bool WriteStateDump(Engine& engine, const std::string& path, std::string& error);

}  // namespace ty
