#pragma once
#include "engine/ui/UIBuild.h"
// Small builders for the stand-ins' own screens (ad overlays, banners, the
// consent dialog): persistent canvases with laid-out pictures, texts and
// buttons, made in code.
#include <functional>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace ty {
class Image;
class Button;
class Text;
}  // namespace ty

namespace ty::ads::ui {

using Box = UIBuild::Layout;
// The whole parent rectangle.
Box Stretch();
// A fixed size at one anchor point of the parent (pivot on the same point).
Box At(Vec2 anchor, Vec2 size, Vec2 pos = {0, 0});

// A root canvas object in the persistent scene.
GameObject* PersistentCanvas(const std::string& name, int sortingOrder, bool modal);
GameObject* Child(const std::string& name, GameObject* parent, const Box& box);
Image* AddImage(GameObject* g, const std::string& picture, Color color = Color::White(),
                bool preserveAspect = false);
Button* AddButton(GameObject* g, std::function<void()> onClick, float pressedScale = 0.92f);
Text* AddText(GameObject* g, const std::string& text, int fontSize, Color color, bool bold = false);

}  // namespace ty::ads::ui
