#pragma once
// Radioactive drums. A drum carries its health bar as the sliced sprite of
// its child 0's child 0: the drawn width is the health. Hard impacts, by the
// contact's relative speed, shorten the bar; a bar below 0.1 sets off the
// level's one explosion ("SpikyExplosionFire": effect, sound, three child
// effects), removes the drum and may lose the level. The fire variant skips
// the bar: touching the burning fire sets the explosion off at once.
// One mechanism (RadioActive); each drum class is a row of the table in
// RadioActive.cpp.
#include "engine/core/Family.h"
#include "engine/core/StructureCache.h"

namespace ty {
class ParticleSystem;
class SpriteRenderer;
}  // namespace ty

// A drum that explodes when it touches a named object (the fire variant).
struct DrumTouch {
  const char* drum = nullptr;   // only the drum of this name reacts
  const char* other = nullptr;  // the object that sets it off
};

struct RadioActiveRow {
  const char* name;
  bool impacts = true;   // hard knocks shorten the bar, each frame checks it
  DrumTouch touch = {};  // set: explodes on touching touch.other instead
  const char* explodedLog = nullptr;
  const char* levelLost = nullptr;  // the level controller (object and type) told GameOver
};

class RadioActive : public ty::Component {
  TY_COMPONENT(RadioActive, ty::Component)
 public:
  using Row = RadioActiveRow;
  ~RadioActive() override = 0;  // only the drum classes are made

  // Relative speeds above which an impact costs the bar, in order.
  static constexpr float kKnock = 1.17f;
  static constexpr float kHardKnock = 2.5f;
  static constexpr float kBreakingKnock = 3.0f;
  static constexpr float kBarHeight = 0.13f;
  static constexpr float kEmpty = 0.1f;  // a bar narrower than this explodes

  const Row& row() const { return row_; }
  // The bar: the sprite of child 0's child 0 (null, with one error, if missing).
  ty::SpriteRenderer* Bar();
  // The bar after an impact at relative speed v.
  void TakeImpact(float v);

  void Update() override;
  void OnCollisionEnter2D(const ty::Collision2D& collision) override;

 protected:
  explicit RadioActive(const Row& row) : row_(row) {}

 private:
  ty::SpriteRenderer* FindBar();
  void Explode(ty::GameObject& explosion);
  void Error(const std::string& what);
  const Row& row_;
  bool reported_ = false;
  // Looked up every frame.
  static constexpr const char* kExplosion = "SpikyExplosionFire";
  ty::FoundObject explosion_{kExplosion};
  const ty::GameObject* effectOf_ = nullptr;  // the object effect_ was found on
  ty::StructureCache<ty::ParticleSystem> effect_;
  ty::StructureCache<ty::SpriteRenderer> bar_;
};

TY_FAMILY_CLASS(World2Level4RadioActive, RadioActive)
TY_FAMILY_CLASS(World3Level1RadioActive, RadioActive)
TY_FAMILY_CLASS(World2Level5RadioActioveDestry, RadioActive)
