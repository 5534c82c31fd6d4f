#pragma once
// The engine: owns the open scene, the persistent objects and the subsystems,
// and runs the frame in a fixed order:
//   1. OS events -> input; UI pointer events (button clicks run here)
//   2. Start for components that are awake and enabled and have not started
//   3. fixed 0.02 s steps: FixedUpdate, physics step, contact callbacks
//      (components woken during the steps start before the next step)
//   4. Start for components woken during the steps, then Update
//   5. sequences, delayed calls, tweens
//   6. LateUpdate
//   7. pending destroys; a requested scene change takes effect
//   8. render: world, UI canvases, overlays
// No component gets FixedUpdate, Update or LateUpdate before its Start.
// Making an engine first puts every layer's class-level state back to its
// start values (StateReset).
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Settings.h"

struct SDL_Window;
union SDL_Event;

namespace ty {

class PhysicsWorld;
class Renderer;
class Input;
class EventQueue;
class UISystem;
class Audio;
class TweenManager;
class Screen;

struct EngineConfig {
  bool headless = true;
  bool realtime = false;       // headless only: pace frames to the wall clock
  double frameTime = 1.0 / 60;  // headless frame length
  int width = 1280, height = 720;
  std::string dataDir;          // empty: SDL's per-user preference folder
  std::string assetsDir;        // empty: DataRoot()/assets
  std::string scenesDir;        // empty: DataRoot()/scenes
  std::string prefabsDir;       // empty: DataRoot()/prefabs
  bool openAudioDevice = false;
  uint32_t randomSeed = 12345;
  // "Type.field=value" overrides applied to components as scenes load.
  std::vector<std::pair<std::string, std::string>> fieldOverrides;
};

class Engine {
 public:
  explicit Engine(EngineConfig config);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine* Current();  // null when no engine exists
  static Engine& Get();

  // Creates the window (unless headless), renderer, audio and physics. In a
  // window the sound device opens once the first frame is presented.
  bool Init(std::string& error);
  // Start-up work that the first frame does not need (opening the sound
  // device, loading the network library): in a window it runs right after
  // the first frame is presented, in order; headless, or once that frame is
  // out, it runs at once.
  void AfterFirstFrame(std::function<void()> work);

  // Opens a scene at once (start-up, tests). False with a message when the
  // scene cannot be opened; the open scene then stays.
  bool OpenScene(const std::string& name, std::string* error = nullptr);
  // Builds a scene as it is loaded, without opening it: nothing of it runs
  // and the game does not see it. Null with a message when it cannot be built.
  std::unique_ptr<Scene> LoadDetached(const std::string& name, std::string* error = nullptr);
  // A scene loaded detached and left as loaded, handed back to be opened as
  // it is: the next OpenScene of its name takes it instead of reading its
  // file again; opening any other scene drops it.
  void KeepForOpening(std::unique_ptr<Scene> scene) { kept_ = std::move(scene); }
  // Opens a scene at the end of the frame (SceneManager.LoadScene).
  void RequestScene(const std::string& name) { pendingScene_ = name; }
  const std::string& pendingScene() const { return pendingScene_; }

  void Frame();
  void RunFrames(int n) {
    for (int i = 0; i < n && !quitRequested_; ++i) Frame();
  }
  // Runs frames until the predicate holds or the game time limit passes; true if it held.
  bool RunUntil(const std::function<bool()>& done, double maxSeconds);

  void RequestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // Scenes built in code that OpenScene and scene changes find by name.
  SceneRegistry& sceneRegistry() { return sceneRegistry_; }
  Scene& activeScene() { return *active_; }
  Scene& persistentScene() { return *persistent_; }
  bool IsSceneActivated(const Scene* s) const { return s == persistent_.get() || (s == active_.get() && activeActivated_); }

  void ScheduleDestroy(Ref<GameObject> obj, Ref<Component> comp, float delaySeconds);
  // A component has run Awake: it gets Start before its first Update.
  void NoteAwoken(Component* c) {
    unstarted_.emplace_back(c);
    startsChecked_ = false;
    ++lifecycle_;
  }
  // A component has sequences or delayed calls for the frame step to advance.
  void NoteTimedWork(Component* c) { timed_.emplace_back(c); }
  // A component was removed from its object; it is freed at the end of the frame.
  void NoteComponentRemoved() { removalsPending_ = true; }

  const EngineConfig& config() const { return config_; }
  // Frames drawn and presented so far.
  uint64_t presentedFrames() const { return presentedFrames_; }
  Settings& settings() { return settings_; }
  const std::string& dataDir() const { return dataDir_; }
  std::string AssetPath(const std::string& relative) const;  // under assets/
  const std::string& scenesDir() const { return scenesDir_; }
  const std::string& prefabsDir() const { return prefabsDir_; }

  PhysicsWorld& physics() { return *physics_; }
  Renderer& renderer() { return *renderer_; }
  Input& input() { return *input_; }
  UISystem& ui() { return *ui_; }
  Audio& audio() { return *audio_; }
  TweenManager& tweens() { return *tweens_; }
  Screen& screen() { return *screen_; }
  SDL_Window* window() const { return window_; }

  // Runs before each frame's events are read (the script runner injects input here).
  std::function<void()> beforeFrame;
  // Called after each frame has rendered.
  std::function<void()> afterFrame;
  // Applies the --set field overrides to one freshly loaded component.
  void ApplyFieldOverrides(Component& c) const;
  // Requests that the next frame be drawn even when headless (screenshots).
  void RequestRender() { renderRequested_ = true; }
  bool focused() const { return focused_; }
  // Application pause/resume listeners (window focus lost or minimised).
  void AddPauseListener(void* owner, std::function<void(bool paused)> fn);
  void RemovePauseListener(void* owner);
  void SetPaused(bool paused);

 private:
  void PollEvents();
  void HandleWindowEvent(const SDL_Event& e);
  void FixedSteps(float dt);
  // Calls fn on every live component whose type overrides the phase's call.
  enum class Phase { Fixed, Update, Late };
  template <class Fn>
  void ForEachLiveComponent(Phase phase, const Fn& fn);
  void RefreshCallLists() {
    if (listsVersion_ != gStructureVersion || readyVersion_ != listsVersion_ ||
        readyLifecycle_ != lifecycle_)
      RebuildCallLists();
  }
  void RebuildCallLists();
  void CollectComponents(std::vector<Component*>& out);
  // Starts components woken or switched on since the last look; most calls
  // find nothing to do.
  void RunStarts() {
    if (!unstarted_.empty() && !(startsChecked_ && startsVersion_ == gStructureVersion))
      StartWaiting();
  }
  void StartWaiting();
  void AdvanceTimedWork();
  void ProcessDestroys();
  // True when a requested scene change was carried out (the new scene is
  // open, or the old one stays after an error).
  bool ApplySceneChange();
  bool LoadInto(const std::string& name, Scene& scene, std::string& error);
  void Render();

  EngineConfig config_;
  Settings settings_;
  std::string dataDir_, assetsDir_, scenesDir_, prefabsDir_;
  std::unique_ptr<Scene> active_, persistent_;
  std::unique_ptr<Scene> kept_;  // see KeepForOpening
  bool activeActivated_ = false;
  SceneRegistry sceneRegistry_;
  std::string pendingScene_;
  bool quitRequested_ = false;
  bool renderRequested_ = false;
  bool removalsPending_ = false;
  bool focused_ = true, paused_ = false;
  double accumulator_ = 0;
  uint64_t lastCounter_ = 0;
  SDL_Window* window_ = nullptr;
  std::vector<Component*> scratch_;
  // Per-phase call lists: the components of active objects whose types
  // override that phase's call, as of listsVersion_.
  std::vector<Component*> fixedList_, updateList_, lateList_;
  uint64_t listsVersion_ = ~0ull;
  // Of each call list, the components that get the call as things stand
  // (awake, enabled, started), with their place in the whole list: a frame
  // walks these until a call changes the structure or the lifecycle, and
  // the whole list from there on.
  struct Ready {
    Component* component;
    uint32_t at;
  };
  std::vector<Ready> fixedReady_, updateReady_, lateReady_;
  // Moves when a component wakes, starts or is destroyed.
  uint64_t lifecycle_ = 0;
  uint64_t readyVersion_ = ~0ull, readyLifecycle_ = ~0ull;
  bool walkingLists_ = false;  // a ForEachLiveComponent is reading them
  std::vector<Ref<Component>> unstarted_, timed_;
  // The components waiting in unstarted_ were all checked as of
  // startsVersion_ and none could start (disabled or inactive).
  bool startsChecked_ = false;
  uint64_t startsVersion_ = 0;

  struct PendingDestroy {
    Ref<GameObject> obj;
    Ref<Component> comp;
    double due;
  };
  std::vector<PendingDestroy> destroys_;
  std::vector<std::pair<void*, std::function<void(bool)>>> pauseListeners_;
  bool framePresented_ = false;
  uint64_t presentedFrames_ = 0;
  std::vector<std::function<void()>> afterFirstFrame_;

  std::unique_ptr<PhysicsWorld> physics_;
  std::unique_ptr<Screen> screen_;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<EventQueue> events_;
  std::unique_ptr<UISystem> ui_;
  std::unique_ptr<Audio> audio_;
  std::unique_ptr<TweenManager> tweens_;
};

// Scene changes as the game code writes them.
namespace SceneManager {
inline void LoadScene(const std::string& name) { Engine::Get().RequestScene(name); }
inline std::string GetActiveSceneName() { return Engine::Get().activeScene().name(); }
}  // namespace SceneManager

}  // namespace ty
