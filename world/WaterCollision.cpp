/*
 * Turns water hits into faded fire effects and, once a fire's container is full, into a fire that
 * is out. Particle hits drive the first half: a hit fades the flame, glow and smoke, and moves
 * those already at zero alpha under the container. Update drives the second half by polling the
 * containers' child counts, so the two halves meet only through the scene hierarchy. The ClrStop
 * flags are static to each fire class and reached through the row's pointers, so its instances
 * share them, and Start must set them before a fire can be put out.
 */
#include "world/WaterCollision.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/ParticleSystem.h"

Fire::~Fire() = default;

ty::GameObject* Fire::Named(const char* name) const {
  ty::GameObject* g = found_.Find(name);
  if (!g) ty::Log::Error(std::string("fire: no object named \"") + name + "\"");
  return g;
}

void Fire::Start() {
  // Every level load re-arms the out handling of both fires.
  *row_.ClrStop1 = true;
  *row_.ClrStop2 = true;
}

// Acts only on the fires whose flame name equals this object's own name, so a hit on one flame
// leaves the other fire's effects alone.
void Fire::OnParticleCollision(ty::GameObject* other) {
  if (row_.logsHitter && other) ty::Log::Debug(other->name);
  for (const FireSet& fire : row_.fires) {
    if (name() != fire.flame) continue;
    if (fire.hitLog) ty::Log::Debug(fire.hitLog);
    for (const char* effect : {fire.flame, fire.glow, fire.smoke}) Fade(effect, fire.container);
  }
}

void Fire::Fade(const char* effect, const char* container) const {
  ty::GameObject* g = Named(effect);
  if (!g) return;
  auto* ps = g->GetComponent<ty::ParticleSystem>();
  if (!ps) {
    ty::Log::Error(std::string("fire: \"") + effect + "\" has no ParticleSystem");
    return;
  }
  // Each call takes sto times the frame time: with sto 0.5 and a frame of 0.02 s, alpha drops by
  // 0.01, so about 100 hits take it from 1 to 0. The move to the container waits for a further hit
  // that finds alpha at zero or below.
  const float alpha = ps->startColor.a;
  if (alpha > 0) {
    ps->startColor = {1, 1, 1, alpha - *row_.sto * ty::Time::deltaTime};
  } else if (ty::GameObject* box = Named(container)) {
    g->transform().SetParent(&box->transform(), true);
  }
}

void Fire::Update() {
  // Filled on the first Update; the entries stay in the order of row_.fires, because the loop
  // below pairs them by index.
  if (containers_.size() != row_.fires.size()) {
    containers_.clear();
    for (const FireSet& fire : row_.fires) containers_.emplace_back(fire.container);
  }
  for (size_t i = 0; i < row_.fires.size(); ++i) {
    const FireSet& fire = row_.fires[i];
    ty::GameObject* box = containers_[i].Get();
    if (!box) ty::Log::Error(std::string("fire: no object named \"") + fire.container + "\"");
    if (box && box->transform().childCount() == 3 && ClrStop(fire.number)) PutOut(fire);
  }
}

void Fire::PutOut(const FireSet& fire) const {
  if (row_.tellsLevel && LevelFlag) {
    bool& flag = LevelFlag(fire.number);
    flag = true;
    ty::Log::Debug(flag ? "True" : "False");
  }
  if (ty::GameObject* flame = Named(fire.flame)) {
    ty::GameObject::Destroy(flame->GetComponent<ty::BoxCollider2D>());
    ty::GameObject::Destroy(flame->GetComponent<ty::Rigidbody2D>());
  }
  // Clearing the flag keeps Update from coming back here on the next frame, when the container
  // still holds its three children.
  ClrStop(fire.number) = false;
}

TY_REGISTER_ABSTRACT(Fire) {}

// ---- The fire rows --------------------------------------------------------------

// World 1, level 4: two fires; the level hears of each one out.
TY_FAMILY_ROW(WaterCollision,
              .fires = {{.number = 1,
                         .flame = "FireMobile1",
                         .glow = "Glow1",
                         .smoke = "Smoke1",
                         .container = "ParitlceChilds",
                         .hitLog = "aya hai"},
                        {.number = 2,
                         .flame = "FireMobile2",
                         .glow = "Glow2",
                         .smoke = "Smoke2",
                         .container = "ParitlceChilds1"}},
              .sto = &WaterCollision::sto, .ClrStop1 = &WaterCollision::ClrStop1,
              .ClrStop2 = &WaterCollision::ClrStop2, .tellsLevel = true)
// World 2, level 5: one fire in the drum's way, no level flag.
TY_FAMILY_ROW(World2Level5WaterCollision,
              .fires = {{.number = 1,
                         .flame = "FireMobile1",
                         .glow = "Glow1",
                         .smoke = "Smoke1",
                         .container = "ParitlceChilds"}},
              .sto = &World2Level5WaterCollision::sto,
              .ClrStop1 = &World2Level5WaterCollision::ClrStop1,
              .ClrStop2 = &World2Level5WaterCollision::ClrStop2, .logsHitter = true)
