#include "engine/automation/App.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace ty {

int RunApp(int, char**) {
  EngineConfig cfg;
  Engine engine(cfg);
  std::string error;
  if (!engine.Init(error)) {
    Log::Error(error);
    return 1;
  }
  engine.RunFrames(60);
  return 0;
}

}  // namespace ty
