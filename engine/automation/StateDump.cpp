#include "engine/automation/StateDump.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"

namespace ty {

namespace {

json Vec(Vec3 v) { return json::array({v.x, v.y, v.z}); }

json DumpScene(const Scene& scene) {
  json list = json::array();
  scene.ForEach([&](GameObject& g) { list.push_back(DumpObject(g)); });
  return list;
}

}  // namespace

json DumpObject(const GameObject& g) {
  const Transform& t = g.transform();
  json o = {{"name", g.name},
            {"path", ObjectPath(&g)},
            {"tag", g.tag},
            {"layer", g.layer},
            {"activeSelf", g.activeSelf()},
            {"activeInHierarchy", g.activeInHierarchy()},
            {"position", Vec(t.position())},
            {"rotation", t.rotation()},
            {"localPosition", Vec(t.localPosition())},
            {"localRotation", t.localRotation()},
            {"localScale", Vec(t.localScale())}};
  json comps = json::array();
  for (const auto& c : g.components()) {
    if (g.IsRemoved(c.get())) continue;
    json fields = json::object();
    c->Type().ForEachField([&](const FieldInfo& f) {
      try {
        fields[f.name] = f.write(*c);
      } catch (const std::exception& e) {
        fields[f.name] = std::string("<unreadable: ") + e.what() + ">";
      }
    });
    comps.push_back({{"type", c->Type().name}, {"enabled", c->enabled()}, {"fields", std::move(fields)}});
  }
  o["components"] = std::move(comps);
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
  if (out) out << DumpState(engine).dump(2) << '\n';
  if (!out) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace ty
