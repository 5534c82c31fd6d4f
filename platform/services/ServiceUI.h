#pragma once
// Building blocks for the services' own dialogs (parental gate, rating
// prompt): modal canvases built in code in the persistent scene, so that a
// scene change under an open dialog does not take it away.
#include <functional>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace ty {

class Button;
class Image;
class Text;

namespace ServiceUI {

struct Box {
  Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
  Vec2 pos{0, 0}, size{100, 100};
  Vec2 pivot{0.5f, 0.5f};
};
inline Box Centered(Vec2 pos, Vec2 size) {
  return {{0.5f, 0.5f}, {0.5f, 0.5f}, pos, size};
}
inline Box Stretched() {
  return {{0, 0}, {1, 1}, {0, 0}, {0, 0}};
}

// A modal canvas at the root of the persistent scene, switched off until
// Open; null (with an error line) when no engine runs.
GameObject* MakeDialog(const std::string& name, int sortingOrder);
GameObject* MakeRect(GameObject* parent, const std::string& name, const Box& box);
// A picture (or, with an empty path, a flat rectangle of the colour).
Image* AddPicture(GameObject* g, const std::string& picture, Color color = Color::White());
Text* AddLabel(GameObject* g, const std::string& text, int fontSize, bool bold = false,
               Color color = Color{0.25f, 0.2f, 0.3f, 1});
// A picture button that runs fn when clicked.
Button* AddButton(GameObject* g, const std::string& picture, std::function<void()> fn);
// Shows a dialog made by MakeDialog.
void Open(GameObject* dialog);
// Hides it at once and frees it at the end of the frame.
void Close(GameObject* dialog);
// A gentle endless pulse of the object's scale, in real time.
void Pulse(GameObject* g, float scale, float seconds, float delay = 0);

}  // namespace ServiceUI

}  // namespace ty
