/*
 * Builds image and text tweens by passing a getter and a setter for one value through ToValue to
 * the engine's TweenManager. The component's game object is the target of the tween, while the
 * component itself is reached through a Ref at each read or write.
 */
#include "engine/ui/UITweens.h"

#include "engine/core/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace ty {

namespace {

template <class G, class V>
Tween ToValue(G& target, std::function<V(G&)> get, std::function<void(G&, const V&)> set, V to,
              float duration) {
  // The closures outlive this call, so they hold a Ref rather than the G&: once the component is
  // gone the getter yields V{} and the setter writes nothing.
  Ref<G> ref(&target);
  return Engine::Get().tweens().To<V>(
      target.gameObject(),
      [ref, get]() -> V {
        G* g = ref.get();
        return g ? get(*g) : V{};
      },
      [ref, set](const V& v) {
        if (G* g = ref.get()) set(*g, v);
      },
      to, duration);
}

template <class G>
Tween ToColor(G& target, Color to, float duration) {
  return ToValue<G, Color>(
      target, [](G& g) { return g.color; }, [](G& g, const Color& c) { g.color = c; }, to,
      duration);
}

template <class G>
Tween ToAlpha(G& target, float to, float duration) {
  // Touches the a channel alone, so r, g and b can change elsewhere during the fade.
  return ToValue<G, float>(
      target, [](G& g) { return g.color.a; }, [](G& g, const float& a) { g.color.a = a; }, to,
      duration);
}

}  // namespace

Tween TweenImageColor(Image& image, Color to, float duration) {
  return ToColor(image, to, duration);
}
Tween TweenImageAlpha(Image& image, float to, float duration) {
  return ToAlpha(image, to, duration);
}
Tween TweenTextColor(Text& text, Color to, float duration) {
  return ToColor(text, to, duration);
}
Tween TweenTextAlpha(Text& text, float to, float duration) {
  return ToAlpha(text, to, duration);
}

Tween TweenImageFill(Image& image, float to, float duration) {
  return ToValue<Image, float>(
      image, [](Image& i) { return i.fillAmount(); },
      [](Image& i, const float& v) { i.SetFillAmount(v); }, to, duration);
}

}  // namespace ty
