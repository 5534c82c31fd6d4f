/*
 * Counts and sounds a refused press before looking for the padlock, so a card without one still
 * does both.
 */
#include "app/LockedCard.h"

#include "app/AppShell.h"
#include "engine/core/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/UISound.h"

void LockedCard::OnPointerDown(const ty::PointerEvent&) {
  if (auto* b = GetComponent<ty::Button>(); b && b->IsLive() && b->interactable) return;
  ++wiggles;
  ty::UISound::Play(sound);
  ty::Image* lock = app::LockOverlay(gameObject());
  if (!lock) return;
  // A quick shake about the upright: out and back four times.
  ty::Transform& t = lock->transform();
  t.SetLocalRotation(0);
  // Four yoyo legs of 0.07 s turn it 0, 14, 0, 14, 0 in 0.28 s; an odd count would leave it
  // tilted.
  ty::TweenLocalRotation(t, 14, 0.07f).SetEase(ty::Ease::InOutSine).SetLoops(4, ty::LoopType::Yoyo);
}

TY_REGISTER(LockedCard) {
  t.Field("sound", &LockedCard::sound);
  t.Field("wiggles", &LockedCard::wiggles);
}
