/*
 * Shrinks or removes a tagged stone under the front tyre, with flag2 holding off a further crush
 * until the tyre is at least kMoved away from obj1.
 */
#include "world/StoneCrush.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Tween.h"

void World1Level5StoneCrush::OnCollisionStay2D(const ty::Collision2D& contact) {
  Touch(contact.gameObject);
}

void World1Level5StoneCrush::Touch(ty::GameObject* other) {
  const ty::Vec3 here = transform().position();
  if (flag1 == 0) {
    obj1 = here;
    flag1 = 1;
  }
  // Runs for any contact, before the stone test. Clearing flag1 makes the next call take a new
  // reference; that call then measures zero distance, so it cannot clear flag2.
  if (ty::Vec3::Distance(here, obj1) >= kMoved) {
    flag1 = 0;
    flag2 = 0;
  }
  if (name() != "TyreFront" || !other || !other->CompareTag("CrushStones") || flag2 != 0) return;
  flag2 = 1;
  if (auto* sound = GetComponent<ty::AudioSource>(); sound && !sound->isPlaying()) sound->Play();
  ty::Transform& stone = other->transform();
  const ty::Vec3 s = stone.localScale();
  // Both axes must be small: a stone of 0.4 by 0.6 still shrinks.
  if (s.x <= kSmallest && s.y <= kSmallest) {
    ty::GameObject::Destroy(other);
    ty::Log::Debug("next");
    return;
  }
  ty::TweenScale(stone, {s.x - kShrink, s.y - kShrink, 0}, kShrinkSeconds);
}

TY_REGISTER(World1Level5StoneCrush) {
  t.Field("flag1", &World1Level5StoneCrush::flag1);
  t.Field("flag2", &World1Level5StoneCrush::flag2);
  t.Field("flagb", &World1Level5StoneCrush::flagb);
  t.Field("obj1", &World1Level5StoneCrush::obj1);
}
