#pragma once
// Tweens of what the world pass draws. Like every tween they die with the
// target's object.
#include "engine/core/Tween.h"

namespace ty {

class SpriteRenderer;

Tween TweenSpriteColor(SpriteRenderer& sprite, Color to, float duration);
// Only the alpha moves; the tint stays as it is when the tween starts.
Tween TweenSpriteAlpha(SpriteRenderer& sprite, float to, float duration);

}  // namespace ty
