/*
 * Brings work to the engine's main thread from a locked queue and from real-time timers, and looks
 * after worker threads. Each Update calls Pump, which joins the workers, runs the queue and then
 * runs the timers that are due. The queue is global to the process while timers, workers and
 * services belong to the component, so the queue is emptied both when a runtime wakes and when it
 * is destroyed.
 */
#include "platform/ads/AdsRuntime.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace ty::ads {

namespace {
std::mutex gQueueMutex;
std::vector<std::function<void()>> gQueue;
Ref<AdsRuntime> gRuntime;
}  // namespace

void MainThreadDispatcher::Post(std::function<void()> work) {
  if (!work) return;
  std::lock_guard lock(gQueueMutex);
  gQueue.push_back(std::move(work));
}

size_t MainThreadDispatcher::Pending() {
  std::lock_guard lock(gQueueMutex);
  return gQueue.size();
}

void MainThreadDispatcher::Clear() {
  std::vector<std::function<void()>> dropped;
  {
    std::lock_guard lock(gQueueMutex);
    dropped.swap(gQueue);
  }
  // Freed outside the lock: a dropped task may hold the last reference to
  // something whose destructor posts.
}

void MainThreadDispatcher::RunPending() {
  std::vector<std::function<void()>> work;
  {
    std::lock_guard lock(gQueueMutex);
    // Swapped out so the tasks run without the lock: a task may call Post without deadlock, and
    // what it posts waits for the next call.
    work.swap(gQueue);
  }
  for (auto& w : work) w();
}

AdsRuntime& AdsRuntime::Get() {
  if (AdsRuntime* r = Current()) return *r;
  GameObject* g = GameObject::Create("AdsRuntime");
  GameObject::DontDestroyOnLoad(g);
  auto* r = g->AddComponent<AdsRuntime>();
  gRuntime = Ref<AdsRuntime>(r);
  return *r;
}

AdsRuntime* AdsRuntime::Current() {
  AdsRuntime* r = gRuntime.get();
  return r && r->gameObject() && !r->gameObject()->IsPendingDestroy() ? r : nullptr;
}

void AdsRuntime::Awake() {
  // Work posted for an engine that has gone must not run in this one.
  MainThreadDispatcher::Clear();
  random_.seed(static_cast<uint32_t>(Engine::Get().settings().GetInt("ads.seed", 1)));
}

void AdsRuntime::After(double seconds, std::function<void()> fn) {
  // Negative delays count as 0. The running number lets Pump keep call order among timers due at
  // the same time.
  timers_.push_back(
      {Time::realtimeSinceStartup + std::max(0.0, seconds), nextOrder_++, std::move(fn)});
}

void AdsRuntime::RunOnWorker(std::function<void()> fn) {
  std::lock_guard lock(workersMutex_);
  workers_.emplace_back(std::move(fn));
}

void AdsRuntime::JoinWorkers() {
  std::vector<std::thread> done;
  {
    std::lock_guard lock(workersMutex_);
    done.swap(workers_);
  }
  for (auto& t : done)
    if (t.joinable()) t.join();
}

void AdsRuntime::Pump() {
  JoinWorkers();
  MainThreadDispatcher::RunPending();
  if (timers_.empty()) return;
  const double now = Time::realtimeSinceStartup + 1e-9;
  std::vector<Timer> due;
  // Due timers are moved out before any of them runs, because fn may call After, and growing
  // timers_ would invalidate this loop's iterator.
  for (auto it = timers_.begin(); it != timers_.end();) {
    if (it->due <= now) {
      due.push_back(std::move(*it));
      it = timers_.erase(it);
    } else {
      ++it;
    }
  }
  std::sort(due.begin(), due.end(), [](const Timer& a, const Timer& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  for (auto& t : due) t.fn();
}

void AdsRuntime::Update() {
  Pump();
}

void AdsRuntime::OnDestroy() {
  // Joined before the queue is cleared, so what the workers posted is dropped too.
  JoinWorkers();
  MainThreadDispatcher::Clear();
  timers_.clear();
  services_.clear();
}

TY_REGISTER(AdsRuntime) {}

}  // namespace ty::ads
