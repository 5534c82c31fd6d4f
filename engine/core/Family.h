#pragma once
// Families of near-identical component classes: one mechanism (the base
// component), one table of rows with named fields, and one line per class.
//
// The base declares `using Row = ...;`, a struct whose first member is
// `const char* name` (the macro fills it with the class name), takes the row
// in a protected constructor, and may declare
// `template <class T> static void RegisterRow(ty::TypeBuilder<T>&, const Row&)`
// to register the fields and operations the row names (TypeBuilder::Field
// with a name taken from the row, TypeBuilder::Operation with a closure).
// A joystick family, say:
//
//   // controls/Joystick.h
//   struct JoystickRow {
//     const char* name;
//     float range;
//     const char* axisField;  // the scene's name for the stick's value
//     std::vector<ty::FamilyOperation<Joystick>> operations = {};
//   };
//   class Joystick : public ty::Component { ... using Row = JoystickRow; ... };
//   TY_FAMILY_CLASS(World2Level3Joystick, Joystick)
//
//   // controls/Joystick.cpp, the family's table, one row a class
//   TY_FAMILY_ROW(World2Level3Joystick, .range = 2, .axisField = "ArmDirX")
//
// The fields of a row are written in the order the struct declares them.
// A class that must also carry class-level statics or fields of its own
// writes its body around TY_FAMILY_MEMBER; a static
// `ReflectOwn(ty::TypeBuilder<Class>&)` there registers those fields.
// Family<Base>::Rows() lists the rows in table order, for tests and look-ups.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace ty {

// An operation that scenes bind, as a row's data.
template <class Base>
struct FamilyOperation {
  const char* name;
  std::function<void(Base&)> run;
};

template <class Base>
class Family {
 public:
  using Row = typename Base::Row;

  static const std::vector<std::reference_wrapper<const Row>>& Rows() { return rows(); }
  static const Row* Find(const std::string& name) {
    for (const Row& r : rows())
      if (name == r.name) return &r;
    return nullptr;
  }
  // Creatable registered types of the family without a row (a class given
  // the family's base by hand, say): empty while the table is whole.
  static std::vector<std::string> Unlisted() {
    std::vector<std::string> out;
    for (const auto& [name, type] : TypeRegistry::Get().All())
      if (type->create && type->IsA(Base::StaticType()) && !Find(name)) out.push_back(name);
    return out;
  }
  static bool Add(const Row& row) {
    rows().push_back(std::cref(row));
    return true;
  }

 private:
  static std::vector<std::reference_wrapper<const Row>>& rows() {
    static std::vector<std::reference_wrapper<const Row>> all;
    return all;
  }
};

// Registers each operation of a row under its name.
template <class T, class Base>
void RegisterOperations(TypeBuilder<T>& t, const std::vector<FamilyOperation<Base>>& operations) {
  for (const FamilyOperation<Base>& op : operations) t.Operation(op.name, op.run);
}

// A family whose Update or FixedUpdate does nothing for some rows (it
// returns at once): a member of such a row is not called for it, unless the
// member class overrides the call itself.
template <class T, class Base>
void RowLeavesUnused(TypeBuilder<T>& t, bool update, bool fixedUpdate) {
  uint32_t unused = 0;
  if (update && std::is_same_v<decltype(&T::Update), decltype(&Base::Update)>)
    unused |= Component::kUpdate;
  if (fixedUpdate && std::is_same_v<decltype(&T::FixedUpdate), decltype(&Base::FixedUpdate)>)
    unused |= Component::kFixedUpdate;
  t.Unused(unused);
}

namespace detail {
template <class C>
void ReflectFamilyMember(TypeBuilder<C>& t) {
  if constexpr (requires { C::Super::RegisterRow(t, C::kRow); }) C::Super::RegisterRow(t, C::kRow);
  if constexpr (requires { C::ReflectOwn(t); }) C::ReflectOwn(t);
}
}  // namespace detail

}  // namespace ty

// In a class body: the member's type and its row.
#define TY_FAMILY_MEMBER(Class, Base) \
  TY_COMPONENT(Class, Base)           \
 public:                              \
  static const Base::Row kRow;        \
  Class() : Base(kRow) {}

// A whole member class in one line (in the family's header).
#define TY_FAMILY_CLASS(Class, Base) \
  class Class : public Base {        \
    TY_FAMILY_MEMBER(Class, Base)    \
  };

// The member's row, given by its named fields, and its registration (in the
// family's .cpp, where the table is).
#define TY_FAMILY_ROW(Class, ...)                            \
  const Class::Row Class::kRow{.name = #Class, __VA_ARGS__}; \
  static const bool ty_family_row_##Class [[maybe_unused]] = \
      ::ty::Family<Class::Super>::Add(Class::kRow);          \
  TY_REGISTER(Class) {                                       \
    ::ty::detail::ReflectFamilyMember<Class>(t);             \
  }
