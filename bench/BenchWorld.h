#pragma once
// The benchmark world: 200 dynamic bodies (boxes and circles on a floor),
// 60 joints between pairs of them, 600 objects in all and 300 UI elements.
// The same layout is built once through the engine and once as a bare Box2D
// world, so the two can be stepped side by side.
#include <box2d/box2d.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Joint2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace bench {

constexpr int kBodies = 200;
constexpr int kJoints = 60;  // 30 hinges and 30 wheels, each joining two neighbours
constexpr int kObjects = 600;
constexpr int kUiElements = 300;

struct BodySpec {
  float x, y;
  bool circle;
};

inline BodySpec Body(int i) {
  // Ten columns of twenty, staggered so the pile keeps moving as it settles.
  int col = i % 10, row = i / 10;
  return {-9.0f + col * 2.0f + (row % 2) * 0.5f, 1.0f + row * 1.1f, i % 3 == 0};
}

inline void BuildEngineWorld(ty::Scene& s) {
  using namespace ty;
  auto* cam = s.CreateObject("Main Camera");
  cam->tag = "MainCamera";
  cam->AddComponent<Camera>()->orthographicSize = 14;
  cam->transform().SetLocalPosition({0, 11, -10});

  auto* floor = s.CreateObject("Floor");
  floor->transform().SetLocalPosition({0, -0.5f});
  floor->AddComponent<BoxCollider2D>()->size = {60, 1};
  auto* floorSprite = floor->AddComponent<SpriteRenderer>();
  floorSprite->sprite = Picture("fixture/green");
  floorSprite->size = {60, 1};

  int objects = 3;  // camera, floor, canvas
  std::vector<Rigidbody2D*> bodies;
  for (int i = 0; i < kBodies; ++i) {
    BodySpec b = Body(i);
    auto* g = s.CreateObject("Body" + std::to_string(i));
    g->transform().SetLocalPosition({b.x, b.y});
    auto* rb = g->AddComponent<Rigidbody2D>();
    bodies.push_back(rb);
    auto* sr = g->AddComponent<SpriteRenderer>();
    sr->sprite = Picture(b.circle ? "fixture/blue" : "fixture/red");
    sr->size = {0.9f, 0.9f};
    if (b.circle) g->AddComponent<CircleCollider2D>()->radius = 0.45f;
    else g->AddComponent<BoxCollider2D>()->size = {0.9f, 0.9f};
    ++objects;
    // A decoration child for every other body.
    if (i % 2 == 0) {
      s.CreateObject("Mark", g)->transform().SetLocalPosition({0, 0.2f});
      ++objects;
    }
  }
  for (int j = 0; j < kJoints; ++j) {
    Rigidbody2D* a = bodies[static_cast<size_t>(j * 3)];
    Rigidbody2D* b = bodies[static_cast<size_t>(j * 3 + 1)];
    if (j % 2 == 0) {
      auto* h = a->gameObject()->AddComponent<HingeJoint2D>();
      h->anchor = {0.5f, 0};
      h->SetConnectedBody(b);
    } else {
      auto* w = a->gameObject()->AddComponent<WheelJoint2D>();
      w->anchor = {0.5f, 0};
      w->SetConnectedBody(b);
    }
  }
  auto* canvasObj = s.CreateObject("Canvas");
  canvasObj->AddComponent<RectTransform>();
  canvasObj->AddComponent<Canvas>();
  for (int i = 0; i < kUiElements; ++i) {
    auto* e = s.CreateObject("UI" + std::to_string(i), canvasObj);
    auto* rt = e->AddComponent<RectTransform>();
    rt->anchoredPosition = {-900.0f + (i % 30) * 62.0f, -500.0f + (i / 30) * 100.0f};
    rt->sizeDelta = {56, 56};
    if (i % 10 == 0) {
      auto* t = e->AddComponent<Text>();
      t->text = std::to_string(i);
      t->fontSize = 28;
    } else {
      auto* img = e->AddComponent<Image>();
      img->sprite = Picture(i % 2 ? "fixture/green" : "fixture/white");
    }
    ++objects;
  }
  while (objects < kObjects) {
    s.CreateObject("Empty" + std::to_string(objects));
    ++objects;
  }
}

// The same bodies and joints as BuildEngineWorld, straight on Box2D.
inline std::unique_ptr<b2World> BuildBareWorld() {
  auto world = std::make_unique<b2World>(b2Vec2(0, -9.81f));
  world->SetAllowSleeping(false);
  b2BodyDef fd;
  fd.position.Set(0, -0.5f);
  b2PolygonShape floorShape;
  floorShape.SetAsBox(30, 0.5f);
  world->CreateBody(&fd)->CreateFixture(&floorShape, 0);
  std::vector<b2Body*> bodies;
  for (int i = 0; i < kBodies; ++i) {
    BodySpec b = Body(i);
    b2BodyDef bd;
    bd.type = b2_dynamicBody;
    bd.position.Set(b.x, b.y);
    b2Body* body = world->CreateBody(&bd);
    b2FixtureDef fx;
    fx.density = 1;
    fx.friction = 0.4f;
    b2CircleShape c;
    b2PolygonShape p;
    if (b.circle) {
      c.m_radius = 0.45f;
      fx.shape = &c;
    } else {
      p.SetAsBox(0.45f, 0.45f);
      fx.shape = &p;
    }
    body->CreateFixture(&fx);
    bodies.push_back(body);
  }
  for (int j = 0; j < kJoints; ++j) {
    b2Body* a = bodies[static_cast<size_t>(j * 3)];
    b2Body* b = bodies[static_cast<size_t>(j * 3 + 1)];
    b2Vec2 anchor = a->GetWorldPoint(b2Vec2(0.5f, 0));
    if (j % 2 == 0) {
      b2RevoluteJointDef d;
      d.Initialize(a, b, anchor);
      world->CreateJoint(&d);
    } else {
      b2WheelJointDef d;
      d.Initialize(a, b, anchor, b2Vec2(0, 1));
      b2LinearStiffness(d.stiffness, d.damping, 2.0f, 0.7f, a, b);
      world->CreateJoint(&d);
    }
  }
  return world;
}

inline ty::EngineConfig BenchConfig() {
  ty::EngineConfig cfg;
  cfg.headless = true;
  cfg.frameTime = 0.02;  // one physics step per frame, like the bare world
  cfg.width = 1280;
  cfg.height = 720;
  cfg.dataDir = "/tmp/truckyard-bench";
  return cfg;
}

// An engine with the benchmark world open.
inline std::unique_ptr<ty::Engine> StartBenchEngine() {
  auto engine = std::make_unique<ty::Engine>(BenchConfig());
  std::string error;
  if (!engine->Init(error)) return nullptr;
  engine->sceneRegistry().Register("BenchWorld", BuildEngineWorld);
  if (!engine->OpenScene("BenchWorld", &error)) return nullptr;
  engine->physics().world().SetAllowSleeping(false);
  return engine;
}

}  // namespace bench
