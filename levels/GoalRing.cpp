/*
 * Steps a radial fill up or down and keeps the percentage text in line with it. Progress lives in
 * the image alone: each step reads the fill back from there.
 */
#include "levels/GoalRing.h"

#include <cmath>
#include <string>

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UITweens.h"

namespace {

constexpr ty::Color kNumberHidden{1, 1, 1, 0};

// Rounding absorbs float error: a product of 28.999998 shows 29, where a plain cast would give 28.
std::string NumberText(float fill) {
  // The default rounding mode sends halves to the even neighbour.
  return std::to_string(static_cast<int>(std::nearbyint(fill * 100.0f)));
}

}  // namespace

bool GoalRing::Fill() {
  // Tested before stepping, so the call that brings the fill to 1 still returns true and the next
  // one returns false.
  if (!ring || ring->fillAmount() >= 1) return false;
  if (number) number->color = ty::Color::Black();
  ring->SetFillAmount(ring->fillAmount() + kStep);
  if (number) number->text = NumberText(ring->fillAmount());
  return true;
}

void GoalRing::Drain() {
  if (!ring) return;
  ring->SetFillAmount(ring->fillAmount() - kStep);
  if (!number) return;
  if (ring->fillAmount() != 0) {
    number->text = NumberText(ring->fillAmount());
    return;
  }
  // An empty ring drains every frame: its text is written without being made.
  if (number->text != "0") number->text = "0";
  number->color = kNumberHidden;
}

void GoalRing::FadeOut(std::function<void()> done) {
  if (ring) ty::TweenImageColor(*ring, ty::Color::Clear(), kFadeSeconds).SetEase(ty::Ease::Linear);
  if (number)
    ty::TweenTextColor(*number, ty::Color::Clear(), kFadeSeconds)
        .SetEase(ty::Ease::Linear)
        .OnComplete(std::move(done));
  else
    done();
}
