#pragma once
// A UI text in the Quicksand font, wrapped to its rectangle's width and
// placed inside it by its alignment. fontSize is in reference pixels (it
// scales with the canvas). Lines that do not fit below the rectangle still
// show rather than being cut.
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/TextRendering.h"

namespace ty {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

class Text : public Graphic {
  TY_COMPONENT(Text, Graphic)
 public:
  Text() { color = Color{0.196f, 0.196f, 0.196f, 1}; }
  std::string text;
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool bold = false;

  void Draw(const UIDrawContext& ctx, const UILayout& layout) override;
  // Renders the text as Draw laid out like this would ask for it, ahead of
  // its first drawing (a scene about to open).
  void MakeAhead(const UIDrawContext& ctx, const UILayout& layout) const;
  // Where the rendered text of the given size (local units) sits in a rectangle.
  Rect Placed(const Rect& r, float width, float height) const;

 private:
  // The text as this layout draws it; no texture when there is nothing to draw.
  RenderedText Rendered(const UIDrawContext& ctx, const UILayout& layout, bool ahead) const;
};

}  // namespace ty

TY_ENUM_NAMES(
    ty::TextAnchor, {ty::TextAnchor::UpperLeft, "UpperLeft"},
    {ty::TextAnchor::UpperCenter, "UpperCenter"}, {ty::TextAnchor::UpperRight, "UpperRight"},
    {ty::TextAnchor::MiddleLeft, "MiddleLeft"}, {ty::TextAnchor::MiddleCenter, "MiddleCenter"},
    {ty::TextAnchor::MiddleRight, "MiddleRight"}, {ty::TextAnchor::LowerLeft, "LowerLeft"},
    {ty::TextAnchor::LowerCenter, "LowerCenter"}, {ty::TextAnchor::LowerRight, "LowerRight"});
