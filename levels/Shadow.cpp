/*
 * Trigger callbacks and frame updates cooperate through the scene graph. OnTriggerStay2D moves a
 * box under the zone object or out of it, and Update reads nothing but that object's child count
 * to fill or drain the ring. Without World1Level3::FinalDestination neither does more than record
 * the distance.
 */
#include "levels/Shadow.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "levels/GoalRing.h"
#include "levels/LevelController.h"

ty::GameObject* Shadow::Missing(const ty::FoundObject& found) {
  // One flag covers all three looked-up names, so a spot logs only the first object it misses.
  if (!told_) ty::Log::Error("shadow: no object named \"" + found.name() + "\"");
  told_ = true;
  return nullptr;
}

void Shadow::OnTriggerStay2D(ty::Collider2D* other) {
  if (!other) return;
  ty::Rigidbody2D* rb = other->attachedRigidbody();
  // The touching collider may sit on a child, so the tag, position and parent are taken from the
  // body's object.
  ty::GameObject* box = rb ? rb->gameObject() : other->gameObject();
  if (!box->CompareTag("Box")) return;
  const ty::Vec3 a = transform().position(), b = box->transform().position();
  distance = ty::Vec2::Distance({a.x, a.y}, {b.x, b.y});
  if (!World1Level3::FinalDestination) return;
  auto* sprite = box->GetComponent<ty::SpriteRenderer>();
  // A box at exactly kGather counts as loose.
  if (distance < kGather) {
    ty::GameObject* zone = Named(zone_);
    if (!zone) return;
    if (box->parent() != zone) box->transform().SetParent(&zone->transform(), true);
    if (sprite) sprite->sortingOrder = kGatheredOrder;
  } else {
    if (box->parent()) box->transform().SetParent(nullptr, true);
    if (sprite) sprite->sortingOrder = kLooseOrder;
  }
}

void Shadow::Update() {
  if (!World1Level3::FinalDestination) return;
  ty::GameObject* zone = Named(zone_);
  ty::GameObject* ringObject = Named(ring_);
  if (!zone || !ringObject) return;
  ty::GameObject* numberObject = Named(number_);
  GoalRing ring{ringImage_.Of(ringObject), ringText_.Of(numberObject)};
  if (!ring.ring) return;
  if (zone->transform().childCount() != kBoxes) {
    ring.Drain();
    return;
  }
  if (ring.Fill()) return;
  // Cleared before the fade starts, so no later Update can start a second one.
  World1Level3::FinalDestination = false;
  ring.FadeOut([] {
    // The callback captures nothing and looks the level up by name, so it does not depend on this
    // spot still existing.
    ty::GameObject* level = ty::GameObject::Find("World1Level3");
    if (auto* c = level ? level->GetComponent<World1Level3>() : nullptr)
      c->FinalBoxShow();
    else
      ty::Log::Error("shadow: no World1Level3 on \"World1Level3\"");
  });
}

TY_REGISTER(Shadow) {
  t.Field("distance", &Shadow::distance);
}
