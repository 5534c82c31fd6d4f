#pragma once
#include <string>

namespace ty {

class Engine;
class Scene;

// Reads scenes/<name>.json into a scene (objects, components and fields; no
// lifecycle calls). False with one message naming file, object and field.
bool LoadSceneFile(Engine& engine, const std::string& name, Scene& into, std::string& error);

}  // namespace ty
