#include "engine/core/Engine.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <thread>

#include "engine/audio/Audio.h"
#include "engine/core/DataRoot.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/StateReset.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/EventQueue.h"
#include "engine/ui/Input.h"
#include "engine/ui/TextRendering.h"
#include "engine/ui/UISystem.h"

namespace ty {

namespace {
Engine* gCurrent = nullptr;
// Taken while the program loads, before main: the start of "start-up time".
const std::chrono::steady_clock::time_point gProcessStart = std::chrono::steady_clock::now();
bool gFirstFramePresented = false;
// A slow frame adds at most this much simulated time, so that a stall never
// turns into a burst of catch-up physics steps.
constexpr double kMaxFrameTime = 0.1;
}  // namespace

Engine* Engine::Current() { return gCurrent; }

Engine& Engine::Get() {
  if (!gCurrent) {
    Log::Error("no engine is running");
    std::abort();
  }
  return *gCurrent;
}

Engine::Engine(EngineConfig config) : config_(std::move(config)) {
#if defined(__GLIBC__)
  // Pictures, frames and sound buffers are big and short-lived: kept in
  // mapped blocks of their own they go back to the system when freed,
  // instead of glibc raising its threshold and holding their pages.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
  gCurrent = this;
  StateReset::RunAll();
  Time::Reset();
  Random::InitState(config_.randomSeed);
  active_ = std::make_unique<Scene>("");
  persistent_ = std::make_unique<Scene>("DontDestroyOnLoad");
  physics_ = std::make_unique<PhysicsWorld>();
  screen_ = std::make_unique<Screen>();
  screen_->Resize(config_.width, config_.height);
  renderer_ = std::make_unique<Renderer>();
  input_ = std::make_unique<Input>();
  events_ = std::make_unique<EventQueue>(config_.headless);
  ui_ = std::make_unique<UISystem>();
  audio_ = std::make_unique<Audio>();
  tweens_ = std::make_unique<TweenManager>();

  const std::string& src = DataRoot();
  assetsDir_ = config_.assetsDir.empty() ? src + "/assets" : config_.assetsDir;
  scenesDir_ = config_.scenesDir.empty() ? src + "/scenes" : config_.scenesDir;
  prefabsDir_ = config_.prefabsDir.empty() ? src + "/prefabs" : config_.prefabsDir;
  dataDir_ = config_.dataDir;
  if (dataDir_.empty()) {
    if (char* p = SDL_GetPrefPath("Truckyard", "Truckyard")) {
      dataDir_ = p;
      SDL_free(p);
      while (!dataDir_.empty() && dataDir_.back() == '/') dataDir_.pop_back();
    } else {
      dataDir_ = ".";
    }
  }
  std::error_code ec;
  std::filesystem::create_directories(dataDir_, ec);
  Log::SetFile(dataDir_ + "/truckyard.log");
  Log::Debug("data from " + src);
}

Engine::~Engine() {
  // Scenes go before the subsystems that their components use.
  kept_.reset();
  active_->Unload();
  persistent_->Unload();
  destroys_.clear();
  active_.reset();
  persistent_.reset();
  tweens_.reset();
  ui_.reset();
  input_.reset();
  audio_.reset();
  renderer_.reset();
  physics_.reset();
  if (window_) SDL_DestroyWindow(window_);
  if (gCurrent == this) gCurrent = nullptr;
  Log::SetFile("");
}

bool Engine::Init(std::string& error) {
  Uint32 flags = SDL_INIT_TIMER | SDL_INIT_EVENTS;
  if (!config_.headless) flags |= SDL_INIT_VIDEO;
  // Sound starts with its device (Audio::Init): connecting to a sound server
  // is no work for the first frame.
  if (SDL_Init(flags) != 0) {
    error = std::string("SDL could not start: ") + SDL_GetError();
    return false;
  }
  if (!config_.headless) {
    window_ = SDL_CreateWindow("Truckyard", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               config_.width, config_.height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
      error = std::string("cannot open a window: ") + SDL_GetError();
      return false;
    }
    SDL_DisableScreenSaver();
  }
  if (!renderer_->Init(window_, config_.width, config_.height, error)) return false;
  if (config_.openAudioDevice) {
    // Sources asked to play before the device is open start once it is.
    audio_->AwaitDevice();
    AfterFirstFrame([this] {
      std::string audioError;
      if (!audio_->Init(true, audioError) && !audioError.empty())
        Log::Warning("sound is off: " + audioError);
    });
  }
  lastCounter_ = SDL_GetPerformanceCounter();
  return true;
}

void Engine::AfterFirstFrame(std::function<void()> work) {
  if (config_.headless || framePresented_)
    work();
  else
    afterFirstFrame_.push_back(std::move(work));
}

std::string Engine::AssetPath(const std::string& relative) const { return assetsDir_ + "/" + relative; }

void Engine::ApplyFieldOverrides(Component& c) const {
  for (auto& [key, value] : config_.fieldOverrides) {
    auto dot = key.find('.');
    if (dot == std::string::npos) continue;
    const std::string type = key.substr(0, dot), field = key.substr(dot + 1);
    bool matches = false;
    for (const TypeInfo* t = &c.Type(); t; t = t->base)
      if (t->name == type) matches = true;
    if (!matches) continue;
    const FieldInfo* f = c.Type().FindField(field);
    if (!f) {
      Log::Error("--set " + key + ": " + type + " has no field " + field);
      continue;
    }
    // The value is JSON when it parses as JSON, else a plain string.
    json j = json::parse(value, nullptr, false);
    if (j.is_discarded()) j = value;
    ResolveContext ctx;
    Scene* scene = c.gameObject() ? c.gameObject()->scene() : nullptr;
    ctx.find = [scene](const std::string& n) -> GameObject* {
      if (!scene) return nullptr;
      GameObject* g = scene->FindByPath(n);
      return g ? g : scene->FindByName(n, false);
    };
    try {
      f->read(c, j, ctx);
    } catch (const std::exception& e) {
      Log::Error("--set " + key + ": " + e.what());
    }
  }
}

bool Engine::LoadInto(const std::string& name, Scene& scene, std::string& error) {
  if (const SceneRegistry::Builder* b = sceneRegistry_.Find(name)) {
    (*b)(scene);
    scene.ForEach([this](GameObject& g) {
      for (auto& c : g.components()) ApplyFieldOverrides(*c);
    });
    return true;
  }
  return LoadSceneFile(*this, name, scene, error);
}

std::unique_ptr<Scene> Engine::LoadDetached(const std::string& name, std::string* errorOut) {
  auto scene = std::make_unique<Scene>(name);
  std::string error;
  if (LoadInto(name, *scene, error)) return scene;
  if (errorOut) *errorOut = error;
  return nullptr;
}

bool Engine::OpenScene(const std::string& name, std::string* errorOut) {
  std::unique_ptr<Scene> next = std::move(kept_);
  if (next && next->name() != name) next.reset();
  std::string error;
  if (!next && !LoadInto(name, *(next = std::make_unique<Scene>(name)), error)) {
    Log::Error("cannot open scene " + name + ": " + error);
    if (errorOut) *errorOut = error;
    return false;
  }
  tweens_->Advance(0, 0);  // lets tweens of the old scene notice their targets going
  active_->Unload();
  ++lifecycle_;
  active_ = std::move(next);
  activeActivated_ = false;
  destroys_.erase(std::remove_if(destroys_.begin(), destroys_.end(),
                                 [](const PendingDestroy& d) { return !d.obj && !d.comp; }),
                  destroys_.end());
  activeActivated_ = true;
  active_->Activate();
  TextureCache::Get().NoteSceneChange(name);
  ui_->texts().SceneOpened();
  return true;
}

void Engine::ScheduleDestroy(Ref<GameObject> obj, Ref<Component> comp, float delaySeconds) {
  // Rounded to microseconds: 0.1f is a hair above 0.1 and would land a frame late.
  double delay = std::round(std::max(0.0, static_cast<double>(delaySeconds)) * 1e6) / 1e6;
  destroys_.push_back({std::move(obj), std::move(comp), Time::time + delay});
}

void Engine::AddPauseListener(void* owner, std::function<void(bool)> fn) {
  pauseListeners_.emplace_back(owner, std::move(fn));
}

void Engine::RemovePauseListener(void* owner) {
  std::erase_if(pauseListeners_, [owner](auto& p) { return p.first == owner; });
}

void Engine::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  auto listeners = pauseListeners_;
  for (auto& [owner, fn] : listeners) fn(paused);
}

void Engine::HandleWindowEvent(const SDL_Event& e) {
  if (e.type == SDL_QUIT) {
    quitRequested_ = true;
    return;
  }
  if (e.type != SDL_WINDOWEVENT) return;
  switch (e.window.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_MINIMIZED:
      focused_ = false;
      SetPaused(true);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_RESTORED:
      focused_ = true;
      SetPaused(false);
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
      if (renderer_->Resize()) ui_->texts().Clear();
      screen_->Resize(renderer_->width(), renderer_->height());
      break;
    }
    default: break;
  }
}

void Engine::PollEvents() {
  input_->BeginFrame();
  if (beforeFrame) beforeFrame();
  SDL_Event e;
  events_->BeginFrame();
  while (events_->Next(e)) {
    HandleWindowEvent(e);
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && window_) {
      bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
      SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    input_->HandleEvent(e);
  }
  ui_->DispatchPointers(*input_);
}

namespace {
void CollectActive(const GameObject& g, std::vector<Component*>& out) {
  if (!g.activeSelf() || g.IsPendingDestroy()) return;
  for (auto& c : g.components()) out.push_back(c.get());
  for (auto& ch : g.children()) CollectActive(*ch, out);
}
}  // namespace

void Engine::CollectComponents(std::vector<Component*>& out) {
  out.clear();
  for (auto& r : active_->roots()) CollectActive(*r, out);
  for (auto& r : persistent_->roots()) CollectActive(*r, out);
}

void Engine::RebuildCallLists() {
  if (listsVersion_ != gStructureVersion) {
    std::vector<Component*> all;
    all.swap(scratch_);
    CollectComponents(all);
    fixedList_.clear();
    updateList_.clear();
    lateList_.clear();
    for (Component* c : all) {
      if (c->Listens(Component::kFixedUpdate)) fixedList_.push_back(c);
      if (c->Listens(Component::kUpdate)) updateList_.push_back(c);
      if (c->Listens(Component::kLateUpdate)) lateList_.push_back(c);
    }
    all.swap(scratch_);
    listsVersion_ = gStructureVersion;
  }
  auto ready = [](const std::vector<Component*>& list, std::vector<Ready>& out) {
    out.clear();
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i]->enabledAndAwake() && list[i]->started)
        out.push_back({list[i], static_cast<uint32_t>(i)});
  };
  ready(fixedList_, fixedReady_);
  ready(updateList_, updateReady_);
  ready(lateList_, lateReady_);
  readyVersion_ = listsVersion_;
  readyLifecycle_ = lifecycle_;
}

template <class Fn>
void Engine::ForEachLiveComponent(Phase phase, const Fn& fn) {
  // Callbacks create, destroy and move objects: while the structure is as
  // collected a component needs only its own switch checked; after a change
  // each one gets the full check. Only started components get the call.
  const Component::Callback call = phase == Phase::Fixed    ? Component::kFixedUpdate
                                   : phase == Phase::Update ? Component::kUpdate
                                                            : Component::kLateUpdate;
  if (walkingLists_) {
    // A walk begun from inside a callback leaves the lists to the walk that
    // holds them and collects its own.
    std::vector<Component*> list;
    CollectComponents(list);
    const uint64_t version = gStructureVersion;
    for (Component* c : list)
      if (c->Listens(call) && (gStructureVersion == version ? c->enabledAndAwake() : c->IsLive()) &&
          c->started)
        fn(*c);
    return;
  }
  RefreshCallLists();
  const std::vector<Component*>& list =
      phase == Phase::Fixed ? fixedList_ : phase == Phase::Update ? updateList_ : lateList_;
  const std::vector<Ready>& ready = phase == Phase::Fixed    ? fixedReady_
                                    : phase == Phase::Update ? updateReady_
                                                             : lateReady_;
  // Read in place: only RefreshCallLists changes the lists, and not while this walk holds them.
  walkingLists_ = true;
  const uint64_t version = gStructureVersion, lifecycle = lifecycle_;
  // While nothing changed, the components between two ready ones would all
  // be passed over: the ready ones alone get the call.
  for (const Ready& r : ready) {
    fn(*r.component);
    if (gStructureVersion == version && lifecycle_ == lifecycle) continue;
    for (size_t i = r.at + 1; i < list.size(); ++i) {
      Component* c = list[i];
      if ((gStructureVersion == version ? c->enabledAndAwake() : c->IsLive()) && c->started) fn(*c);
    }
    break;
  }
  walkingLists_ = false;
}

void Engine::StartWaiting() {
  // A Start that switches on a component already looked at in this pass
  // changes the version, so the next call looks again.
  const uint64_t versionAtStart = gStructureVersion;
  // Components that a Start switches on (a panel shown on a menu's first
  // frame) start in the same frame, before any Update, so their first drawn
  // frame is already set up. The rounds are bounded against Starts that
  // keep creating objects.
  std::vector<Ref<Component>> waiting;
  for (int round = 0; round < 8 && !unstarted_.empty(); ++round) {
    std::vector<Ref<Component>> due;
    due.swap(unstarted_);
    for (auto& r : due) {
      Component* c = r.get();
      if (!c || c->started) continue;
      if (c->IsLive()) {
        c->started = true;
        ++lifecycle_;
        c->Start();
      } else if (!c->gameObject()->IsPendingDestroy()) {
        waiting.push_back(r);  // disabled or inactive: starts once it is live
      }
    }
  }
  // Left over from the last round: these were woken by a Start and wait for the next look.
  const bool allChecked = unstarted_.empty();
  waiting.insert(waiting.end(), unstarted_.begin(), unstarted_.end());
  unstarted_.swap(waiting);
  startsChecked_ = allChecked;
  startsVersion_ = versionAtStart;
}

void Engine::AdvanceTimedWork() {
  // Sequences and delayed calls run for components on active objects, even
  // when the component itself is disabled.
  // Those added while this runs wait for the next frame. Read by index, not
  // by a copy of the list: the list may grow (and move) under the calls.
  const size_t n = timed_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = timed_[i].get();
    if (!c || !c->awoken || !c->TimedWorkDue()) continue;
    GameObject* g = c->gameObject();
    if (!g->activeInHierarchy() || g->IsPendingDestroy() || g->IsRemoved(c)) continue;
    c->AdvanceSequences();
    c->RunDueInvokes();
  }
  std::erase_if(timed_, [](const Ref<Component>& r) {
    Component* c = r.get();
    if (c && c->HasTimedWork()) return false;
    if (c) c->inTimedList = false;
    return true;
  });
}

void Engine::FixedSteps(float dt) {
  accumulator_ += std::min<double>(dt, kMaxFrameTime);
  while (accumulator_ + 1e-9 >= Time::fixedDeltaTime) {
    accumulator_ -= Time::fixedDeltaTime;
    Time::inFixedStep = true;
    float frameDelta = Time::deltaTime;
    Time::deltaTime = Time::fixedDeltaTime;
    RunStarts();  // components woken by the previous step
    ForEachLiveComponent(Phase::Fixed, [](Component& c) { c.FixedUpdate(); });
    physics_->Step(Time::fixedDeltaTime);
    Time::deltaTime = frameDelta;
    Time::inFixedStep = false;
  }
}

void Engine::ProcessDestroys() {
  if (!destroys_.empty()) {
    std::vector<PendingDestroy> due;
    std::vector<PendingDestroy> later;
    for (auto& d : destroys_) (Time::time + 1e-9 >= d.due ? due : later).push_back(std::move(d));
    destroys_ = std::move(later);
    for (auto& d : due) {
      if (Component* c = d.comp.get()) {
        if (GameObject* g = c->gameObject()) g->RemoveComponent(c);
      }
      GameObject* g = d.obj.get();
      if (!g || g->IsPendingDestroy()) continue;
      std::shared_ptr<GameObject> keep = g->shared_from_this();
      g->Deactivate();
      g->ForEachInTree([this](GameObject& o) {
        for (auto& c : o.components())
          if (c->awoken) {
            c->awoken = false;
            ++lifecycle_;
            c->CancelInvoke();
            c->OnDestroy();
          }
      });
      g->MarkPendingDestroy();
      if (g->parent()) g->parent()->DetachChild(g);
      else if (g->scene()) g->scene()->DetachRoot(g);
    }
  }
  if (removalsPending_) {
    removalsPending_ = false;
    auto flush = [](GameObject& g) { g.FlushRemovedComponents(); };
    active_->ForEach(flush);
    persistent_->ForEach(flush);
  }
}

bool Engine::ApplySceneChange() {
  if (pendingScene_.empty()) return false;
  std::string name;
  name.swap(pendingScene_);
  OpenScene(name);
  return true;
}

void Engine::Render() {
  renderer_->BeginFrame();
  renderer_->DrawWorld(*this);
  ui_->Render(*renderer_);
  ui_->RenderOverlays(*renderer_);
  renderer_->Present();
  ++presentedFrames_;
  if (!gFirstFramePresented) {
    gFirstFramePresented = true;
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - gProcessStart).count();
    char line[96];
    std::snprintf(line, sizeof line, "first frame presented %.1f ms after start", ms);
    Log::Debug(line);
  }
  if (!framePresented_) {
    framePresented_ = true;
    std::vector<std::function<void()>> due;
    due.swap(afterFirstFrame_);
    for (auto& work : due) work();
  }
}

void Engine::Frame() {
  double dt = config_.frameTime;
  if (!config_.headless) {
    uint64_t now = SDL_GetPerformanceCounter();
    dt = static_cast<double>(now - lastCounter_) / static_cast<double>(SDL_GetPerformanceFrequency());
    lastCounter_ = now;
    dt = std::clamp(dt, 0.0, kMaxFrameTime);
  } else if (config_.realtime) {
    uint64_t now = SDL_GetPerformanceCounter();
    double spent = static_cast<double>(now - lastCounter_) / static_cast<double>(SDL_GetPerformanceFrequency());
    if (spent < dt) std::this_thread::sleep_for(std::chrono::duration<double>(dt - spent));
    lastCounter_ = SDL_GetPerformanceCounter();
  }
  Time::deltaTime = static_cast<float>(dt);
  Time::unscaledDeltaTime = static_cast<float>(dt);
  Time::time += dt;
  Time::realtimeSinceStartup += dt;
  ++Time::frameCount;

  PollEvents();                        // 1
  RunStarts();                         // 2
  FixedSteps(static_cast<float>(dt));  // 3
  RunStarts();                         // 4
  ForEachLiveComponent(Phase::Update, [](Component& c) { c.Update(); });
  AdvanceTimedWork();  // 5
  tweens_->Advance(static_cast<float>(dt), static_cast<float>(dt));
  audio_->Update(static_cast<float>(dt));
  ForEachLiveComponent(Phase::Late, [](Component& c) { c.LateUpdate(); });  // 6
  ProcessDestroys();  // 7
  // A scene opened in this frame has run Awake but not yet Start, so what
  // Start hides or places (the pause popup, the sky's size) would flash for
  // one frame: a window keeps the last picture up until the next frame
  // draws the scene after its Start.
  const bool opened = ApplySceneChange();
  if ((!config_.headless && !opened) || renderRequested_) {  // 8
    Render();
    renderRequested_ = false;
  }
  if (afterFrame) afterFrame();
}

bool Engine::RunUntil(const std::function<bool()>& done, double maxSeconds) {
  double end = Time::time + maxSeconds;
  while (!done()) {
    if (Time::time >= end || quitRequested_) return false;
    Frame();
  }
  return true;
}

}  // namespace ty
