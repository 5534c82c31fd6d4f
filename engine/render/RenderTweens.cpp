/*
 * Builds sprite colour and alpha tweens from a getter and a setter that hold a Ref by value, since
 * the sprite may be gone when they run.
 */
#include "engine/render/RenderTweens.h"

#include "engine/core/Engine.h"
#include "engine/render/SpriteRenderer.h"

namespace ty {

Tween TweenSpriteColor(SpriteRenderer& sprite, Color to, float duration) {
  Ref<SpriteRenderer> ref(&sprite);
  return Engine::Get().tweens().To<Color>(
      sprite.gameObject(), [ref] { return ref ? ref->color : Color{}; },
      [ref](const Color& c) {
        // With the sprite gone, the step writes nothing.
        if (SpriteRenderer* s = ref.get()) s->color = c;
      },
      to, duration);
}

Tween TweenSpriteAlpha(SpriteRenderer& sprite, float to, float duration) {
  Ref<SpriteRenderer> ref(&sprite);
  return Engine::Get().tweens().To<float>(
      sprite.gameObject(), [ref] { return ref ? ref->color.a : 0.0f; },
      [ref](const float& a) {
        // Writes alpha alone, so r, g and b set elsewhere during the tween survive.
        if (SpriteRenderer* s = ref.get()) s->color.a = a;
      },
      to, duration);
}

}  // namespace ty
