#pragma once
// Component types register themselves with their settable fields and their
// argument-free operations. The scene loader, the --set overrides, Instantiate,
// scene buttons, Invoke-by-name and the state dump all go through this table.
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace ty {

using json = nlohmann::json;
class Component;
class GameObject;

// Thrown by field readers; the loader adds file, object and field.
struct FieldError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// How references are resolved while fields are read or copied.
struct ResolveContext {
  // Finds an object by path from the root or by name; null when nothing matches.
  std::function<GameObject*(const std::string&)> find;
  // When copying an object tree: maps an original object to its copy (or
  // returns the original when it lies outside the copied tree).
  std::function<GameObject*(GameObject*)> remap;
};

// Writes a reference the way the loader reads it: the object's path.
std::string ObjectPath(const GameObject* obj);

// ---- Field codecs -----------------------------------------------------------
template <class T, class = void>
struct FieldCodec;  // specialise for every field type

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
  static void Read(const json& j, T& v, ResolveContext&) {
    if (!j.is_number()) throw FieldError("expected a number, got " + j.dump());
    v = j.get<T>();
  }
  static json Write(const T& v) { return v; }
  static void Remap(T&, ResolveContext&) {}
};

template <>
struct FieldCodec<bool> {
  static void Read(const json& j, bool& v, ResolveContext&) {
    if (j.is_boolean()) v = j.get<bool>();
    else if (j.is_number_integer()) v = j.get<int>() != 0;
    else throw FieldError("expected true or false, got " + j.dump());
  }
  static json Write(const bool& v) { return v; }
  static void Remap(bool&, ResolveContext&) {}
};

template <>
struct FieldCodec<std::string> {
  static void Read(const json& j, std::string& v, ResolveContext&) {
    if (j.is_null()) { v.clear(); return; }
    if (!j.is_string()) throw FieldError("expected a string, got " + j.dump());
    v = j.get<std::string>();
  }
  static json Write(const std::string& v) { return v; }
  static void Remap(std::string&, ResolveContext&) {}
};

float ReadNumberAt(const json& j, size_t i, const char* what);

template <>
struct FieldCodec<Vec2> {
  static void Read(const json& j, Vec2& v, ResolveContext&) {
    if (!j.is_array() || j.size() != 2) throw FieldError("expected [x, y], got " + j.dump());
    v = {ReadNumberAt(j, 0, "x"), ReadNumberAt(j, 1, "y")};
  }
  static json Write(const Vec2& v) { return json::array({v.x, v.y}); }
  static void Remap(Vec2&, ResolveContext&) {}
};

template <>
struct FieldCodec<Vec3> {
  static void Read(const json& j, Vec3& v, ResolveContext&) {
    if (!j.is_array() || (j.size() != 2 && j.size() != 3))
      throw FieldError("expected [x, y] or [x, y, z], got " + j.dump());
    v = {ReadNumberAt(j, 0, "x"), ReadNumberAt(j, 1, "y"), j.size() == 3 ? ReadNumberAt(j, 2, "z") : 0.f};
  }
  static json Write(const Vec3& v) { return json::array({v.x, v.y, v.z}); }
  static void Remap(Vec3&, ResolveContext&) {}
};

// Colours are [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldCodec<Color> {
  static void Read(const json& j, Color& v, ResolveContext&);
  static json Write(const Color& v) { return json::array({v.r, v.g, v.b, v.a}); }
  static void Remap(Color&, ResolveContext&) {}
};

template <>
struct FieldCodec<Rect> {
  static void Read(const json& j, Rect& v, ResolveContext&) {
    if (!j.is_array() || j.size() != 4) throw FieldError("expected [x, y, w, h], got " + j.dump());
    v = {ReadNumberAt(j, 0, "x"), ReadNumberAt(j, 1, "y"), ReadNumberAt(j, 2, "w"),
         ReadNumberAt(j, 3, "h")};
  }
  static json Write(const Rect& v) { return json::array({v.x, v.y, v.w, v.h}); }
  static void Remap(Rect&, ResolveContext&) {}
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static void Read(const json& j, std::vector<T>& v, ResolveContext& ctx) {
    if (!j.is_array()) throw FieldError("expected a list, got " + j.dump());
    std::vector<T> out(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      try {
        FieldCodec<T>::Read(j[i], out[i], ctx);
      } catch (const FieldError& e) {
        throw FieldError("element " + std::to_string(i) + ": " + e.what());
      }
    }
    v = std::move(out);
  }
  static json Write(const std::vector<T>& v) {
    json a = json::array();
    for (const auto& e : v) a.push_back(FieldCodec<T>::Write(e));
    return a;
  }
  static void Remap(std::vector<T>& v, ResolveContext& ctx) {
    for (auto& e : v) FieldCodec<T>::Remap(e, ctx);
  }
};

// Enumerations declare their names once with TY_ENUM_NAMES; they read from a
// name or a number and write as the name.
template <class E>
struct EnumNames;  // static constexpr std::pair<E, const char*> values[]

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static void Read(const json& j, E& v, ResolveContext&) {
    if (j.is_number_integer()) { v = static_cast<E>(j.get<int>()); return; }
    if (j.is_string()) {
      for (const auto& [value, name] : EnumNames<E>::values)
        if (j.get<std::string>() == name) { v = value; return; }
    }
    std::string names;
    for (const auto& [value, name] : EnumNames<E>::values) names += std::string(names.empty() ? "" : ", ") + name;
    throw FieldError("expected one of " + names + ", got " + j.dump());
  }
  static json Write(const E& v) {
    for (const auto& [value, name] : EnumNames<E>::values)
      if (value == v) return name;
    return static_cast<int>(v);
  }
  static void Remap(E&, ResolveContext&) {}
};

#define TY_ENUM_NAMES(E, ...)                                              \
  template <>                                                              \
  struct ty::EnumNames<E> {                                                \
    static constexpr std::pair<E, const char*> values[] = {__VA_ARGS__};   \
  }

// Plain structs of fields (a motor record, a spring) read from and write to a
// JSON object. Specialise StructFields with kIsStruct and an Apply that calls
// fn(name, member) for each member:
//   template <> struct ty::StructFields<JointMotor2D> {
//     static constexpr bool kIsStruct = true;
//     static void Apply(JointMotor2D& m, auto&& fn) { fn("motorSpeed", m.motorSpeed); ... }
//   };
template <class S>
struct StructFields;

template <class S>
struct FieldCodec<S, std::void_t<decltype(StructFields<S>::kIsStruct)>> {
  static void Read(const json& j, S& v, ResolveContext& ctx) {
    if (!j.is_object()) throw FieldError("expected an object, got " + j.dump());
    for (auto it = j.begin(); it != j.end(); ++it) {
      bool found = false;
      StructFields<S>::Apply(v, [&](const char* name, auto& member) {
        if (it.key() == name) {
          found = true;
          try {
            FieldCodec<std::decay_t<decltype(member)>>::Read(it.value(), member, ctx);
          } catch (const FieldError& e) {
            throw FieldError(std::string(name) + ": " + e.what());
          }
        }
      });
      if (!found) throw FieldError("unknown member '" + it.key() + "'");
    }
  }
  static json Write(const S& v) {
    json o = json::object();
    StructFields<S>::Apply(const_cast<S&>(v), [&](const char* name, auto& member) {
      o[name] = FieldCodec<std::decay_t<decltype(member)>>::Write(member);
    });
    return o;
  }
  static void Remap(S& v, ResolveContext& ctx) {
    StructFields<S>::Apply(v, [&](const char*, auto& member) {
      FieldCodec<std::decay_t<decltype(member)>>::Remap(member, ctx);
    });
  }
};

// ---- Type table ---------------------------------------------------------------
struct FieldInfo {
  std::string name;
  std::function<void(Component&, const json&, ResolveContext&)> read;  // throws FieldError
  std::function<json(const Component&)> write;
  std::function<void(const Component& from, Component& to, ResolveContext&)> copy;
};

// An operation that scene buttons and delayed calls can name. Most take no
// argument; some take one int, float or string (a world button passes its
// world number), given as JSON by the caller.
struct MethodInfo {
  enum class Arg { None, Int, Float, String };
  std::string name;
  std::function<void(Component&)> call;  // with no argument (or the type's zero value)
  Arg arg = Arg::None;
  std::function<void(Component&, const json&)> callWith;  // throws FieldError on a bad argument
  // Checks that an argument suits this operation; empty when it does.
  std::string CheckArgument(const json& argument) const;
};

struct TypeInfo {
  std::string name;
  const TypeInfo* base = nullptr;
  std::function<std::shared_ptr<Component>()> create;  // null for abstract types
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;
  // Component::Callback bits of the calls this type does not override
  // (fixed at registration; see Component::Listens).
  uint32_t notListening = 0;

  const FieldInfo* FindField(const std::string& n) const;
  const MethodInfo* FindMethod(const std::string& n) const;
  // Every field, the base type's first.
  void ForEachField(const std::function<void(const FieldInfo&)>& fn) const;
  bool IsA(const TypeInfo& other) const;
};

class TypeRegistry {
 public:
  static TypeRegistry& Get();
  void Add(const TypeInfo* type);
  const TypeInfo* Find(const std::string& name) const;
  const std::map<std::string, const TypeInfo*>& All() const { return types_; }

 private:
  std::map<std::string, const TypeInfo*> types_;
};

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class C, class F>
  TypeBuilder& Field(const char* name, F C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    info_.fields.push_back(FieldInfo{
        name,
        [member](Component& c, const json& j, ResolveContext& ctx) {
          FieldCodec<F>::Read(j, static_cast<T&>(c).*member, ctx);
        },
        [member](const Component& c) { return FieldCodec<F>::Write(static_cast<const T&>(c).*member); },
        [member](const Component& from, Component& to, ResolveContext& ctx) {
          F& dst = static_cast<T&>(to).*member;
          dst = static_cast<const T&>(from).*member;
          FieldCodec<F>::Remap(dst, ctx);
        }});
    return *this;
  }

  // A field reached through accessors (for values kept elsewhere, such as a
  // physics body's velocity).
  template <class F>
  TypeBuilder& Property(const char* name, std::function<F(const T&)> get,
                        std::function<void(T&, const F&)> set) {
    info_.fields.push_back(FieldInfo{
        name,
        [set](Component& c, const json& j, ResolveContext& ctx) {
          F v{};
          FieldCodec<F>::Read(j, v, ctx);
          set(static_cast<T&>(c), v);
        },
        [get](const Component& c) { return FieldCodec<F>::Write(get(static_cast<const T&>(c))); },
        [get, set](const Component& from, Component& to, ResolveContext& ctx) {
          F v = get(static_cast<const T&>(from));
          FieldCodec<F>::Remap(v, ctx);
          set(static_cast<T&>(to), v);
        }});
    return *this;
  }

  template <class C>
  TypeBuilder& Method(const char* name, void (C::*fn)()) {
    static_assert(std::is_base_of_v<C, T>);
    return Operation(name, [fn](T& c) { (c.*fn)(); });
  }
  // Calls (Component::Callback bits) the type overrides but never uses, so
  // the engine leaves them out of its per-frame calls (Component::Listens).
  TypeBuilder& Unused(uint32_t callbacks) {
    info_.notListening |= callbacks;
    return *this;
  }
  // An argument-free operation given as a closure, for operations declared
  // as data (a family row's button operations).
  TypeBuilder& Operation(const char* name, std::function<void(T&)> fn) {
    MethodInfo m;
    m.name = name;
    m.call = [fn](Component& c) { fn(static_cast<T&>(c)); };
    m.callWith = [fn](Component& c, const json&) { fn(static_cast<T&>(c)); };
    info_.methods.push_back(std::move(m));
    return *this;
  }
  template <class C, class A>
  TypeBuilder& Method(const char* name, void (C::*fn)(A)) {
    static_assert(std::is_base_of_v<C, T>);
    using V = std::decay_t<A>;
    MethodInfo m;
    m.name = name;
    if constexpr (std::is_same_v<V, int>) m.arg = MethodInfo::Arg::Int;
    else if constexpr (std::is_same_v<V, float>) m.arg = MethodInfo::Arg::Float;
    else {
      static_assert(std::is_same_v<V, std::string>, "operations take no argument or an int, float or string");
      m.arg = MethodInfo::Arg::String;
    }
    m.call = [fn](Component& c) { (static_cast<T&>(c).*fn)(V{}); };
    m.callWith = [fn](Component& c, const json& j) {
      V v{};
      ResolveContext ctx;
      FieldCodec<V>::Read(j, v, ctx);
      (static_cast<T&>(c).*fn)(v);
    };
    info_.methods.push_back(std::move(m));
    return *this;
  }

 private:
  TypeInfo& info_;
};

}  // namespace ty
