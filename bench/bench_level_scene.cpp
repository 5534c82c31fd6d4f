// A level's real scene, frame by frame: the engine's whole frame (input,
// physics, every component, the UI) with its machine at work, against
// stepping that same scene's Box2D world alone. Prints p50 and p99 of each,
// one row a level: the loader levels with the loader driving and its boom
// going up and down on the joystick, the crane level with the crane running
// its trolley to and fro and winding its hook down and up, the tow level with
// the tow truck pulling the hooked car along the road, the stone level with
// the crusher rolling over the stones the dump truck tips out, and the fire level
// with the fire truck at the first fire, its jet at full flow and the fire
// kept burning (no fade) so that every step has hits to report, and the
// drilling level with the driller at the bridge's end hammering the rockfall
// with its bit lowered on the joystick. Each frame is
// also drawn by the software renderer at the bench's 1280x720. Levels named
// as arguments replace the default rows (one without a row of its own is
// worked like the first loader level).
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
#include "levels/LevelController.h"
#include "machines/ButtonPart.h"
#include "machines/HookGrip.h"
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
bool DriveMachine(const char* machine) {
  ty::GameObject* g = ty::GameObject::Find(machine);
  auto* drive = g ? g->GetComponent<WheelDrive>() : nullptr;
  return drive && drive->CallMethod("GasBtn");
}

bool Drive(ty::Engine&) { return DriveMachine("Loader"); }

// Gas on the fire truck, the jet on, and the fires kept burning under it.
bool Spray(ty::Engine&) {
  auto* truck = ty::GameObject::Find("TruckFire");
  auto* jet = truck ? truck->GetComponent<WaterJet>() : nullptr;
  if (!jet || !DriveMachine("TruckFire")) return false;
  WaterCollision::sto = 0;
  jet->WaterPlay();
  return true;
}

// The swap sign, to the crane.
bool TakeCrane(ty::Engine& engine) {
  ty::Rect r;
  ty::GameObject* swap = ty::GameObject::Find("SwapBtn");
  if (!swap || !engine.ui().ScreenRectOf(swap, r)) return false;
  engine.input().InjectPointerDown(3, r.Center());
  engine.Frame();
  engine.input().InjectPointerUp(3, r.Center());
  engine.Frame();
  return ty::GameObject::Find("Trolley") != nullptr;
}

// The dump truck tips its stones out on the road and the crusher drives
// over them.
bool Crush(ty::Engine&) {
  ty::GameObject* dumper = ty::GameObject::Find("DumperTruck");
  auto* box = dumper ? dumper->GetComponent<ButtonPart>() : nullptr;
  return box && box->CallMethod("DumperBoxOpen") && DriveMachine("CrusherTruck");
}

// The tow truck backs up to the broken car, hooks it and drives off with it.
bool Tow(ty::Engine& engine) {
  ty::GameObject* truck = ty::GameObject::Find("TowTruck");
  ty::GameObject* picker = ty::GameObject::Find("PickerGlapping");
  auto* drive = truck ? truck->GetComponent<WheelDrive>() : nullptr;
  auto* hook = picker ? picker->GetComponent<World2Level3HookGlapping>() : nullptr;
  if (!drive || !hook) return false;
  drive->RevBtn();
  for (int i = 0; i < 60 * 15 && !hook->Catch; ++i) engine.Frame();
  drive->BreakBtn();
  hook->HookBtn();
  drive->GasBtn();
  return hook->Hook == 1;
}

// The driller drives up to the bridge's end post with its drill running.
bool Drill(ty::Engine&) {
  ty::GameObject* level = ty::GameObject::Find("World2Level2");
  auto* controller = level ? level->GetComponent<World2Level2>() : nullptr;
  return controller && controller->CallMethod("Drilling") && DriveMachine("DrillerCrane");
}

// What a level's row does: how its machine is set going, and where a finger
// on the joystick pushes it in turn, for secondsEach seconds of frames each.
struct Workload {
  std::string scene;
  bool (*start)(ty::Engine&);
  std::vector<ty::Vec2> pushes;  // in half-sizes of the stick from its centre
  int secondsEach;
  const char* machine;  // reported with its x at the end
  int warmup = 100;     // frames before measuring: the machine is where it works
};

const std::vector<Workload>& Rows() {
  static const std::vector<Workload> rows = {
      {"World1Level2", &Drive, {{0, 1}, {0, -1}}, 3, "Loader"},
      {"World2Level1", &Drive, {{0, 1}, {0, -1}}, 3, "Loader"},
      // The trolley along the jib and back, the hook down and up between.
      {"World1Level3", &TakeCrane, {{1, 0}, {0, -1}, {-1, 0}, {0, 1}}, 3, "Trolley"},
      {"World2Level3", &Tow, {{0, 0}}, 3, "Car"},
      // The trolley over the drums and back, the hook down and up between.
      {"World2Level4", &TakeCrane, {{-1, 0}, {0, -1}, {1, 0}, {0, 1}}, 3, "Trolley"},
      {"World1Level5", &Crush, {}, 1, "CrusherTruck"},
      // Ten seconds bring the truck up against the first fire; the measured
      // frames are the last sixteen seconds of a minute's spraying.
      {"World1Level4", &Spray, {}, 1, "TruckFire", 2200},
      // Five seconds bring the driller to the post; the bit goes down and
      // forward onto the stones, then back up.
      {"World2Level2", &Drill, {{1, -1}, {1, -1}, {0, 1}}, 3, "DrillerCrane", 300},
  };
  return rows;
}

void WorkStick(ty::Engine& engine, int frame, int framesPerSecond, const Workload& row) {
  ty::Rect r;
  ty::GameObject* stick = ty::GameObject::Find("Joystick");
  if (!stick || !engine.ui().ScreenRectOf(stick, r)) return;
  ty::Input& in = engine.input();
  if (row.pushes.empty()) return;
  if (frame == 0) in.InjectPointerDown(1, r.Center());
  const int each = row.secondsEach * framesPerSecond;
  if (frame % each != 0) return;
  const ty::Vec2 push = row.pushes[static_cast<size_t>(frame / each) % row.pushes.size()];
  in.InjectPointerMove(1, r.Center() + ty::Vec2{push.x * r.w / 2, push.y * r.h / 2});
}

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(p * (v.size() - 1))];
}

// One row: windows of whole frames and of bare steps of the same world.
bool Measure(const Workload& row) {
  auto engine = OpenLevel(row.scene);
  if (!engine || !row.start(*engine)) {
    std::fprintf(stderr, "%s: no %s to work\n", row.scene.c_str(), row.machine);
    return false;
  }
  const float dt = static_cast<float>(bench::BenchConfig().frameTime);
  const int fps = static_cast<int>(1 / dt + 0.5f);
  // The windows take turns, so both see the level at the same stage; the
  // bare steps keep the motors and velocities the frames left set, so the
  // machine works on through them. About 36 s of game time: the loader is
  // still on its way to the bank.
  constexpr int kWindow = 50, kWindows = 16;
  int frame = 0;
  for (; frame < row.warmup; ++frame) {
    WorkStick(*engine, frame, fps, row);
    engine->Frame();
  }
  b2World& world = engine->physics().world();
  world.SetAllowSleeping(false);  // resting rocks cost the same on both sides
  std::vector<double> frameUs, stepUs, drawUs;
  for (int w = 0; w < kWindows; ++w) {
    for (int i = 0; i < kWindow; ++i, ++frame) {
      WorkStick(*engine, frame, fps, row);
      const auto t0 = Clock::now();
      engine->Frame();
      frameUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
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
  const ty::GameObject* machine = ty::GameObject::Find(row.machine);
  std::printf("%s: %d frames and %d bare steps of %.0f ms, %s at x = %.1f\n", row.scene.c_str(),
              kWindow * kWindows, kWindow * kWindows, dt * 1000, row.machine,
              machine ? machine->transform().position().x : 0.0f);
  if (row.start == &Spray) {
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
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bool ok = true;
  if (argc == 1)
    for (const Workload& row : Rows()) ok = Measure(row) && ok;
  for (int i = 1; i < argc; ++i) {
    auto it = std::find_if(Rows().begin(), Rows().end(),
                           [&](const Workload& w) { return w.scene == argv[i]; });
    Workload row = it != Rows().end() ? *it : Rows().front();
    row.scene = argv[i];
    ok = Measure(row) && ok;
  }
  return ok ? 0 : 1;
}
