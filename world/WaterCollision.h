#pragma once
// Fires put out with water. A fire is three particle effects, the flame (on
// the object carrying the fire component, with the blocking body), its glow
// and its smoke; each water hit on the flame lowers the alpha of the three
// start colours, and an effect already faded out moves under the fire's
// container. A container holding exactly three effects is a fire out: the
// blocking body goes, once per level load. One mechanism (Fire); each fire
// class is a row of the table in WaterCollision.cpp with its own class-wide
// values.
#include <vector>

#include "engine/core/Family.h"
#include "engine/core/StructureCache.h"

// One fire a class handles.
struct FireSet {
  int number;  // 1 or 2: the ClrStop flag and the level flag it goes with
  const char* flame;
  const char* glow;
  const char* smoke;
  const char* container;
  const char* hitLog = nullptr;  // written on each hit on this fire
};

struct FireRow {
  const char* name;
  std::vector<FireSet> fires;
  // The class-wide values of the row's class.
  float* sto;  // alpha lost per second of hits
  bool* ClrStop1;
  bool* ClrStop2;
  bool logsHitter = false;  // writes the name of the object whose particles hit
  bool tellsLevel = false;  // sets the level's flag for each fire out
};

class Fire : public ty::Component {
  TY_COMPONENT(Fire, ty::Component)
 public:
  using Row = FireRow;
  ~Fire() override = 0;  // only the fire classes are made

  // The level's flag for fire 1 or 2 (the level folder, above this one,
  // hands it in; unset, no flag is set).
  static inline bool& (*LevelFlag)(int number) = nullptr;

  const Row& row() const { return row_; }
  bool& ClrStop(int number) const { return number == 1 ? *row_.ClrStop1 : *row_.ClrStop2; }

  void Start() override;
  void Update() override;
  void OnParticleCollision(ty::GameObject* other) override;

 protected:
  explicit Fire(const Row& row) : row_(row) {}

 private:
  ty::GameObject* Named(const char* name) const;
  void Fade(const char* effect, const char* container) const;
  void PutOut(const FireSet& fire) const;
  const Row& row_;
  mutable ty::FoundByName found_;
  // Each fire's container, looked at every frame: kept one per fire, without a search by name.
  std::vector<ty::FoundObject> containers_;
};

class WaterCollision : public Fire {
  TY_FAMILY_MEMBER(WaterCollision, Fire)
  static inline float sto = 0.5f;
  static inline bool ClrStop1 = false;
  static inline bool ClrStop2 = false;
};

class World2Level5WaterCollision : public Fire {
  TY_FAMILY_MEMBER(World2Level5WaterCollision, Fire)
  static inline float sto = 0.5f;
  static inline bool ClrStop1 = false;
  static inline bool ClrStop2 = false;
};
