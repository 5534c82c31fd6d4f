#include "engine/core/Tween.h"

// Implementation pending (owned by the tween helper).
namespace ty {
void TweenManager::Advance(float, float) {}
}  // namespace ty
