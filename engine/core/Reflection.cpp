/*
 * Supports the type table that loading, lookup by name and state dumps share. Each type's record
 * points to its base, so lookups climb that chain from the most derived type. The registry maps
 * names to these records without owning them, so a registered record must outlive its use.
 */
#include "engine/core/Reflection.h"

#include <cstdio>

#include "engine/core/Object.h"

namespace ty {

// Built by putting each parent's name in front, root first. Siblings with equal names give equal
// paths.
std::string ObjectPath(const GameObject* obj) {
  if (!obj) return "";
  std::string path = obj->name;
  for (const GameObject* p = obj->parent(); p; p = p->parent()) path = p->name + "/" + path;
  return path;
}

// The caller checks the array's size first, since indexing a const array past its end is
// undefined.
float ReadNumberAt(const json& j, size_t i, const char* what) {
  if (!j[i].is_number()) throw FieldError(std::string(what) + " must be a number, got " + j[i].dump());
  return j[i].get<float>();
}

void FieldCodec<Color>::Read(const json& j, Color& v, ResolveContext&) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    unsigned r = 0, g = 0, b = 0, a = 255;
    // The size test matters because sscanf ignores trailing text. "#ffcc00" gives 255, 204, 0, so
    // 1, 0.8, 0 with alpha 1.
    bool ok = (s.size() == 7 && std::sscanf(s.c_str(), "#%02x%02x%02x", &r, &g, &b) == 3) ||
              (s.size() == 9 && std::sscanf(s.c_str(), "#%02x%02x%02x%02x", &r, &g, &b, &a) == 4);
    if (!ok) throw FieldError("expected a colour like \"#ffcc00\", got " + j.dump());
    v = {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
    return;
  }
  if (!j.is_array() || (j.size() != 3 && j.size() != 4))
    throw FieldError("expected [r, g, b, a] or \"#rrggbb\", got " + j.dump());
  v = {ReadNumberAt(j, 0, "r"), ReadNumberAt(j, 1, "g"), ReadNumberAt(j, 2, "b"),
       j.size() == 4 ? ReadNumberAt(j, 3, "a") : 1.f};
}

// An empty result means accepted. Float takes 2 as well as 2.5, but Int refuses 2.0.
std::string MethodInfo::CheckArgument(const json& a) const {
  switch (arg) {
    case Arg::None:
      return a.is_null() ? "" : name + " takes no argument";
    case Arg::Int:
      return a.is_number_integer() ? "" : name + " needs a whole number, got " + a.dump();
    case Arg::Float:
      return a.is_number() ? "" : name + " needs a number, got " + a.dump();
    case Arg::String:
      return a.is_string() ? "" : name + " needs a text, got " + a.dump();
  }
  return "";
}

// A derived field hides a base field of the same name here, while ForEachField visits both.
const FieldInfo* TypeInfo::FindField(const std::string& n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (auto& f : t->fields)
      if (f.name == n) return &f;
  return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(const std::string& n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (auto& m : t->methods)
      if (m.name == n) return &m;
  return nullptr;
}

void TypeInfo::ForEachField(const std::function<void(const FieldInfo&)>& fn) const {
  if (base) base->ForEachField(fn);
  for (auto& f : fields) fn(f);
}

// Compares addresses, so each type needs a single TypeInfo.
bool TypeInfo::IsA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t == &other) return true;
  return false;
}

TypeRegistry& TypeRegistry::Get() {
  static TypeRegistry r;
  return r;
}

void TypeRegistry::Add(const TypeInfo* type) { types_[type->name] = type; }

const TypeInfo* TypeRegistry::Find(const std::string& name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : it->second;
}

}  // namespace ty
