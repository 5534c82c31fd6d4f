/*
 * Switches a water jet, its two spray effects and an optional sound together, with the row
 * choosing the order, the sound and the way the spray is started. Objects are looked up by name on
 * each call and nothing is cached; a missing part is logged and skipped while the rest still runs.
 * Start silences the jet and spray, and WaterPlay and WaterStop then switch them.
 */
#include "world/WaterJet.h"

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/render/ParticleSystem.h"

namespace {

template <class T>
T* Named(const char* name) {
  ty::GameObject* g = ty::GameObject::Find(name);
  T* c = g ? g->GetComponent<T>() : nullptr;
  if (!c)
    ty::Log::Error(std::string("water jet: no ") + T::StaticType().name + " on \"" + name + "\"");
  return c;
}

}  // namespace

std::array<ty::ParticleSystem*, 2> SteamSprays() {
  // Value-initialised, so both entries are null on the early return; callers test each entry
  // before use.
  std::array<ty::ParticleSystem*, 2> out{};
  ty::GameObject* spray = ty::GameObject::Find("SteamSpray");
  if (!spray) {
    ty::Log::Error("water jet: no object named \"SteamSpray\"");
    return out;
  }
  for (int i = 0; i < 2; ++i) {
    ty::Transform* child = spray->transform().GetChild(i);
    out[i] = child ? child->gameObject()->GetComponent<ty::ParticleSystem>() : nullptr;
    if (!out[i]) ty::Log::Error("SteamSpray has no particle child " + std::to_string(i));
  }
  return out;
}

WaterJet::~WaterJet() = default;

void WaterJet::Start() {
  if (auto* jet = Named<ty::ParticleSystem>("FireStopP")) jet->Stop();
  for (ty::ParticleSystem* p : SteamSprays())
    if (p) p->Stop();
}

void WaterJet::Spray(bool on) {
  for (ty::ParticleSystem* p : SteamSprays()) {
    if (!p) continue;
    if (row_.spray == SprayStart::Emission) {
      // Switching off this way leaves the system itself running. Start has stopped it, though, so
      // the first switch-on also has to play it.
      p->emissionEnabled = on;
      // A stopped system would not show its emission again.
      if (on && !p->isPlaying()) p->Play();
    } else if (on) {
      p->Play();
    } else {
      p->Stop();
    }
  }
}

void WaterJet::WaterPlay() {
  if (row_.log) ty::Log::Debug(row_.log);
  auto* jet = Named<ty::ParticleSystem>("FireStopP");
  // This test and its opposite after Spray are exclusive, so the jet is started once per call, on
  // one side of the spray or the other.
  if (row_.jetBeforeSpray && jet) jet->Play();
  Spray(true);
  if (!row_.jetBeforeSpray && jet) jet->Play();
  if (!row_.sound) return;
  // The isPlaying test lets a repeated WaterPlay leave a sound that is already running alone.
  if (auto* water = Named<ty::AudioSource>("Water"); water && !water->isPlaying()) water->Play();
}

void WaterJet::WaterStop() {
  if (row_.log) ty::Log::Debug(row_.log);
  if (auto* jet = Named<ty::ParticleSystem>("FireStopP")) jet->Stop();
  Spray(false);
  if (!row_.sound) return;
  if (auto* water = Named<ty::AudioSource>("Water"); water && water->isPlaying()) water->Stop();
}

TY_REGISTER_ABSTRACT(WaterJet) {
  t.Method("WaterPlay", &WaterJet::WaterPlay);
  t.Method("WaterStop", &WaterJet::WaterStop);
}

// ---- The jet rows ---------------------------------------------------------------

// The fire truck of world 1, level 4.
TY_FAMILY_ROW(WaterControl, .sound = true)
// The fire truck of world 2, level 5: the jet leads the spray.
TY_FAMILY_ROW(World2Level5WaterControl, .log = "asdf", .jetBeforeSpray = true)
// The fire truck with the two-joint arm: silent, its spray switched by emission.
TY_FAMILY_ROW(World3Level1WaterControl, .sound = false, .spray = SprayStart::Emission)
