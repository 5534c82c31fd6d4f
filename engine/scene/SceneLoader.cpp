/*
 * Turns scene and prefab JSON into object trees in two passes. Build walks the forms recursively,
 * creates the objects under an inactive holder and queues component field values; Finish then
 * reads the queue, when a reference can also find objects placed later in the file, and moves the
 * finished trees to their destination. A Loader serves a single load: both passes share its
 * placement records and queue, and Finish ends it by giving up the holder. Refused input travels
 * as a LoadError to the entry points, which turn it into a false or null result with a message.
 */
#include "engine/scene/SceneLoader.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <tuple>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace ty {

namespace {

// LoadSceneFile and LoadPrefab catch this type alone, so the code below turns the exceptions of
// codecs and of the JSON parser into it, adding the file and object they concern.
struct LoadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Hostile files must not crash the loader nor flood the log: trees deeper
// than these are refused, and an error line quotes at most kQuoted
// characters of any text taken from the file.
constexpr int kMaxChildDepth = 64;
// Counted per file, and each child level costs two: the object and the "children" list around it.
// 64 child levels need about 130, so an ordinary tree meets kMaxChildDepth first.
constexpr int kMaxJsonDepth = 256;
constexpr size_t kQuoted = 200;
// Our largest file is a few hundred kB; a huge one would be read whole first.
constexpr uintmax_t kMaxFileBytes = 16u << 20;

// A text of 200 characters stays whole; a longer one keeps its first 197 and gets three dots, so
// the result never exceeds kQuoted.
std::string Clip(const std::string& s) {
  return s.size() <= kQuoted ? s : s.substr(0, kQuoted - 3) + "...";
}

std::string Quote(const std::string& s) {
  return "\"" + Clip(s) + "\"";
}

// An empty parent stands for the top level and adds no separator: "" and "Truck" give "Truck",
// then "Truck" and "Body" give "Truck/Body".
std::string JoinPath(const std::string& parent, const std::string& name) {
  return parent.empty() ? name : parent + "/" + name;
}

// One placed copy of a prefab.
struct Instance {
  // Null until Place has built the whole copy. Only the second pass reads it.
  GameObject* root = nullptr;
  std::string rootName;  // the root's name as its own file writes it
  std::string file;      // "prefabs/<name>.json"
  // The copy whose prefab file holds the placing object; null when a scene file or code placed
  // this one. Resolve and Placement walk outward along it.
  const Instance* outer = nullptr;
  // The file and object path of the placing form. An empty placedFile marks a copy placed by code,
  // where Placement ends its walk.
  std::string placedFile, placedPath;
  // Every object below the root by its path as the prefab file names it,
  // taken before the placement's overrides may rename any: the prefab's own
  // references keep finding them.
  std::vector<std::pair<std::string, GameObject*>> written;

  // With rootName "Truck", both "Body/Wheel1" and "Truck/Body/Wheel1" find the entry
  // "Body/Wheel1". The root itself is not listed in written, so a reference to it is left to
  // FromRoot.
  GameObject* WrittenAt(const std::string& ref) const {
    std::string path = ref;
    if (path.rfind(rootName + "/", 0) == 0) path = path.substr(rootName.size() + 1);
    for (const auto& [p, g] : written)
      if (p == path) return g;
    return nullptr;
  }
  // Matches whole trailing segments: "Wheel1" finds "Body/Wheel1" but not "Body/BigWheel1",
  // because a slash must come right before it. Of several matches the first listed wins.
  GameObject* WrittenNamed(const std::string& name) const {
    for (const auto& [p, g] : written)
      if (p == name || (p.size() > name.size() && p.ends_with("/" + name))) return g;
    return nullptr;
  }
};

// The file a piece of JSON came from, and the prefab copy it describes (null
// for the scene file itself).
struct Where {
  std::string file;
  const Instance* inst = nullptr;
  // The copy that the described objects belong to: the author's own, or the
  // copy that a scene's overrides and added parts change.
  const Instance* context = nullptr;

  // Where the copy sits, so that an error in a shared prefab names its use.
  std::string Placement() const {
    // Names the innermost copy first, for example: (placed as "Truck/Wheel" in prefabs/Truck.json,
    // placed as "Truck" in scenes/Level.json).
    std::string out;
    for (const Instance* i = inst; i && !i->placedFile.empty(); i = i->outer)
      out += (out.empty() ? " (placed as " : ", placed as ") + Quote(i->placedPath) + " in " + i->placedFile;
    return out.empty() ? out : out + ")";
  }
};

// The detail is clipped before the placement is appended, so a long value from the file cannot
// push out the part that tells where the copy sits.
[[noreturn]] void Fail(const Where& w, const std::string& objectPath, const std::string& what) {
  throw LoadError(w.file + ": object " + Quote(objectPath) + ": " + Clip(what) + w.Placement());
}

[[noreturn]] void FailField(const Where& w, const std::string& objectPath, const std::string& type,
                            const std::string& field, const std::string& what) {
  throw LoadError(w.file + ": object " + Quote(objectPath) + ", " + Clip(type) + "." + Clip(field) +
                  ": " + Clip(what) + w.Placement());
}

// A field value waiting for Finish. The value is a copy, but comp relies on its object to keep the
// component alive, and where points into instances_, so the queue must not outlive the Loader.
struct PendingField {
  Component* comp;
  const FieldInfo* field;
  json value;
  Where where;
  std::string objectPath;
};

// Refuses "..", even inside a longer word such as "a..b", and a leading slash. A slash further in
// passes, so a name may point into a subfolder.
bool IsSafeName(const std::string& name) {
  return !name.empty() && name.find("..") == std::string::npos && name.front() != '/';
}

// Builds objects of one file (and the prefabs it places) under an inactive
// holder, so that nothing in the tree gets a lifecycle call while it loads.
class Loader {
 public:
  // During the load the holder is a root of the target scene itself, so either Finish or the
  // destructor has to take it out again.
  Loader(Engine& engine, Scene& into) : engine_(engine), into_(into) {
    holder_ = into_.CreateObject("<loading>");
    holder_->SetActive(false);
  }
  ~Loader() {
    // Finish sets holder_ to null once the trees have moved out, so this detach is for a load that
    // threw before that point.
    if (holder_) into_.DetachRoot(holder_);  // a failed load leaves nothing behind
  }
  Loader(const Loader&) = delete;
  Loader& operator=(const Loader&) = delete;

  void LoadScene(const std::string& name) {
    const std::string label = "scenes/" + name + ".json";
    const std::string path = engine_.scenesDir() + "/" + name + ".json";
    std::error_code ec;
    if (!IsSafeName(name) || !std::filesystem::is_regular_file(path, ec))
      throw LoadError("no scene named " + Clip(name) + " (" + Clip(label) + ")");
    // Set before the file is parsed, so it keeps the new path even when the load fails later.
    into_.sourceFile = path;
    json doc = ReadFile(path, label);
    if (!doc.is_object()) throw LoadError(label + ": expected {\"objects\": [...]}, got " + Kind(doc));
    for (auto it = doc.begin(); it != doc.end(); ++it)
      if (it.key() != "objects") throw LoadError(label + ": unknown key " + Quote(it.key()));
    // A document without "objects" is an empty scene. The conditional yields a temporary json, and
    // binding it to a const reference keeps it alive to the end of the function.
    const json& objects = doc.contains("objects") ? doc["objects"] : json::array();
    if (!objects.is_array()) throw LoadError(label + ": \"objects\" must be a list");
    Where w{label, nullptr};
    for (size_t i = 0; i < objects.size(); ++i) Build(objects[i], holder_, w, "", i);
    Finish(nullptr);
  }

  GameObject* LoadPrefabCopy(const std::string& name, GameObject* parent) {
    const std::string label = "prefabs/" + name + ".json";
    std::error_code ec;
    // PrefabFile makes the same check, but its message would begin with the empty file name of the
    // Where used below.
    if (!IsSafeName(name) || !std::filesystem::is_regular_file(engine_.prefabsDir() + "/" + name + ".json", ec))
      throw LoadError("no prefab named " + Clip(name) + " (" + Clip(label) + ")");
    // Placed by code, not by a file: messages name only the prefab's own files.
    json form = {{"prefab", name}};
    // A made-up form sends the copy through the same checks as one placed by a file. It is built
    // under the holder, so the depth count starts at zero whatever parent is given; Finish
    // attaches it there afterwards.
    GameObject* root = Build(form, holder_, Where{"", nullptr}, "", 0);
    Finish(parent);
    return root;
  }

 private:
  // Shows the value itself, not its type. Text over 60 characters is cut to 57 and three dots.
  static std::string Kind(const json& j) {
    std::string d = j.dump();
    return d.size() > 60 ? d.substr(0, 57) + "..." : d;
  }

  json ReadFile(const std::string& path, const std::string& label) {
    std::error_code ec;
    // If the size cannot be read this check is skipped, and the open below reports a file that
    // cannot be read.
    if (const uintmax_t bytes = std::filesystem::file_size(path, ec); !ec && bytes > kMaxFileBytes)
      throw LoadError(label + ": " + std::to_string(bytes) + " bytes, more than a scene file may hold (" +
                      std::to_string(kMaxFileBytes) + ")");
    std::ifstream in(path);
    if (!in) throw LoadError(label + ": cannot be read");
    // The parser keeps its own stack, but everything that walks the tree
    // afterwards recurses.
    const json::parser_callback_t depthCheck = [&label](int depth, json::parse_event_t event,
                                                        json&) {
      // The parser reports depth 0 for the outermost bracket, so 256 levels pass and the 257th is
      // refused.
      if (depth >= kMaxJsonDepth &&
          (event == json::parse_event_t::object_start || event == json::parse_event_t::array_start))
        throw LoadError(label + ": nested deeper than " + std::to_string(kMaxJsonDepth) +
                        " levels");
      return true;
    };
    // The LoadError from depthCheck is not a json::exception, so it passes this handler with its
    // own message.
    try {
      return json::parse(in, depthCheck, true, /*ignore_comments=*/true);
    } catch (const json::exception& e) {
      std::string msg = e.what();
      if (!msg.empty() && msg.front() == '[') {  // drop the library's "[json.exception...] " tag
        auto close = msg.find("] ");
        if (close != std::string::npos) msg = msg.substr(close + 2);
      }
      throw LoadError(label + ": not valid JSON: " + Clip(msg));
    }
  }

  // A prefab is parsed once per load, and later placements share the result. Map nodes do not
  // move, so the returned reference stays valid while nested placements add more files.
  const json& PrefabFile(const std::string& name, const Where& where, const std::string& objectPath) {
    auto it = prefabs_.find(name);
    if (it != prefabs_.end()) return it->second;
    const std::string label = "prefabs/" + name + ".json";
    const std::string path = engine_.prefabsDir() + "/" + name + ".json";
    std::error_code ec;
    if (!IsSafeName(name) || !std::filesystem::is_regular_file(path, ec))
      Fail(where, objectPath, "no prefab named " + Quote(name) + " (" + label + ")");
    json doc;
    try {
      doc = ReadFile(path, label);
    } catch (const LoadError& e) {
      // ReadFile knows only the label, so the chain of placements is added here.
      throw LoadError(e.what() + where.Placement());
    }
    if (!doc.is_object()) throw LoadError(label + ": expected one object (the prefab's root), got " + Kind(doc));
    return prefabs_.emplace(name, std::move(doc)).first->second;
  }

  static void CheckKeys(const json& form, const std::set<std::string>& allowed, const Where& w,
                        const std::string& path) {
    for (auto it = form.begin(); it != form.end(); ++it)
      if (!allowed.count(it.key())) Fail(w, path, "unknown key " + Quote(it.key()));
  }

  // The order of steps matters. The form's own keys come first, then its overrides, so a ""
  // override wins over a tag or position given beside it. Added components and children come last,
  // so override paths and "[i]" indices are looked up before this form's own additions exist.
  GameObject* Build(const json& form, GameObject* parent, const Where& where, const std::string& parentPath,
                    size_t index) {
    // Without a usable name the position in the list identifies the form: the third child of
    // "Truck" is reported as "Truck/#2".
    if (!form.is_object())
      Fail(where, JoinPath(parentPath, "#" + std::to_string(index)), "expected an object, got " + Kind(form));
    static const std::set<std::string> kKeys = {"name",       "tag",      "layer",    "active",
                                                "position",   "rotation", "scale",    "components",
                                                "children",   "prefab",   "overrides"};
    std::string name = "GameObject";
    if (form.contains("name")) {
      if (!form["name"].is_string())
        Fail(where, JoinPath(parentPath, "#" + std::to_string(index)), "name must be a string");
      name = form["name"].get<std::string>();
    }
    std::string path = JoinPath(parentPath, name);
    // An unnamed placement is reported under its prefab's name until Place returns and the real
    // root name is known.
    if (!form.contains("name") && form.contains("prefab") && form["prefab"].is_string())
      path = JoinPath(parentPath, form["prefab"].get<std::string>());
    CheckKeys(form, kKeys, where, path);
    int depth = 0;
    // Walks the real parents, so levels add up across nested prefab files, which the JSON depth
    // limit cannot see. A top-level object has depth 0; a chain of 64 objects passes and the 65th
    // is refused.
    for (GameObject* g = parent; g && g != holder_; g = g->parent()) ++depth;
    if (depth >= kMaxChildDepth)
      Fail(where, path,
           "children nested deeper than " + std::to_string(kMaxChildDepth) + " levels");

    GameObject* obj = nullptr;
    const Instance* inst = nullptr;
    if (form.contains("prefab")) {
      std::tie(obj, inst) = Place(form, parent, where, path);
      path = JoinPath(parentPath, obj->name);
      // Renames the root only after Place has recorded the copy. inst.rootName keeps the name from
      // the prefab file, so references written there still find the root by it.
      if (form.contains("name")) {
        obj->name = name;
        path = JoinPath(parentPath, name);
      }
    } else {
      if (form.contains("overrides")) Fail(where, path, "\"overrides\" need a \"prefab\" to change");
      obj = into_.CreateObject(name, parent);
    }
    // What this form adds to a copy belongs to that copy.
    const Where here{where.file, where.inst, inst ? inst : where.context};
    ApplyObjectKeys(obj, form, here, path);
    if (inst && form.contains("overrides")) ApplyOverrides(obj, form["overrides"], here, path);
    if (form.contains("components")) AddComponents(obj, form["components"], here, path);
    if (form.contains("children")) BuildChildren(obj, form["children"], here, path);
    return obj;
  }

  void BuildChildren(GameObject* obj, const json& list, const Where& where, const std::string& path) {
    if (!list.is_array()) Fail(where, path, "\"children\" must be a list");
    for (size_t i = 0; i < list.size(); ++i) Build(list[i], obj, where, path, i);
  }

  std::pair<GameObject*, const Instance*> Place(const json& form, GameObject* parent, const Where& where,
                                                const std::string& path) {
    if (!form["prefab"].is_string() || form["prefab"].get<std::string>().empty())
      Fail(where, path, "\"prefab\" must be a prefab name");
    const std::string name = form["prefab"].get<std::string>();
    // If A places B and B places A, the stack holds A, B and the message reads "A -> B -> A".
    // Starting at i leaves out prefabs that merely lead into the cycle.
    for (size_t i = 0; i < stack_.size(); ++i)
      if (stack_[i] == name) {
        std::string chain;
        for (size_t k = i; k < stack_.size(); ++k) chain += stack_[k] + " -> ";
        Fail(where, path, "prefab cycle " + chain + name);
      }
    const json& root = PrefabFile(name, where, path);
    // The record must exist before Build, since each Where made for the copy points to it. Adding
    // to the end of a deque leaves the earlier records in place while nested copies add theirs.
    Instance& inst = instances_.emplace_back();
    inst.file = "prefabs/" + name + ".json";
    inst.outer = where.inst;
    inst.placedFile = where.file;
    inst.placedPath = path;
    inst.rootName = root.contains("name") && root["name"].is_string() ? root["name"].get<std::string>()
                                                                      : "GameObject";
    // A throw from Build skips the pop, which does no harm because the whole load ends with it.
    stack_.push_back(name);
    // The empty parent path makes messages count from the prefab's own root, and Placement adds
    // where the copy sits.
    GameObject* obj = Build(root, parent, Where{inst.file, &inst, &inst}, "", 0);
    stack_.pop_back();
    inst.root = obj;
    // Runs on the finished copy, so objects of nested prefabs are listed too, under the names this
    // file gave them. A parent is noted before its children, so equal paths resolve to the first
    // in depth-first order.
    std::function<void(GameObject*, const std::string&)> note = [&](GameObject* g,
                                                                     const std::string& at) {
      for (const auto& child : g->children()) {
        const std::string p = JoinPath(at, child->name);
        inst.written.emplace_back(p, child.get());
        note(child.get(), p);
      }
    };
    note(obj, "");
    return {obj, &inst};
  }

  // The transform and flags of an object, from an object form or an override.
  static void ApplyObjectKeys(GameObject* obj, const json& form, const Where& where, const std::string& path) {
    // These keys hold plain values, not references, so a context without a lookup will do and they
    // can be applied in the first pass.
    ResolveContext none;
    // The type of the variable picks the codec, such as Vec3 for position and float for rotation.
    // A FieldError does not know the object, so it is passed on through Fail with the key in
    // front.
    auto read = [&](const char* key, auto& value) {
      try {
        FieldCodec<std::decay_t<decltype(value)>>::Read(form[key], value, none);
      } catch (const FieldError& e) {
        Fail(where, path, std::string(key) + ": " + e.what());
      }
    };
    if (form.contains("name")) {
      std::string n;
      read("name", n);
      obj->name = n;
    }
    if (form.contains("tag")) read("tag", obj->tag);
    if (form.contains("layer")) {
      const json& layer = form["layer"];
      if (!layer.is_number_integer()) Fail(where, path, "layer: expected a whole number");
      // Compared as 64-bit before the narrowing below: 4294967297 would otherwise become layer 1
      // instead of being refused.
      if (layer.get<int64_t>() < 0 || layer.get<int64_t>() >= GameObject::kLayerCount)
        Fail(where, path,
             "layer: " + Clip(layer.dump()) + " is not a layer (0 to " +
                 std::to_string(GameObject::kLayerCount - 1) + ")");
      obj->layer = layer.get<int>();
    }
    if (form.contains("active")) {
      bool a = true;
      read("active", a);
      obj->SetActive(a);  // no lifecycle: the holder above is inactive
    }
    Transform& t = obj->transform();
    if (form.contains("position")) {
      Vec3 p;
      read("position", p);
      t.SetLocalPosition(p);
    }
    if (form.contains("rotation")) {
      float r = 0;
      read("rotation", r);
      t.SetLocalRotation(r);
    }
    if (form.contains("scale")) {
      Vec3 s;
      read("scale", s);
      // A scale of [2, 3] becomes (2, 3, 1). Scale is a factor, so a z that was not given must be
      // 1 to leave depth unchanged.
      if (form["scale"].size() == 2) s.z = 1;
      t.SetLocalScale(s);
    }
  }

  void ApplyOverrides(GameObject* root, const json& overrides, const Where& where, const std::string& path) {
    if (!overrides.is_object()) Fail(where, path, "\"overrides\" must map object paths to changes");
    // Every target first: an override may rename an object another one names.
    std::vector<std::pair<GameObject*, json::const_iterator>> targets;
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
      GameObject* target = root;
      if (!it.key().empty()) {
        Transform* t = root->transform().Find(it.key());
        if (!t) Fail(where, path, "override " + Quote(it.key()) + ": the prefab has no object at that path");
        target = t->gameObject();
      }
      targets.emplace_back(target, it);
    }
    static const std::set<std::string> kObjectKeys = {"name",     "tag",   "layer", "active",
                                                      "position", "rotation", "scale"};
    for (auto& [target, it] : targets) {
      // The message path joins the copy's path and the key: "Truck" and "Body/Wheel1" give
      // "Truck/Body/Wheel1".
      const std::string tpath = it.key().empty() ? path : path + "/" + it.key();
      const json& entry = it.value();
      if (!entry.is_object()) Fail(where, tpath, "an override must be an object of changes");
      ApplyObjectKeys(target, entry, where, tpath);
      for (auto e = entry.begin(); e != entry.end(); ++e) {
        const std::string& key = e.key();
        // ApplyObjectKeys has handled these. Any key left over, apart from the two lists below, is
        // taken as a component type, so a misspelled "positon" is reported as an unknown component
        // type.
        if (kObjectKeys.count(key)) continue;
        if (key == "components") {
          AddComponents(target, e.value(), where, tpath);
          continue;
        }
        if (key == "children") {
          BuildChildren(target, e.value(), where, tpath);
          continue;
        }
        Component* c = SelectComponent(target, key, where, tpath);
        if (!e.value().is_object()) Fail(where, tpath, key + ": expected an object of field values");
        // The component is named by the key here, so a "type" inside the entry is a field of its
        // own, hence hasType is false.
        ReadComponentFields(*c, e.value(), where, tpath, false);
      }
    }
  }

  // "Type" or "Type[i]": the (i-th) component of that type, derived types included.
  static Component* SelectComponent(GameObject* target, const std::string& key, const Where& where,
                                    const std::string& path) {
    std::string typeName = key;
    size_t index = 0;
    // For "Collider2D[1]", open is 10 and the size 13, so the digits are the 13 - 10 - 2 = 1
    // character after the bracket.
    if (auto open = key.find('['); open != std::string::npos && key.back() == ']') {
      typeName = key.substr(0, open);
      const std::string digits = key.substr(open + 1, key.size() - open - 2);
      if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
        Fail(where, path, "bad component index in " + Quote(key));
      index = std::stoul(digits);
    }
    const TypeInfo* type = TypeRegistry::Get().Find(typeName);
    if (!type) Fail(where, path, "unknown component type " + Quote(typeName));
    size_t seen = 0;
    // seen grows only on a type match, so the index skips other components: for index 1 the first
    // match compares 0 and the second is returned.
    for (auto& c : target->components())
      if (c->Type().IsA(*type) && seen++ == index) return c.get();
    Fail(where, path, index == 0 ? "has no " + typeName + " to change"
                                 : "has no " + typeName + " number " + std::to_string(index));
  }

  void AddComponents(GameObject* obj, const json& list, const Where& where, const std::string& path) {
    if (!list.is_array()) Fail(where, path, "\"components\" must be a list");
    for (size_t i = 0; i < list.size(); ++i) {
      const json& form = list[i];
      const std::string which = "component #" + std::to_string(i);
      if (!form.is_object()) Fail(where, path, which + ": expected an object, got " + Kind(form));
      // {"type": "X", fields...}, or {"X": {fields...}} for a type with a field of its own named "type".
      const bool flat = form.contains("type");
      // The wrapped form must be exactly one key with an object as its value; a second key beside
      // the type name is refused, so "enabled" has to go inside.
      if (flat ? !form["type"].is_string() : form.size() != 1 || !form.begin().value().is_object())
        Fail(where, path, which + ": needs a \"type\"");
      const std::string typeName = flat ? form["type"].get<std::string>() : form.begin().key();
      const json& fields = flat ? form : form.begin().value();
      const TypeInfo* type = TypeRegistry::Get().Find(typeName);
      if (!type) Fail(where, path, "unknown component type " + Quote(typeName));
      if (!type->create) Fail(where, path, "component type " + typeName + " cannot be created");
      std::shared_ptr<Component> c = type->create();
      // Attached before its fields are queued: the queue and created_ keep bare pointers, so the
      // object must hold the component once c goes out of scope.
      obj->AddComponent(c);
      created_.push_back(c.get());
      ReadComponentFields(*c, fields, where, path, flat);
    }
  }

  // Checks every key now; queues the values (in the type's field order) for
  // the second pass, when every object exists.
  void ReadComponentFields(Component& c, const json& form, const Where& where, const std::string& path,
                           bool hasType) {
    const TypeInfo& type = c.Type();
    for (auto it = form.begin(); it != form.end(); ++it) {
      const std::string& key = it.key();
      if (hasType && key == "type") continue;
      // Applied at once, since it needs no lookup and is not queued with the fields.
      if (key == "enabled") {
        if (!it.value().is_boolean()) FailField(where, path, type.name, key, "expected true or false, got " + Kind(it.value()));
        c.SetEnabled(it.value().get<bool>());
        continue;
      }
      if (!type.FindField(key)) FailField(where, path, type.name, key, "unknown field");
    }
    type.ForEachField([&](const FieldInfo& f) {
      if (f.name == "enabled" || (hasType && f.name == "type")) return;
      // Where two fields share a name, only the one that FindField picks is queued, so the value
      // is not read into both.
      if (!form.contains(f.name) || type.FindField(f.name) != &f) return;
      pending_.push_back(PendingField{&c, &f, form[f.name], where, path});
    });
  }

  // Accepts a path from below the root or one starting with the root's name, old or current. For a
  // "Truck" copy renamed "Red", "Body", "Truck/Body" and "Red/Body" reach the same child, and
  // "Red" alone gives the root.
  static GameObject* FromRoot(GameObject* root, const std::string& path, const std::string& rootName) {
    if (Transform* t = root->transform().Find(path)) return t->gameObject();
    const size_t slash = path.find('/');
    const std::string head = path.substr(0, slash);
    if (head != rootName && head != root->name) return nullptr;
    if (slash == std::string::npos) return root;
    Transform* t = root->transform().Find(path.substr(slash + 1));
    return t ? t->gameObject() : nullptr;
  }

  // The walk goes on after a match, so the test on found keeps the first one.
  static GameObject* Named(GameObject* root, const std::string& name) {
    GameObject* found = nullptr;
    root->ForEachInTree([&](GameObject& g) {
      if (!found && g.name == name) found = &g;
    });
    return found;
  }

  // The first hit wins, so the order of the searches decides which of several equal names a
  // reference means. An empty or unmatched reference gives null.
  GameObject* Resolve(const std::string& ref, const Where& where) const {
    if (ref.empty()) return nullptr;
    for (const Instance* i = where.inst; i; i = i->outer) {
      if (GameObject* g = i->WrittenAt(ref)) return g;
      if (GameObject* g = FromRoot(i->root, ref, i->rootName)) return g;
    }
    // The file's top-level objects still hang under the holder, so they are searched here, ahead
    // of objects the target scene already had.
    if (Transform* t = holder_->transform().Find(ref)) return t->gameObject();
    if (GameObject* g = into_.FindByPath(ref)) return g;
    // Applies to values that a form writes for a copy it places. The walk stops at where.inst
    // because the copies from there outward were tried above.
    for (const Instance* i = where.context; i && i != where.inst; i = i->outer)
      if (GameObject* g = FromRoot(i->root, ref, i->rootName)) return g;
    for (const Instance* i = where.inst; i; i = i->outer) {
      if (GameObject* g = i->WrittenNamed(ref)) return g;
      if (GameObject* g = Named(i->root, ref)) return g;
    }
    for (const Instance* i = where.context; i && i != where.inst; i = i->outer)
      if (GameObject* g = Named(i->root, ref)) return g;
    if (GameObject* g = into_.FindByName(ref, false)) return g;
    Scene& persistent = engine_.persistentScene();
    // When loading into the persistent scene itself, the two searches above have covered it
    // already.
    if (&into_ != &persistent) {
      if (GameObject* g = persistent.FindByPath(ref)) return g;
      if (GameObject* g = persistent.FindByName(ref, false)) return g;
    }
    return nullptr;
  }

  // Second pass: field values (references now resolve), then the objects
  // leave the holder, then the command line's overrides.
  void Finish(GameObject* parent) {
    for (PendingField& p : pending_) {
      ResolveContext ctx;
      ctx.find = [this, &p](const std::string& ref) { return Resolve(ref, p.where); };
      try {
        p.field->read(*p.comp, p.value, ctx);
      } catch (const std::exception& e) {
        FailField(p.where, p.objectPath, p.comp->Type().name, p.field->name, e.what());
      }
    }
    // A copy of the list, because DetachChild changes the one the holder keeps.
    auto kids = holder_->children();
    for (auto& k : kids) {
      // keep holds the object between leaving the holder and joining its new owner.
      auto keep = holder_->DetachChild(k.get());
      if (parent) parent->AttachChild(keep);
      else into_.AddRoot(keep);
    }
    into_.DetachRoot(holder_);
    holder_ = nullptr;
    // Comes last, so a value from the command line replaces the one read from the file.
    for (Component* c : created_) engine_.ApplyFieldOverrides(*c);
  }

  Engine& engine_;
  Scene& into_;
  GameObject* holder_ = nullptr;
  std::map<std::string, json> prefabs_;
  std::vector<std::string> stack_;  // prefabs being placed, for cycles
  std::deque<Instance> instances_;  // stable addresses
  std::vector<PendingField> pending_;
  std::vector<Component*> created_;
};

}  // namespace

// The Loader is destroyed before the handler runs, so the partly built tree has left the scene by
// the time error is filled in.
bool LoadSceneFile(Engine& engine, const std::string& name, Scene& into, std::string& error) {
  try {
    Loader loader(engine, into);
    loader.LoadScene(name);
    return true;
  } catch (const LoadError& e) {
    error = e.what();
    return false;
  }
}

GameObject* LoadPrefab(Engine& engine, const std::string& name, Scene& into, GameObject* parent,
                       std::string& error) {
  try {
    Loader loader(engine, into);
    return loader.LoadPrefabCopy(name, parent);
  } catch (const LoadError& e) {
    error = e.what();
    return nullptr;
  }
}

GameObject* InstantiatePrefab(const std::string& name, GameObject* parent, std::string* errorOut) {
  Engine* engine = Engine::Current();
  std::string error;
  GameObject* g = nullptr;
  if (!engine) error = "no engine is running";
  else {
    // A parent that belongs to a scene decides where the copy goes; the active scene is used
    // otherwise.
    Scene& scene = parent && parent->scene() ? *parent->scene() : engine->activeScene();
    g = LoadPrefab(*engine, name, scene, parent, error);
    // In a scene that is not activated yet, the copy is left as built, without lifecycle calls.
    if (g && engine->IsSceneActivated(&scene)) g->Activate();
  }
  if (!g) {
    Log::Error("cannot place prefab " + name + ": " + error);
    // Written only on failure; after a success the caller's string keeps its old content.
    if (errorOut) *errorOut = error;
  }
  return g;
}

}  // namespace ty
