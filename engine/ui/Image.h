#pragma once
// A UI picture, or a flat rectangle of its colour when it has no sprite.
// Filled images show part of the picture: Horizontal from the left, Vertical
// from the bottom, Radial360 from the top, clockwise.
#include "engine/core/Picture.h"
#include "engine/ui/Graphic.h"

namespace ty {

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
  TY_COMPONENT(Image, Graphic)
 public:
  Picture sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  bool preserveAspect = false;  // fit the picture's own proportions inside the rectangle

  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float v) { fillAmount_ = Mathf::Clamp01(v); }

  // The rectangle the picture covers within a layout rectangle (narrower or
  // lower than it with preserveAspect, placed by the pivot).
  Rect DrawnRect(const Rect& layoutRect) const;
  // The filled region as a fan (hub first) in local units; empty when nothing shows.
  static std::vector<Vec2> RadialFan(const Rect& r, float amount);

  void Draw(const UIDrawContext& ctx, const UILayout& layout) override;
  // The pixel size its picture is asked for when drawn in this layout;
  // false when it draws none.
  bool PictureSize(const UILayout& layout, int& width, int& height) const;

 private:
  float fillAmount_ = 1;
};

// Width over height of a picture as its file declares it (1 when unknown).
float PictureAspect(const std::string& path);
float PictureAspect(const Picture& picture);

}  // namespace ty

TY_ENUM_NAMES(ty::ImageType, {ty::ImageType::Simple, "Simple"}, {ty::ImageType::Filled, "Filled"});
TY_ENUM_NAMES(ty::FillMethod, {ty::FillMethod::Horizontal, "Horizontal"},
              {ty::FillMethod::Vertical, "Vertical"}, {ty::FillMethod::Radial360, "Radial360"});
