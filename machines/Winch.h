#pragma once
// Hook ropes: a distance joint between the hook and the trolley or jib, its
// distance being the rope's length. Trolley-and-winch drivers (one joystick
// slides the trolley and winds the rope) and button winches share the
// winding; Rope draws the rope and RopeStoper watches the hook's contacts.
// Each family is one mechanism with its classes as rows of the tables in
// Winch.cpp.
#include "controls/Joystick.h"
#include "engine/core/Family.h"
#include "engine/physics/Joint2D.h"

namespace ty {
class LineRenderer;
class Rigidbody2D;
}  // namespace ty

// One winding step: idle (direction 0) lets the two joined bodies pass
// through each other; winding makes them collide and changes the length by
// direction × step, or puts a length below the shortest back to it. A rope
// that may go slack (maxDistanceOnly) is not paid out while it is slack by
// more than a step. True when the length was changed by the direction.
bool WindRope(ty::DistanceJoint2D& rope, float direction, float step, float shortest);
// The distance joint on the named object; null, with an error line, when
// there is none.
ty::DistanceJoint2D* FindRope(const char* objectName, const std::string& user);

struct TrolleyWinchRow {
  const char* name;
  const char* joystick;              // the joystick class joyStick must be
  const char* ropeOutput;            // the joystick output that winds the rope
  const char* rope;                  // the object carrying the rope's distance joint
  float trolleyFactor;               // trolley speed per unit of direction and step length
  const char* movingLog = nullptr;   // every step while the trolley is driven
  const char* windingLog = nullptr;  // every step the length changes
};

// Works every physics step: the stick's RodDir slides the trolley (the body
// on this object) along this object's right direction and stops it dead when
// released; the rope output winds the rope.
class TrolleyWinch : public ty::Component {
  TY_COMPONENT(TrolleyWinch, ty::Component)
 public:
  using Row = TrolleyWinchRow;
  static constexpr float kShortestRope = 0.9449996f;
  ~TrolleyWinch() override = 0;  // only the driver classes are made

  ty::Ref<ty::Rigidbody2D> RopeRod;  // found on the first frame
  float moveSpeed = 0;               // a setting the drive does not use
  ty::Ref<Joystick> joyStick;
  ty::Ref<ty::DistanceJoint2D> joint;  // found on the first frame

  const Row& row() const { return row_; }
  // The stick's analog vector (Horizontal, 0, Vertical), never longer than 1.
  ty::Vec3 PoolInput() const;
  void Move() {}
  void Step(float dt);

  void Start() override;
  void FixedUpdate() override;

 protected:
  explicit TrolleyWinch(const Row& row) : row_(row) {}

 private:
  float Output(const char* name) const;
  const Row& row_;
  mutable JoystickOutput rod_, rope_;  // read every step
};

TY_FAMILY_CLASS(MainScene, TrolleyWinch)
TY_FAMILY_CLASS(CylincerMainScene, TrolleyWinch)
TY_FAMILY_CLASS(World2Level4MainScene, TrolleyWinch)

struct ButtonWinchRow {
  const char* name;
};

// Works every frame: buttons set RopeDir; the rope on "picker" winds by one
// fixed step's length per frame.
class ButtonWinch : public ty::Component {
  TY_COMPONENT(ButtonWinch, ty::Component)
 public:
  using Row = ButtonWinchRow;
  static constexpr float kShortestRope = 0.55f;
  ~ButtonWinch() override = 0;

  float RopeDir = 0;
  ty::Ref<ty::DistanceJoint2D> joint;

  void RopeIncrease() { RopeDir = 1; }
  void RopeDecrease() { RopeDir = -1; }
  void RopeStop() { RopeDir = 0; }

  void Start() override;
  void Update() override;

 protected:
  explicit ButtonWinch(const Row&) {}
};

TY_FAMILY_CLASS(World2Level5RopeControl, ButtonWinch)
TY_FAMILY_CLASS(World3Level1RopeControl, ButtonWinch)

// Draws the rope as a line from its top point to the hook every frame.
class Rope : public ty::Component {
  TY_COMPONENT(Rope, ty::Component)
 public:
  static constexpr int kSortingOrder = 4;
  ty::Ref<ty::GameObject> startingPointPart1;
  ty::Ref<ty::LineRenderer> firstLineRenderer;
  ty::Ref<ty::GameObject> endingPointClaw;

  void Start() override;
  void Update() override;
};

// Notes when the hook "Picker" runs into "bricks1"; nothing reads it.
class RopeStoper : public ty::Component {
  TY_COMPONENT(RopeStoper, ty::Component)
 public:
  bool RopeStop = false;
  void OnCollisionEnter2D(const ty::Collision2D& c) override;
  void OnCollisionExit2D(const ty::Collision2D& c) override;
};
