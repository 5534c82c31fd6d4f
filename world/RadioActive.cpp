#include "world/RadioActive.h"

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"

namespace {

constexpr float kRemoveAfter = 0.1f;

ty::ParticleSystem* EffectOf(ty::GameObject* g) {
  return g ? g->GetComponent<ty::ParticleSystem>() : nullptr;
}

}  // namespace

RadioActive::~RadioActive() = default;

void RadioActive::Error(const std::string& what) {
  if (reported_) return;
  reported_ = true;
  ty::Log::Error(std::string(row_.name) + " on \"" + name() + "\": " + what);
}

ty::SpriteRenderer* RadioActive::Bar() {
  return bar_.Get([this] { return FindBar(); });
}

ty::SpriteRenderer* RadioActive::FindBar() {
  ty::Transform& t = gameObject()->transform();
  ty::Transform* holder = t.childCount() > 0 ? t.GetChild(0) : nullptr;
  ty::Transform* bar = holder && holder->childCount() > 0 ? holder->GetChild(0) : nullptr;
  ty::SpriteRenderer* sprite =
      bar ? bar->gameObject()->GetComponent<ty::SpriteRenderer>() : nullptr;
  if (!sprite) Error("no health bar sprite under child 0");
  return sprite;
}

void RadioActive::TakeImpact(float v) {
  ty::SpriteRenderer* bar = Bar();
  if (!bar) return;
  // The three steps apply in turn: a hard knock pays for the softer ones too.
  auto shorten = [bar](float by) {
    const float w = bar->size.x;
    bar->size = w > 0 ? ty::Vec2{w - by, kBarHeight} : ty::Vec2{0, 0};
  };
  if (v > kKnock) {
    ty::Log::Debug("force decrease Object");
    shorten(0.2f);
  }
  if (v > kHardKnock) {
    ty::Log::Debug("force decrease Half Object");
    shorten(0.5f);
  }
  if (v > kBreakingKnock) {
    ty::Log::Debug("Destroy Object");
    bar->size = {0, 0};
  }
}

void RadioActive::OnCollisionEnter2D(const ty::Collision2D& collision) {
  if (row_.impacts) {
    TakeImpact(collision.relativeVelocity.Length());
    return;
  }
  if (name() != row_.touch.drum) return;
  ty::Log::Debug("Drum");
  if (!collision.gameObject || collision.gameObject->name != row_.touch.other) return;
  ty::GameObject* explosion = ty::GameObject::Find(kExplosion);
  if (!explosion) return Error("no \"SpikyExplosionFire\"");
  ty::ParticleSystem* effect = EffectOf(explosion);
  if (effect && effect->isPlaying()) return;
  Explode(*explosion);
}

void RadioActive::Update() {
  if (!row_.impacts || gameObject()->IsPendingDestroy()) return;
  ty::GameObject* explosion = explosion_.Get();
  if (!explosion) return Error("no \"SpikyExplosionFire\"");
  // The effect is looked up again when the structure changed or another object took the name.
  if (explosion != effectOf_) {
    effectOf_ = explosion;
    effect_ = {};
  }
  ty::ParticleSystem* effect = effect_.Get([explosion] { return EffectOf(explosion); });
  if (effect && effect->isPlaying()) return;
  // Every drum moves it while none goes off, so it waits by the last one checked.
  explosion->transform().SetLocalPosition(gameObject()->transform().localPosition());
  ty::SpriteRenderer* bar = Bar();
  if (bar && bar->size.x < kEmpty) Explode(*explosion);
}

void RadioActive::Explode(ty::GameObject& explosion) {
  explosion.transform().SetLocalPosition(gameObject()->transform().localPosition());
  if (ty::ParticleSystem* effect = EffectOf(&explosion))
    effect->Play(false);
  else
    Error("\"SpikyExplosionFire\" has no ParticleSystem");
  if (auto* sound = explosion.GetComponent<ty::AudioSource>()) sound->Play();
  ty::Transform& t = explosion.transform();
  for (int i = 0; i < 3 && i < t.childCount(); ++i)
    if (ty::ParticleSystem* p = EffectOf(t.GetChild(i)->gameObject())) p->Play(false);
  ty::GameObject::Destroy(gameObject(), kRemoveAfter);
  if (row_.explodedLog) ty::Log::Debug(row_.explodedLog);
  if (!row_.levelLost) return;
  // The level folder sits above this one: its controller is reached by name.
  ty::GameObject* level = ty::GameObject::Find(row_.levelLost);
  const ty::TypeInfo* type = ty::TypeRegistry::Get().Find(row_.levelLost);
  ty::Component* controller = level && type ? level->GetComponent(*type) : nullptr;
  if (!controller || !controller->CallMethod("GameOver"))
    ty::Log::Error(std::string(row_.name) + ": no level controller \"" + row_.levelLost + "\"");
}

TY_REGISTER_ABSTRACT(RadioActive) {}

// ---- The drum rows --------------------------------------------------------------

// World 2, level 4: an exploded drum loses the level.
TY_FAMILY_ROW(World2Level4RadioActive, .explodedLog = "aya", .levelLost = "World2Level4")
// World 3, level 1: the drum goes, the level goes on.
TY_FAMILY_ROW(World3Level1RadioActive)
// World 2, level 5: the drum rolling into the burning fire loses the level.
TY_FAMILY_ROW(World2Level5RadioActioveDestry, .impacts = false,
              .touch = {.drum = "RadioActiveDrum1", .other = "FireMobile1"},
              .levelLost = "World2Level5")
