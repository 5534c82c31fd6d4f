/*
 * Turns collision speed into damage on a stone: a knock that passes the speed and drill tests
 * raises the alpha of child 0's sprite, and once that alpha has reached 1 the next such knock
 * destroys the stone and plays dust and sound found by object name.
 */
#include "world/StoneDest.h"

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"

namespace {

constexpr float kHardKnock = 2;
constexpr float kCrackStep = 0.2f;
constexpr float kBreakDelay = 0.1f;

// Logs an error and returns null when the object or its component is missing, so callers must test
// the result.
template <class T>
T* NamedComponent(const char* name) {
  ty::GameObject* g = ty::GameObject::Find(name);
  T* c = g ? g->GetComponent<T>() : nullptr;
  if (!c) ty::Log::Error(std::string("stone: no \"") + name + "\" with a " + T::StaticType().name);
  return c;
}

}  // namespace

void World2Level2StoneDest::OnCollisionEnter2D(const ty::Collision2D& collision) {
  Knock(collision.relativeVelocity.Length());
}

void World2Level2StoneDest::Knock(float speed) {
  // Written as a negation so that NaN is turned away too; exactly 2 is too soft.
  if (!(speed > kHardKnock)) return;
  ty::Log::Debug("force decrease Object");
  if (!DrillRunning || !*DrillRunning) return;
  ty::Transform& t = transform();
  ty::Transform* child = t.childCount() > 0 ? t.GetChild(0) : nullptr;
  auto* overlay = child ? child->gameObject()->GetComponent<ty::SpriteRenderer>() : nullptr;
  if (!overlay) {
    ty::Log::Error("stone: \"" + name() + "\" has no crack overlay");
    return;
  }
  const float a = overlay->color.a;
  // From alpha 0.5, three knocks give 0.7, 0.9 and 1.1; the fourth breaks the stone.
  if (a < 1) {
    overlay->color = {1, 1, 1, a + kCrackStep};
    return;
  }
  ty::GameObject::Destroy(gameObject(), kBreakDelay);
  if (ty::GameObject* puff = ty::GameObject::Find("Puff1")) {
    const ty::Vec3 p = t.localPosition();
    puff->transform().SetLocalPosition({p.x, p.y, 0});
  }
  if (auto* dust = NamedComponent<ty::ParticleSystem>("Puff1"); dust && !dust->isPlaying())
    dust->Play();
  if (auto* crunch = NamedComponent<ty::AudioSource>("StoneBreak")) crunch->Play();
}

TY_REGISTER(World2Level2StoneDest) {}
