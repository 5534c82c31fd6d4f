#pragma once
// A picture by resource path ("popup/complete" is assets/popup/complete.svg).
// Scene files name pictures by path; a path with no file behind it is a
// scene error.
#include <string>

#include "engine/core/Reflection.h"

namespace ty {

struct Picture {
  std::string path;
  Picture() = default;
  Picture(std::string p) : path(std::move(p)) {}  // NOLINT
  Picture(const char* p) : path(p) {}             // NOLINT
  bool empty() const { return path.empty(); }
  bool operator==(const Picture&) const = default;
};

// True when assets/<path>.svg exists.
bool PictureExists(const std::string& path);

template <>
struct FieldCodec<Picture> {
  static void Read(const json& j, Picture& v, ResolveContext&) {
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) { v.path.clear(); return; }
    if (!j.is_string()) throw FieldError("expected a picture path, got " + j.dump());
    std::string p = j.get<std::string>();
    if (!PictureExists(p)) throw FieldError("missing picture \"" + p + "\"");
    v.path = p;
  }
  static json Write(const Picture& v) { return v.path; }
  static void Remap(Picture&, ResolveContext&) {}
};

}  // namespace ty
