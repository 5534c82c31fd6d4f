#pragma once
// Tweens of UI values, on the general TweenManager::To: image and text
// colours (alpha included) and image fill amounts. Like every tween they die
// with their target object; one whose component goes away stops writing.
#include "engine/core/Tween.h"

namespace ty {

class Image;
class Text;

Tween TweenImageColor(Image& image, Color to, float duration);
Tween TweenImageAlpha(Image& image, float to, float duration);
Tween TweenImageFill(Image& image, float to, float duration);
Tween TweenTextColor(Text& text, Color to, float duration);
Tween TweenTextAlpha(Text& text, float to, float duration);

}  // namespace ty
