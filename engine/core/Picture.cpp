#include "engine/core/Picture.h"

#include <filesystem>

#include "engine/core/Engine.h"

namespace ty {

bool PictureExists(const std::string& path) {
  if (path.find("..") != std::string::npos) return false;  // pictures stay under assets/
  Engine* e = Engine::Current();
  std::string file = e ? e->AssetPath(path + ".svg") : std::string(TRUCKYARD_SOURCE_DIR) + "/assets/" + path + ".svg";
  std::error_code ec;
  return std::filesystem::is_regular_file(file, ec);
}

}  // namespace ty
