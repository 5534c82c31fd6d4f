/*
 * Turns live objects into JSON in two ways: whole-state dumps, and single values picked out by a
 * textual path. Both draw on the same sources, the kObjectFields table for what the object itself
 * holds and the reflected field table of each component type, so a value reads the same either
 * way. A path is parsed once by ParseFieldPath, which checks type and field, and can then be read
 * repeatedly by ReadField, which walks the remaining steps through the JSON value. Nothing here
 * changes an object.
 */
#include "engine/automation/StateDump.h"

#include <cctype>
#include <cmath>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"

namespace ty {

namespace {

json Vec(Vec3 v) { return json::array({v.x, v.y, v.z}); }

// What an object says of itself besides its components: in every dump, and
// readable by scripts as Transform.NAME and GameObject.NAME.
struct ObjectField {
  const char* group;
  const char* name;
  // A plain function pointer, so the lambdas in the table below can't capture; each works from the
  // object it is given.
  json (*read)(const GameObject&);
};

// DumpObject writes these under the name alone, without the group, so a name must be unique across
// both groups and differ from "name", "path", "components" and "ui", or one value overwrites the
// other.
constexpr ObjectField kObjectFields[] = {
    {"GameObject", "tag", [](const GameObject& g) { return json(g.tag); }},
    {"GameObject", "layer", [](const GameObject& g) { return json(g.layer); }},
    {"GameObject", "activeSelf", [](const GameObject& g) { return json(g.activeSelf()); }},
    {"GameObject", "activeInHierarchy", [](const GameObject& g) { return json(g.activeInHierarchy()); }},
    {"Transform", "position", [](const GameObject& g) { return Vec(g.transform().position()); }},
    {"Transform", "rotation", [](const GameObject& g) { return json(g.transform().rotation()); }},
    {"Transform", "localPosition", [](const GameObject& g) { return Vec(g.transform().localPosition()); }},
    {"Transform", "localRotation", [](const GameObject& g) { return json(g.transform().localRotation()); }},
    {"Transform", "localScale", [](const GameObject& g) { return Vec(g.transform().localScale()); }},
    {"Transform", "childCount", [](const GameObject& g) { return json(g.transform().childCount()); }},
};

const ObjectField* FindObjectField(const std::string& group, const std::string& name) {
  for (const auto& f : kObjectFields)
    if (group == f.group && name == f.name) return &f;
  return nullptr;
}

json RectJson(const Rect& r) { return json::array({r.x, r.y, r.w, r.h}); }

// Where a UI object is on screen, for layout checks: its hit rectangle, its
// own size unturned (an animated tilt widens the rectangle, not the picture),
// the picture as drawn, and whether a press on it goes to a handler of its own.
json DumpUI(const GameObject& g) {
  UILayout l;
  // The null JSON value tells DumpObject to leave out the "ui" key altogether.
  if (!ComputeUILayout(&g, l)) return nullptr;
  const Affine2D& m = l.hitToScreen;
  // The lengths of the transform's two axes give the scale without the turn: with a = 0, b = 2 (a
  // quarter turn at double size) a width of 100 gives hypot(0, 2) * 100 = 200.
  json ui = {{"screenRect", RectJson(ScreenBounds(m, l.rect))},
             {"size", json::array({l.rect.w * std::hypot(m.a, m.b), l.rect.h * std::hypot(m.c, m.d)})}};
  if (auto* image = g.GetComponent<Image>(); image && !image->sprite.empty())
    ui["drawnRect"] = RectJson(ScreenBounds(m, image->DrawnRect(l.rect)));
  bool handler = false;
  for (const auto& c : g.components())
    if (!g.IsRemoved(c.get()) && c->enabled() && dynamic_cast<PointerHandler*>(c.get())) handler = true;
  ui["pointerTarget"] = handler;
  return ui;
}

json DumpScene(const Scene& scene) {
  json list = json::array();
  scene.ForEach([&](GameObject& g) { list.push_back(DumpObject(g)); });
  return list;
}

// The cast matters: isalnum is undefined for negative values, which a plain char holds for
// non-ASCII bytes where char is signed.
bool IsWord(char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'; }

// Vectors, rectangles and colours are written as lists.
int ElementOfLetter(const std::string& m) {
  // "w" is 2, not 3, because it means width in the order RectJson writes: x, y, w, h. The lookup
  // doesn't know what kind of list it serves, so .r on a position reads the same element as .x.
  static const std::pair<const char*, int> kLetters[] = {{"x", 0}, {"y", 1}, {"z", 2}, {"w", 2}, {"h", 3},
                                                         {"r", 0}, {"g", 1}, {"b", 2}, {"a", 3}};
  for (const auto& [letter, i] : kLetters)
    if (m == letter) return i;
  return -1;
}

}  // namespace

json DumpObject(const GameObject& g) {
  json o = {{"name", g.name}, {"path", ObjectPath(&g)}};
  for (const auto& f : kObjectFields) o[f.name] = f.read(g);
  json comps = json::array();
  for (const auto& c : g.components()) {
    if (g.IsRemoved(c.get())) continue;
    json fields = json::object();
    c->Type().ForEachField([&](const FieldInfo& f) {
      // A field that throws leaves its message as its value, so one bad field doesn't cost the
      // rest of the dump.
      try {
        fields[f.name] = f.write(*c);
      } catch (const std::exception& e) {
        fields[f.name] = std::string("<unreadable: ") + e.what() + ">";
      }
    });
    comps.push_back({{"type", c->Type().name}, {"enabled", c->enabled()}, {"fields", std::move(fields)}});
  }
  o["components"] = std::move(comps);
  if (json ui = DumpUI(g); !ui.is_null()) o["ui"] = std::move(ui);
  return o;
}

json DumpState(Engine& engine) {
  return {{"scene", engine.activeScene().name()},
          {"frame", Time::frameCount},
          {"time", Time::time},
          {"objects", DumpScene(engine.activeScene())},
          {"persistent", DumpScene(engine.persistentScene())},
          {"settings", engine.settings().All()}};
}

bool WriteStateDump(Engine& engine, const std::string& path, std::string& error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // The state is built only if the file opened; by then an earlier file of that name has been
  // emptied.
  if (out) out << DumpState(engine).dump(2) << '\n';
  if (!out) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// Splits the text first, then checks the names. "EdgeCollider2D.points[3][0]" gives type
// EdgeCollider2D, field points and the steps 3 and 0. On failure, out keeps whatever was parsed so
// far.
bool ParseFieldPath(const std::string& text, FieldPath& out, std::string& error) {
  out = FieldPath{};
  out.text = text;
  size_t i = 0;
  // Takes the word at i and moves i past it. With no word character there it returns an empty
  // string and leaves i alone, which the callers test for.
  auto word = [&] {
    const size_t from = i;
    while (i < text.size() && IsWord(text[i])) ++i;
    return text.substr(from, i - from);
  };
  out.type = word();
  if (out.type.empty() || i >= text.size() || text[i] != '.') {
    error = "expected Type.field, got \"" + text + "\"";
    return false;
  }
  ++i;
  out.field = word();
  if (out.field.empty()) {
    error = "expected a field name after \"" + out.type + ".\"";
    return false;
  }
  while (i < text.size()) {
    FieldPath::Step step;
    if (text[i] == '.') {
      ++i;
      step.member = word();
      if (step.member.empty()) {
        error = "expected a member name at \"" + text.substr(0, i) + "\"";
        return false;
      }
    } else if (text[i] == '[') {
      const size_t close = text.find(']', i);
      const std::string digits = close == std::string::npos ? "" : text.substr(i + 1, close - i - 1);
      // A missing bracket also ends up here as empty digits, so close + 1 below never works on
      // npos. Six digits at most keep stoi within int.
      if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos) {
        error = "expected [INDEX] at \"" + text.substr(0, i + 1) + "\"";
        return false;
      }
      step.index = std::stoi(digits);
      i = close + 1;
    } else {
      error = "unexpected \"" + text.substr(i, 1) + "\" in \"" + text + "\"";
      return false;
    }
    out.steps.push_back(std::move(step));
  }
  // The object's own fields under that group name; none for a component type.
  std::string names;
  for (const auto& f : kObjectFields)
    if (out.type == f.group) names += std::string(names.empty() ? "" : ", ") + f.name;
  if (!names.empty()) {
    // The object's own groups are tried before the registry and return with component still null,
    // which is how ReadField tells the two kinds apart.
    if (FindObjectField(out.type, out.field)) return true;
    error = out.type + " has no field \"" + out.field + "\" (it has " + names + ")";
    return false;
  }
  out.component = TypeRegistry::Get().Find(out.type);
  if (!out.component) {
    error = "unknown component type \"" + out.type + "\"";
    return false;
  }
  if (!out.component->FindField(out.field)) {
    error = out.type + " has no field \"" + out.field + "\"";
    return false;
  }
  // The steps stay unchecked, since whether they fit depends on the value found at read time.
  return true;
}

// Uses out as the cursor: it starts as the whole field and is narrowed by each step, so after a
// failure it may hold an intermediate value. For Transform.position.y at [3, 7, 0], "y" becomes
// element 1 and out ends as 7.
FieldRead ReadField(const GameObject& obj, const FieldPath& path, json& out, std::string& why) {
  if (!path.component) {
    const ObjectField* f = FindObjectField(path.type, path.field);
    if (!f) {
      why = path.type + " has no field \"" + path.field + "\"";
      return FieldRead::Bad;
    }
    out = f->read(obj);
  } else {
    const Component* c = obj.GetComponent(*path.component);
    if (!c) {
      why = "\"" + obj.name + "\" has no " + path.type;
      return FieldRead::Absent;
    }
    const FieldInfo* f = path.component->FindField(path.field);
    if (!f) {
      why = path.type + " has no field \"" + path.field + "\"";
      return FieldRead::Bad;
    }
    try {
      out = f->write(*c);
    } catch (const std::exception& e) {
      why = path.type + "." + path.field + " cannot be read: " + e.what();
      return FieldRead::Bad;
    }
  }
  std::string at = path.type + "." + path.field;
  for (const auto& step : path.steps) {
    const std::string next = step.member.empty() ? at + "[" + std::to_string(step.index) + "]" : at + "." + step.member;
    if (out.is_object() && !step.member.empty()) {
      // Asked first because operator[] on a non-const object would insert a missing key as null,
      // and the path would then seem to read null.
      if (!out.contains(step.member)) {
        why = at + " has no member \"" + step.member + "\"";
        return FieldRead::Bad;
      }
      // The inner value lives inside out, so it is copied to its own variable before out is
      // replaced.
      json inner = out[step.member];
      out = std::move(inner);
    } else if (out.is_array()) {
      const int i = step.member.empty() ? step.index : ElementOfLetter(step.member);
      // Must come before the size test: -1 cast to size_t is huge and would be reported as Absent,
      // something worth waiting for, instead of Bad.
      if (i < 0) {
        why = at + " is a list: use [INDEX] (or .x .y .z)";
        return FieldRead::Bad;
      }
      if (static_cast<size_t>(i) >= out.size()) {
        why = at + " has " + std::to_string(out.size()) + " elements, so no " + next;
        return FieldRead::Absent;
      }
      json inner = out[static_cast<size_t>(i)];
      out = std::move(inner);
    } else {
      // next begins with at, so cutting that length off leaves just the failing step, such as ".x"
      // or "[2]".
      why = at + " is " + out.dump() + ", which has no " + next.substr(at.size());
      return FieldRead::Bad;
    }
    at = next;
  }
  // Scripts compare single values, so a path that stops at a list or struct is refused; null
  // passes as a value.
  if (out.is_object() || out.is_array()) {
    why = at + " is " + (out.is_array() ? "a list" : "a struct") + ": name one of its " +
          (out.is_array() ? "elements" : "members");
    return FieldRead::Bad;
  }
  return FieldRead::Ok;
}

}  // namespace ty
