#include "engine/scene/SceneLoader.h"

namespace ty {

bool LoadSceneFile(Engine&, const std::string& name, Scene&, std::string& error) {
  error = "no scene named " + name;
  return false;
}

}  // namespace ty
