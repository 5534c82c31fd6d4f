/*
 * Turns a text component into a textured quad. Rendered converts the font size and wrap width from
 * canvas units to screen pixels and asks the UI system's texture cache for the result; Draw
 * divides the size back and lets Placed position it. MakeAhead takes the same path, so the later
 * Draw finds its entry under the same key.
 */
#include "engine/ui/Text.h"

#include "engine/ui/TextRendering.h"
#include "engine/ui/UISystem.h"

namespace ty {

TY_REGISTER(Text) {
  t.Field("text", &Text::text);
  t.Field("fontSize", &Text::fontSize);
  t.Field("alignment", &Text::alignment);
  t.Field("bold", &Text::bold);
}

Rect Text::Placed(const Rect& r, float w, float h) const {
  // Relies on TextAnchor listing its values row by row: LowerCenter is 7, giving column 1 and row
  // 2. Y grows upwards, so row 0 touches the top edge.
  int a = static_cast<int>(alignment);
  int col = a % 3, row = a / 3;
  float x = col == 0 ? r.x : col == 1 ? r.x + (r.w - w) * 0.5f : r.x + r.w - w;
  float y = row == 0 ? r.y + r.h - h : row == 1 ? r.y + (r.h - h) * 0.5f : r.y;
  return {x, y, w, h};
}

RenderedText Text::Rendered(const UIDrawContext& ctx, const UILayout& layout, bool ahead) const {
  if (text.empty() || drawColor().a <= 0 || !ctx.ui || layout.canvasScale <= 0) return {};
  float s = layout.canvasScale;
  int px = std::max(1, static_cast<int>(std::lround(static_cast<float>(fontSize) * s)));
  // At least 1, because a wrap of 0 would switch wrapping off.
  int wrap = std::max(1, static_cast<int>(std::lround(layout.rect.w * s)));
  int colIndex = static_cast<int>(alignment) % 3;
  auto align = colIndex == 0   ? TextTextureCache::Align::Left
               : colIndex == 1 ? TextTextureCache::Align::Center
                               : TextTextureCache::Align::Right;
  return ctx.ui->texts().Get(ctx.sdl, ctx.ui->fonts(), text, px, bold, wrap, align, ahead);
}

void Text::Draw(const UIDrawContext& ctx, const UILayout& layout) {
  RenderedText rt = Rendered(ctx, layout, false);
  if (!rt.texture) return;
  const float s = layout.canvasScale;
  Rect at =
      Placed(layout.rect, static_cast<float>(rt.width) / s, static_cast<float>(rt.height) / s);
  UIDraw::Quad(ctx, layout.toScreen, at, rt.texture, {0, 0, 1, 1}, drawColor());
}

void Text::MakeAhead(const UIDrawContext& ctx, const UILayout& layout) const {
  Rendered(ctx, layout, true);
}

}  // namespace ty
