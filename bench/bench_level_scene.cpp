// A level's real scene, frame by frame: the engine's whole frame (input,
// physics, particle hits, every component, the UI) against stepping that
// same scene's Box2D world alone. Prints p50 and p99 of each. The scene is
// the first argument (default World1Level2): in the loader levels the loader
// drives with its boom going up and down on the joystick; in World1Level4 the
// fire truck stands at the first fire with its jet at full flow, the fire
// kept burning (no fade) so that every step has hits to report.
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchWorld.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Input.h"
#include "engine/ui/UISystem.h"
#include "machines/WheelDrive.h"
#include "world/WaterCollision.h"
#include "world/WaterJet.h"

namespace {

using Clock = std::chrono::steady_clock;

std::unique_ptr<ty::Engine> OpenLevel(const std::string& scene) {
  auto engine = std::make_unique<ty::Engine>(bench::BenchConfig());
  std::string error;
  if (!engine->Init(error) || !engine->OpenScene(scene, &error)) {
    std::fprintf(stderr, "%s: %s\n", scene.c_str(), error.c_str());
    return nullptr;
  }
  engine->RunFrames(3);
  return engine;
}

// Gas on a machine's drive, whatever its class is called.
bool Drive(const char* machine) {
  ty::GameObject* g = ty::GameObject::Find(machine);
  auto* drive = g ? g->GetComponent<WheelDrive>() : nullptr;
  return drive && drive->CallMethod("GasBtn");
}

// A finger on the joystick, pushed up for the first half of every six
// seconds of frames and down for the second.
void WorkBoom(ty::Engine& engine, int frame, int framesPerSecond) {
  ty::Rect r;
  ty::GameObject* stick = ty::GameObject::Find("Joystick");
  if (!stick || !engine.ui().ScreenRectOf(stick, r)) return;
  ty::Input& in = engine.input();
  if (frame == 0) in.InjectPointerDown(1, r.Center());
  const int phase = frame % (6 * framesPerSecond);
  if (phase == 0 || phase == 3 * framesPerSecond) {
    const float dy = phase == 0 ? 1.0f : -1.0f;
    in.InjectPointerMove(1, r.Center() + ty::Vec2{0, dy * r.h / 2});
  }
}

// The jet on, and the fires kept burning under it.
bool Spray() {
  auto* jet = ty::GameObject::Find("TruckFire");
  auto* control = jet ? jet->GetComponent<WaterJet>() : nullptr;
  if (!control) return false;
  WaterCollision::sto = 0;
  control->WaterPlay();
  return true;
}

void NoInput(ty::Engine&, int, int) {}

struct Level {
  const char* scene;
  const char* machine;
  int warmup;  // frames before measuring: the machine is where it works
  bool spray;
  void (*input)(ty::Engine&, int frame, int framesPerSecond);
};
constexpr Level kLevels[] = {
    {"World1Level2", "Loader", 100, false, WorkBoom},
    {"World2Level1", "Loader", 100, false, WorkBoom},
    // Ten seconds bring the truck up against the first fire; the measured
    // frames are the last sixteen seconds of a minute's spraying.
    {"World1Level4", "TruckFire", 2200, true, NoInput},
};

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(p * (v.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
  const std::string scene = argc > 1 ? argv[1] : "World1Level2";
  const Level* level = nullptr;
  for (const Level& l : kLevels)
    if (scene == l.scene) level = &l;
  if (!level) {
    std::fprintf(stderr, "%s: not a level this benchmark knows\n", scene.c_str());
    return 1;
  }
  auto engine = OpenLevel(scene);
  if (!engine || !Drive(level->machine) || (level->spray && !Spray())) {
    std::fprintf(stderr, "%s: no %s to drive\n", scene.c_str(), level->machine);
    return 1;
  }
  const float dt = static_cast<float>(bench::BenchConfig().frameTime);
  const int fps = static_cast<int>(1 / dt + 0.5f);
  // Windows of whole frames and of bare steps of the same world take turns,
  // so both see the level at the same stage; the bare steps keep the motors
  // the frames left set, so the loader drives on through them too.
  // About 36 s of game time: the loader is still on its way to the bank.
  constexpr int kWindow = 50, kWindows = 16;
  int frame = 0;
  for (; frame < level->warmup; ++frame) {
    level->input(*engine, frame, fps);
    engine->Frame();
  }
  b2World& world = engine->physics().world();
  world.SetAllowSleeping(false);  // resting rocks cost the same on both sides
  std::vector<double> frameUs, stepUs, drawUs;
  for (int w = 0; w < kWindows; ++w) {
    for (int i = 0; i < kWindow; ++i, ++frame) {
      level->input(*engine, frame, fps);
      const auto t0 = Clock::now();
      engine->Frame();
      frameUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
      // The same frame drawn by the software renderer at the bench's 1280x720.
      const auto d0 = Clock::now();
      engine->renderer().BeginFrame();
      engine->renderer().DrawWorld(*engine);
      engine->ui().Render(engine->renderer());
      engine->ui().RenderOverlays(engine->renderer());
      engine->renderer().Present();
      drawUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - d0).count());
    }
    for (int i = 0; i < kWindow; ++i) {
      const auto t0 = Clock::now();
      world.Step(dt, 8, 3);
      stepUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
  }
  const ty::GameObject* machine = ty::GameObject::Find(level->machine);
  std::printf("%s: %d frames and %d bare steps of %.0f ms, %s at x = %.1f\n", scene.c_str(),
              kWindow * kWindows, kWindow * kWindows, dt * 1000, level->machine,
              machine ? machine->transform().position().x : 0.0f);
  if (level->spray) {
    ty::GameObject* jet = ty::GameObject::Find("FireStopP");
    ty::GameObject* flame = ty::GameObject::Find("FireMobile1");
    std::printf("jet: %d drops in flight, the first fire %s\n",
                jet ? jet->GetComponent<ty::ParticleSystem>()->particleCount() : 0,
                flame && flame->GetComponent<ty::ParticleSystem>()->startColor.a > 0.99f
                    ? "burning at full alpha"
                    : "fading");
  }
  std::printf("software draw:   p50 %7.1f us  p99 %7.1f us (1280x720, headless)\n",
              Percentile(drawUs, 0.5), Percentile(drawUs, 0.99));
  std::printf("engine frame:    p50 %7.1f us  p99 %7.1f us\n", Percentile(frameUs, 0.5),
              Percentile(frameUs, 0.99));
  std::printf("bare Box2D step: p50 %7.1f us  p99 %7.1f us\n", Percentile(stepUs, 0.5),
              Percentile(stepUs, 0.99));
  std::printf("engine frame / bare step at p50 = %.2f\n",
              Percentile(frameUs, 0.5) / Percentile(stepUs, 0.5));
  return 0;
}
