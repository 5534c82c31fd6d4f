/*
 * Plays clips through one named object in the persistent scene. Source looks it up by name on each
 * call instead of keeping a pointer that could go stale.
 */
#include "engine/ui/UISound.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"

namespace ty::UISound {

namespace {
constexpr const char* kObjectName = "UISound";
}

AudioSource* Source() {
  Engine* e = Engine::Current();
  if (!e) return nullptr;
  Scene& persistent = e->persistentScene();
  GameObject* g = nullptr;
  persistent.ForEach([&](GameObject& o) {
    // An object about to be destroyed is passed over, so a new one replaces it.
    if (!g && o.name == kObjectName && !o.IsPendingDestroy()) g = &o;
  });
  if (!g) {
    g = persistent.CreateObject(kObjectName);
    g->AddComponent<AudioSource>()->playOnAwake = false;
  }
  return g->GetComponent<AudioSource>();
}

void Play(const std::string& clip) {
  if (clip.empty()) return;
  if (AudioSource* s = Source()) s->PlayOneShot(clip);
}

}  // namespace ty::UISound
