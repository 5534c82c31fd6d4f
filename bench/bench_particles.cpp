// Colliding particles: six hoses spray a field of boxes, a roof and the
// ground, so every physics step casts each live particle's path and tests
// the points that came to rest. One frame is one physics step.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/BenchWorld.h"
#include "engine/render/ParticleSystem.h"

namespace {

constexpr int kHoses = 6;

void BuildSprayField(ty::Scene& s) {
  using namespace ty;
  auto* cam = s.CreateObject("Main Camera");
  cam->tag = "MainCamera";
  cam->AddComponent<Camera>()->orthographicSize = 10;
  cam->transform().SetLocalPosition({0, 5, -10});
  auto* ground = s.CreateObject("Ground");
  ground->transform().SetLocalPosition({0, -0.5f});
  ground->AddComponent<BoxCollider2D>()->size = {60, 1};
  auto* roof = s.CreateObject("Roof");
  roof->transform().SetLocalPosition({0, 9});
  roof->AddComponent<BoxCollider2D>()->size = {60, 0.5f};
  // Posts in the spray, some of them triggers that the water passes.
  for (int i = 0; i < 40; ++i) {
    auto* post = s.CreateObject("Post" + std::to_string(i));
    post->transform().SetLocalPosition(
        {-10.0f + static_cast<float>(i % 20), 3.0f + (i / 20) * 2.5f});
    auto* box = post->AddComponent<BoxCollider2D>();
    box->size = {0.4f, 0.4f};
    box->isTrigger = i % 4 == 0;
  }
  for (int i = 0; i < kHoses; ++i) {
    auto* g = s.CreateObject("Hose" + std::to_string(i));
    g->transform().SetLocalPosition({-9.0f + i * 3.6f, 0.5f});
    g->transform().SetLocalRotation(i % 2 ? 20.0f : -20.0f);
    auto* ps = g->AddComponent<ParticleSystem>();
    ps->startSpeed = 12;
    ps->startLifetime = 2.5f;
    ps->rateOverTime = 300;
    ps->gravityModifier = 1;
    ps->shape.angle = 15;
    ps->maxParticles = 1000;
    ps->collision.enabled = true;
    ps->collision.bounce = 0.3f;
    ps->collision.dampen = 0.2f;
    ps->collision.lifetimeLoss = 0.2f;
    ps->collision.sendCollisionMessages = true;
  }
}

void BM_SprayFrame(benchmark::State& state) {
  auto engine = std::make_unique<ty::Engine>(bench::BenchConfig());
  std::string error;
  engine->sceneRegistry().Register("SprayField", BuildSprayField);
  if (!engine->Init(error) || !engine->OpenScene("SprayField", &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  engine->RunFrames(150);  // until the spray is at its steady count
  for (auto _ : state) engine->Frame();
  int live = 0;
  for (auto* ps : ty::GameObject::FindObjectsOfType<ty::ParticleSystem>())
    live += ps->particleCount();
  state.counters["particles"] = live;
}

BENCHMARK(BM_SprayFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
// The same frames every run, for counting instructions under callgrind
// (--benchmark_filter=fixed).
BENCHMARK(BM_SprayFrame)
    ->Name("BM_SprayFrame/fixed")
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
