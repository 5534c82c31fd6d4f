#pragma once
// Scene and prefab files.
//
// A scene file, scenes/<name>.json, is {"objects": [object, ...]}. An object is
//   {"name": "Truck", "tag": "Player", "layer": 0, "active": true,
//    "position": [x, y] or [x, y, z], "rotation": degrees, "scale": [x, y(, z)],
//    "components": [{"type": "Rigidbody2D", "enabled": true, "mass": 2}, ...],
//    "children": [object, ...]}
// with every key optional (position, rotation and scale are local). A
// component whose type has a field of its own named "type" is written
// {"Image": {"type": "Filled", "fillAmount": 1}}; any component may be. A prefab
// file, prefabs/<name>.json, holds one such object: the root of the tree. An
// object with "prefab": "DumpTruck" places a copy of that tree; its own name,
// tag, layer, active flag and transform replace the root's, its "components"
// and "children" are added to the root, and
//   "overrides": {"Body/Wheel1": {"active": false, "position": [0, 1],
//                                 "WheelJoint2D": {"useMotor": true},
//                                 "Collider2D[1]": {"enabled": false}},
//                 "": {"tag": "Vehicle"}}
// changes objects of the copy by their path from its root ("" is the root):
// name, tag, layer, active flag, transform, fields of their components (by
// type name, "[i]" picks the i-th of that type), and added "components" and
// "children". Prefabs may place prefabs. Comments (// and /* */) are allowed.
//
// A reference field names an object by its path or its name. A value written
// in a prefab file is looked up by path from that prefab's copy first (the
// copy's root may be written with the prefab root's own name), then by path
// from the scene root, then by name inside the copy, then by name anywhere. A
// value written in the scene file (or in an outer prefab) for a copy's
// overrides or added parts also tries paths and names inside that copy, after
// the scene-root path. References are read after every object of the file
// exists.
#include <string>

namespace ty {

class Engine;
class GameObject;
class Scene;

// Reads scenes/<name>.json into a scene (objects, components and fields; no
// lifecycle calls). False with one message naming file, object and field.
bool LoadSceneFile(Engine& engine, const std::string& name, Scene& into, std::string& error);

// Builds a copy of prefabs/<name>.json under parent (or at the root of into),
// with its fields read and no lifecycle calls. Null with one message.
GameObject* LoadPrefab(Engine& engine, const std::string& name, Scene& into, GameObject* parent,
                       std::string& error);

// Places a copy of a prefab in the open scene at run time (under parent, or at
// the root) and activates it. Null (and one logged error) when the prefab
// cannot be built.
GameObject* InstantiatePrefab(const std::string& name, GameObject* parent = nullptr,
                              std::string* error = nullptr);

}  // namespace ty
