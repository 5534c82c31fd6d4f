/*
 * Reads a picture's format and declared size from its first bytes, without decoding any pixels.
 * ReadPictureHeader picks a parser by the leading signature, and that parser walks its format's
 * layout through the byte readers and fills in the format, width and height. The result is then
 * checked for a positive size, while the upper limit on a side is left to the caller.
 */
#include "platform/http/PictureHeader.h"

#include <algorithm>
#include <cstdint>

namespace ty {

namespace {

// Goes through unsigned char because plain char may be signed: 0xff would otherwise widen to
// 0xffffffff and spoil the shifts and ORs built on it. Nothing here checks bounds, so callers test
// the size first.
uint32_t At(std::string_view b, size_t i) {
  return static_cast<unsigned char>(b[i]);
}
uint32_t Be16(std::string_view b, size_t i) {
  return At(b, i) << 8 | At(b, i + 1);
}
uint32_t Be32(std::string_view b, size_t i) {
  return Be16(b, i) << 16 | Be16(b, i + 2);
}
uint32_t Le16(std::string_view b, size_t i) {
  return At(b, i) | At(b, i + 1) << 8;
}
uint32_t Le32(std::string_view b, size_t i) {
  return Le16(b, i) | Le16(b, i + 2) << 16;
}

bool Png(std::string_view b, PictureHeader& out) {
  // Signature, then the IHDR chunk: length 13, "IHDR", width, height.
  if (b.size() < 24 || b.substr(12, 4) != "IHDR" || Be32(b, 8) != 13) return false;
  const uint32_t w = Be32(b, 16), h = Be32(b, 20);
  // A larger value would turn negative in the cast to int.
  if (w > 0x7fffffff || h > 0x7fffffff) return false;
  out = {PictureHeader::Format::Png, static_cast<int>(w), static_cast<int>(h)};
  return true;
}

bool Jpeg(std::string_view b, PictureHeader& out) {
  // Segments follow the start marker; the frame header (SOFn) holds the size.
  size_t i = 2;
  while (i + 1 < b.size()) {
    if (At(b, i) != 0xff) return false;
    uint32_t m = At(b, i + 1);
    if (m == 0xff) {  // fill byte
      ++i;
      continue;
    }
    i += 2;
    if (m == 0x01 || (m >= 0xd0 && m <= 0xd8)) continue;           // no length
    if (m == 0xd9 || m == 0xda || i + 2 > b.size()) return false;  // data before a frame header
    const uint32_t len = Be16(b, i);
    if (len < 2) return false;
    const bool frame = m >= 0xc0 && m <= 0xcf && m != 0xc4 && m != 0xc8 && m != 0xcc;
    if (frame) {
      if (i + 7 > b.size()) return false;
      out = {PictureHeader::Format::Jpeg, static_cast<int>(Be16(b, i + 5)),
             static_cast<int>(Be16(b, i + 3))};
      return true;
    }
    // The length counts its own two bytes but not the marker, so from here it lands on the next
    // marker.
    i += len;
  }
  return false;
}

bool Gif(std::string_view b, PictureHeader& out) {
  // The screen size, then the first image's own size (which the decoder
  // uses); both must fit.
  if (b.size() < 13) return false;
  int w = static_cast<int>(Le16(b, 6)), h = static_cast<int>(Le16(b, 8));
  size_t i = 13;
  // The top flag bit announces a colour table of 3-byte entries, 2^(n+1) of them for the low three
  // bits n. With n = 7 that is 3 << 8 = 768 bytes, so the blocks start at 781.
  if (At(b, 10) & 0x80) i += 3u << ((At(b, 10) & 7) + 1);
  while (i < b.size()) {
    const uint32_t kind = At(b, i);
    if (kind == 0x2c) {
      if (i + 9 > b.size()) return false;
      w = std::max(w, static_cast<int>(Le16(b, i + 5)));
      h = std::max(h, static_cast<int>(Le16(b, i + 7)));
      out = {PictureHeader::Format::Gif, w, h};
      return true;
    }
    if (kind != 0x21 || i + 2 > b.size()) return false;
    i += 2;  // introducer and label, then sub-blocks up to an empty one
    while (i < b.size() && At(b, i) != 0) i += At(b, i) + 1;
    // Steps over the empty block; in a cut-off file i is already past the end and the outer loop
    // stops.
    ++i;
  }
  return false;
}

bool Bmp(std::string_view b, PictureHeader& out) {
  if (b.size() < 26) return false;
  const uint32_t dib = Le32(b, 14);
  // 64 bits wide so that negating a height of -2^31 cannot overflow; the result, 2147483648, is
  // then refused below.
  int64_t w = 0, h = 0;
  if (dib == 12) {
    w = Le16(b, 18);
    h = Le16(b, 20);
  } else if (dib >= 40) {
    w = static_cast<int32_t>(Le32(b, 18));
    h = static_cast<int32_t>(Le32(b, 22));
    if (h < 0) h = -h;  // stored top-down
  } else {
    return false;
  }
  if (w > 0x7fffffff || h > 0x7fffffff) return false;
  out = {PictureHeader::Format::Bmp, static_cast<int>(w), static_cast<int>(h)};
  return true;
}

// SVG and other XML: text that opens with "<" after a byte-order mark and
// white space.
bool LooksLikeMarkup(std::string_view b) {
  if (b.substr(0, 3) == "\xef\xbb\xbf") b.remove_prefix(3);
  while (!b.empty() && (b[0] == ' ' || b[0] == '\t' || b[0] == '\r' || b[0] == '\n'))
    b.remove_prefix(1);
  return !b.empty() && b[0] == '<';
}

}  // namespace

bool ReadPictureHeader(std::string_view b, PictureHeader& out, std::string& why) {
  bool read = false;
  if (b.substr(0, 8) == "\x89PNG\r\n\x1a\n") {
    read = Png(b, out);
  } else if (b.substr(0, 3) == "\xff\xd8\xff") {
    read = Jpeg(b, out);
  } else if (b.substr(0, 6) == "GIF87a" || b.substr(0, 6) == "GIF89a") {
    read = Gif(b, out);
  } else if (b.substr(0, 2) == "BM") {
    read = Bmp(b, out);
  } else {
    why = LooksLikeMarkup(b) ? "a vector picture (SVG or other markup) is not taken"
                             : "not a picture format that is taken (PNG, JPEG, GIF, BMP)";
    return false;
  }
  if (!read) {
    why = "the picture's header is broken or cut short";
    return false;
  }
  // Also catches a negative BMP width, which Bmp lets through. By now out has been written, so it
  // means something only when true is returned.
  if (out.width <= 0 || out.height <= 0) {
    why = "the picture declares no size";
    return false;
  }
  return true;
}

}  // namespace ty
