// A loader level's real scene, frame by frame: the engine's whole frame
// (input, physics, every component, the UI) with the loader driving and its
// boom going up and down on the joystick, against stepping that same scene's
// Box2D world alone. Prints p50 and p99 of each. The scene is the first
// argument (default World1Level2), so the heavier loader level can be chosen.
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchWorld.h"
#include "engine/ui/Input.h"
#include "engine/ui/UISystem.h"
#include "machines/WheelDrive.h"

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

// Gas on the loader's drive, whatever its class is called.
bool Drive() {
  ty::GameObject* loader = ty::GameObject::Find("Loader");
  auto* drive = loader ? loader->GetComponent<WheelDrive>() : nullptr;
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

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(p * (v.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
  const std::string scene = argc > 1 ? argv[1] : "World1Level2";
  auto engine = OpenLevel(scene);
  if (!engine || !Drive()) {
    std::fprintf(stderr, "%s: no loader to drive\n", scene.c_str());
    return 1;
  }
  const float dt = static_cast<float>(bench::BenchConfig().frameTime);
  const int fps = static_cast<int>(1 / dt + 0.5f);
  // Windows of whole frames and of bare steps of the same world take turns,
  // so both see the level at the same stage; the bare steps keep the motors
  // the frames left set, so the loader drives on through them too.
  // About 36 s of game time: the loader is still on its way to the bank.
  constexpr int kWarmup = 100, kWindow = 50, kWindows = 16;
  int frame = 0;
  for (; frame < kWarmup; ++frame) {
    WorkBoom(*engine, frame, fps);
    engine->Frame();
  }
  b2World& world = engine->physics().world();
  world.SetAllowSleeping(false);  // resting rocks cost the same on both sides
  std::vector<double> frameUs, stepUs;
  for (int w = 0; w < kWindows; ++w) {
    for (int i = 0; i < kWindow; ++i, ++frame) {
      WorkBoom(*engine, frame, fps);
      const auto t0 = Clock::now();
      engine->Frame();
      frameUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    for (int i = 0; i < kWindow; ++i) {
      const auto t0 = Clock::now();
      world.Step(dt, 8, 3);
      stepUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
  }
  const ty::GameObject* loader = ty::GameObject::Find("Loader");
  std::printf("%s: %d frames and %d bare steps of %.0f ms, loader at x = %.1f\n", scene.c_str(),
              kWindow * kWindows, kWindow * kWindows, dt * 1000,
              loader ? loader->transform().position().x : 0.0f);
  std::printf("engine frame:    p50 %7.1f us  p99 %7.1f us\n", Percentile(frameUs, 0.5),
              Percentile(frameUs, 0.99));
  std::printf("bare Box2D step: p50 %7.1f us  p99 %7.1f us\n", Percentile(stepUs, 0.5),
              Percentile(stepUs, 0.99));
  std::printf("engine frame / bare step at p50 = %.2f\n",
              Percentile(frameUs, 0.5) / Percentile(stepUs, 0.5));
  return 0;
}
