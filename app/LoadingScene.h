#pragma once
// The loading screen between every two scenes the player moves through: its
// bar fills for one second of game time, then the scene named by SceneName
// opens. SceneName and PreviousScene are the process-wide hand-off values.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Sequence.h"

class LoadingScene : public ty::Component {
  TY_COMPONENT(LoadingScene, ty::Component)
 public:
  // Unset (nullopt) until someone writes it; unset never equals "MainMenu".
  static inline std::optional<std::string> SceneName;
  static inline std::optional<std::string> PreviousScene;

  // Where the player goes when the target scene cannot be opened.
  static constexpr const char* kFallbackScene = "SubSelection";
  static constexpr float kFillSeconds = 1.0f;
  // Each frame of the bar leaves this long to the worker making the target's
  // pictures while any are left (with one core, it has no other time).
  static constexpr double kAheadWaitMs = 2.0;

  ty::Ref<ty::GameObject> fillingBar;
  ty::Ref<ty::GameObject> loadingAd;
  ty::Ref<ty::GameObject> loading;

  void Start() override;
  void Update() override;

 private:
  void OpenTarget();
  // The target as loaded: its first frame's pictures are planned from it,
  // then it is what opens when the bar is full.
  std::unique_ptr<ty::Scene> target_;
  bool planned_ = false;
  ty::Sequence WatchOpening(std::string target);
  bool finished_ = false;
};
