#pragma once
// Small helpers for UI built in code (dialogs, overlays): a layout rectangle,
// a picture, a centred label.
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace ty {

class Image;
class RectTransform;
class Text;

namespace UIBuild {

struct Layout {
  Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 pos{0, 0}, size{100, 100};
};

// Adds a RectTransform laid out as given.
RectTransform* Place(GameObject* g, const Layout& layout);
Image* AddImage(GameObject* g, const std::string& picture, Color color, bool preserveAspect);
// A label centred in its rectangle that lets presses through.
Text* AddLabel(GameObject* g, const std::string& text, int fontSize, Color color, bool bold);

}  // namespace UIBuild
}  // namespace ty
