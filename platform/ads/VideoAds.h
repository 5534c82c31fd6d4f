#pragma once
// The secondary video-ad network behind an interface a real SDK can
// implement: initialise with a game id, then load and show placements, each
// call answered through a listener on the main thread. Video() is the network
// in use: the house stand-in unless InstallVideo put another in its place.
//
// The house stand-in answers after video.latency seconds, fills by
// video.fill, fails shows by video.failShow (HouseSettings.h), reports itself
// supported unless video.supported is 0, and cannot initialise without
// internet or with an empty game id. Placements whose id begins with
// "Rewarded" play as rewarded videos (a countdown; closing before it ends is
// a skip); the others as interstitial videos. A placement is ready once it
// has loaded and until it has been shown or a later load of it has failed.
#include <memory>
#include <string>

namespace ty::ads {

enum class VideoInitError { Unknown, InternalError, InvalidArgument, NoConnection };
enum class VideoLoadError {
  Unknown,
  NotInitialized,
  InternalError,
  InvalidArgument,
  NoFill,
  NoConnection
};
enum class VideoShowError {
  NotInitialized,
  NotReady,
  VideoPlayerError,
  InvalidArgument,
  NoConnection,
  AlreadyShowing,
  InternalError
};
enum class VideoCompletionState { Skipped, Completed, Unknown };

const char* VideoInitErrorName(VideoInitError e);
const char* VideoLoadErrorName(VideoLoadError e);
const char* VideoShowErrorName(VideoShowError e);
const char* VideoCompletionStateName(VideoCompletionState s);

class VideoInitListener {
 public:
  virtual ~VideoInitListener() = default;
  virtual void OnInitializationComplete() = 0;
  virtual void OnInitializationFailed(VideoInitError error, const std::string& message) = 0;
};

class VideoLoadListener {
 public:
  virtual ~VideoLoadListener() = default;
  virtual void OnVideoAdLoaded(const std::string& placementId) = 0;
  virtual void OnVideoAdFailedToLoad(const std::string& placementId, VideoLoadError error,
                                     const std::string& message) = 0;
};

class VideoShowListener {
 public:
  virtual ~VideoShowListener() = default;
  virtual void OnVideoAdShowFailure(const std::string& placementId, VideoShowError error,
                                    const std::string& message) = 0;
  virtual void OnVideoAdShowStart(const std::string& placementId) = 0;
  virtual void OnVideoAdShowClick(const std::string& placementId) = 0;
  virtual void OnVideoAdShowComplete(const std::string& placementId,
                                     VideoCompletionState state) = 0;
};

// Listeners are held weakly: one that has gone by the time of an answer
// hears nothing.
class VideoAdNetwork {
 public:
  virtual ~VideoAdNetwork() = default;
  virtual bool isInitialized() const = 0;
  virtual bool isSupported() const = 0;
  virtual bool testMode() const = 0;
  virtual void Initialize(const std::string& gameId, bool testMode,
                          std::weak_ptr<VideoInitListener> listener) = 0;
  virtual void Load(const std::string& placementId, std::weak_ptr<VideoLoadListener> listener) = 0;
  virtual void Show(const std::string& placementId, std::weak_ptr<VideoShowListener> listener) = 0;
  virtual bool IsReady(const std::string& placementId) const = 0;
};

VideoAdNetwork& Video();
void InstallVideo(std::shared_ptr<VideoAdNetwork> network);

}  // namespace ty::ads
