#pragma once
// Where the ad, video-ad and consent stand-ins live while an engine runs: a
// persistent object "AdsRuntime" whose component runs work posted to the main
// thread, timed deliveries (load latency) and joins worker threads. All of
// their state belongs to it, so a new engine starts from a clean slate.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <typeindex>
#include <vector>

#include "engine/core/Object.h"

namespace ty::ads {

// Hands work to the engine's main thread; it runs in the next frame (frame
// step 3, from the runtime's Update). Safe to call from any thread once the
// runtime exists (every ad, video-ad and consent call creates it).
class MainThreadDispatcher {
 public:
  static void Post(std::function<void()> work);
  static size_t Pending();
  // Drops work that has not run (the runtime going away).
  static void Clear();
  // Runs what has been posted so far, on the calling (main) thread.
  static void RunPending();
};

class AdsRuntime : public Component {
  TY_COMPONENT(AdsRuntime, Component)
 public:
  // The runtime of the running engine, created on first use (main thread only).
  static AdsRuntime& Get();
  // Null when no runtime exists.
  static AdsRuntime* Current();

  // Runs fn on the main thread once this much real time has passed.
  void After(double seconds, std::function<void()> fn);
  // Runs fn on a worker thread. Workers are joined before the next frame's
  // posted work runs, and at shutdown.
  void RunOnWorker(std::function<void()> fn);
  // Joins workers, then runs posted work and due timers.
  void Pump();
  size_t pendingTimers() const { return timers_.size(); }

  // The stand-ins' own random source (fill decisions), seeded by ads.seed.
  std::mt19937& random() { return random_; }

  // One instance of T per runtime (the stand-ins' per-engine state).
  template <class T>
  T& Service() {
    auto& slot = services_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
  }

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  struct Timer {
    double due;
    uint64_t order;
    std::function<void()> fn;
  };
  void JoinWorkers();
  std::vector<Timer> timers_;
  uint64_t nextOrder_ = 0;
  std::vector<std::thread> workers_;
  std::mutex workersMutex_;
  std::mt19937 random_;
  std::map<std::type_index, std::shared_ptr<void>> services_;
};

// Hands the last reference to an object over to the main thread, so that it
// is never freed on a worker thread.
template <class T>
void ReleaseOnMainThread(std::shared_ptr<T> p) {
  if (p) MainThreadDispatcher::Post([keep = std::move(p)] {});
}

}  // namespace ty::ads
