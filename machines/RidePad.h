#pragma once
// Moving platforms: ride pads that shuttle between two end markers with a
// pause at each end, lifting rods that rise or sink to a stop, and the
// pressure button that raises a rod while something stands on it. Each
// family is one mechanism with its classes as rows of the tables in
// RidePad.cpp.
#include "engine/core/Family.h"
#include "engine/core/StructureCache.h"
#include "engine/core/Tween.h"
#include "engine/physics/Joint2D.h"

namespace ty {
class Rigidbody2D;
}

struct RidePadRow {
  const char* name;
  float pause;                       // seconds at each end
  const char* arrivalLog = nullptr;  // on every new destination
};

// Works every physics step. Every new destination schedules its own restart
// and none is cancelled, so an earlier one that comes due during a later
// pause ends that pause early.
class RidePadBase : public ty::Component {
  TY_COMPONENT(RidePadBase, ty::Component)
 public:
  using Row = RidePadRow;
  ~RidePadBase() override = 0;

  ty::Ref<ty::GameObject> plateform;
  ty::Ref<ty::GameObject> startPosition;
  ty::Ref<ty::GameObject> endPostion;
  float platefromSpeed = 1;  // units per second
  ty::Vec3 direction;        // the unit vector of the current leg
  ty::Ref<ty::GameObject> destination;
  ty::JointMotor2D foji;  // a setting nothing uses
  bool Rerp = false;      // moving

  const Row& row() const { return row_; }
  void setDestination(ty::GameObject* marker);
  void AgainRodMove() { Rerp = true; }
  void Step(float dt);

  void Start() override;
  void FixedUpdate() override;

 protected:
  explicit RidePadBase(const Row& row) : row_(row) {}

 private:
  const Row& row_;
};

TY_FAMILY_CLASS(RidePad, RidePadBase)
TY_FAMILY_CLASS(World2Level5RidePad, RidePadBase)

struct LiftingRodRow {
  const char* name;
  float raiseBelow;  // rises while the local height is below this
  float raiseRate;   // Pos while rising, times platefromSpeed
  float lowerAbove;  // sinks while the local height is above this
  float lowerRate;   // Pos while sinking, times kLowerScale
  bool hasMarkers;   // the scene gives startPosition and endPostion (unused)
};

// Works every physics step: raising while Rerp, sinking otherwise; each
// stops by itself at its height limit. Heights are the platform's local
// ones, the motion is applied to its body.
class LiftingRod : public ty::Component {
  TY_COMPONENT(LiftingRod, ty::Component)
 public:
  using Row = LiftingRodRow;
  static constexpr float kLowerScale = 0.5f;  // sinking ignores platefromSpeed
  ~LiftingRod() override = 0;

  ty::Ref<ty::GameObject> plateform;
  ty::Ref<ty::GameObject> startPosition;
  ty::Ref<ty::GameObject> endPostion;
  float platefromSpeed = 1;
  ty::Vec3 direction;
  ty::Ref<ty::GameObject> destination;
  bool Rerp = false;  // raise
  ty::Vec2 Pos;       // the current motion's direction

  const Row& row() const { return row_; }
  void AgainRod() { Rerp = true; }
  void Step(float dt);

  void Start() override;
  void FixedUpdate() override;

  template <class T>
  static void RegisterRow(ty::TypeBuilder<T>& t, const Row& row);

 protected:
  explicit LiftingRod(const Row& row) : row_(row) {}

 private:
  const Row& row_;
};

TY_FAMILY_CLASS(World2Level5Rod, LiftingRod)
TY_FAMILY_CLASS(World3Level1Rod, LiftingRod)

// A button in the floor: while a body tagged "BtnPress" stands in its
// trigger it raises the rod on "MovingRod" and sinks; when it leaves, the
// rod goes down and the button springs back.
class World2Level5BtnPress : public ty::Component {
  TY_COMPONENT(World2Level5BtnPress, ty::Component)
 public:
  static constexpr float kPressedHeight = 0.03f;
  static constexpr float kRestHeight = 0.175f;
  static constexpr float kMoveSeconds = 0.3f;

  bool RodMove = false;  // settings nothing uses
  float RodSpeed = 0;
  ty::Vec3 direction;
  ty::Ref<ty::GameObject> target;

  void BtnStops() {}
  void OnTriggerStay2D(ty::Collider2D* other) override;
  void OnTriggerExit2D(ty::Collider2D* other) override;

 private:
  void Press(bool down);
  ty::Tween press_;
  bool pressedTarget_ = false;
  // Pressed: every physics step.
  ty::FoundObject rodObject_{"MovingRod"};
  ty::FoundComponent<World2Level5Rod> rod_;
};
