#pragma once
// What a downloaded picture says about itself before anything decodes it.
// Pictures from outside are decoded only when their header names a raster
// format we take (PNG, JPEG, GIF, BMP) and a size within the cap: a few
// bytes can declare a picture that takes gigabytes to decode, and a vector
// picture (SVG) has no size until it is drawn.
#include <string>
#include <string_view>

namespace ty {

struct PictureHeader {
  enum class Format { Png, Jpeg, Gif, Bmp };
  Format format = Format::Png;
  int width = 0, height = 0;
};

// False with a reason when the bytes are not a picture we take or declare
// no usable size. Reads at most the header; never decodes.
bool ReadPictureHeader(std::string_view bytes, PictureHeader& out, std::string& why);

}  // namespace ty
