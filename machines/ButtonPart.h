#pragma once
// Parts worked by buttons (tipping box, jaw, fork carriage, tow arm, nozzle): a joint
// motor run at a fixed speed in the direction the buttons chose, and held at
// speed 0 otherwise. One mechanism (ButtonPart); each part class is a row of
// the table in ButtonPart.cpp naming its direction field and its operations.
#include <vector>

#include "engine/core/Family.h"
#include "engine/physics/Joint2D.h"

enum class PartJoint { Hinge, Slider };

// PerStep: the speed is also scaled by the step length.
enum class PartSpeed { Fixed, PerStep };

// When the part drives its joint.
enum class PartTick {
  Step,   // every physics step, writing its working copy of the motor
  Frame,  // every frame, on the joint's own motor settings (its torque stays the joint's)
};

// What every joint-worked part shares (these and the joystick-worked ones):
// the hinge or slider joint on the part's own object (null, with an error
// line naming the part, when there is none), that joint's motor, and the
// speed for a direction.
ty::Joint2D* FindPartJoint(const ty::Component& part, PartJoint kind);
ty::JointMotor2D* PartMotor(ty::Joint2D* joint);
float PartDrivingSpeed(float speed, PartSpeed scale, float direction, float dt);

// An operation a button binds: it sets the part's direction.
struct PartOperation {
  const char* name;
  int direction;             // -1, 0 or +1
  bool haltsAtOnce = false;  // the motor speed is zeroed now, not at the next step
};

struct ButtonPartRow {
  const char* name;
  PartJoint joint = PartJoint::Hinge;
  float speed;
  PartSpeed speedScale = PartSpeed::Fixed;
  const char* directionField;  // the scene's name for the direction
  std::vector<PartOperation> operations;
  bool clearsDirectionOnStart = false;  // the scene's starting direction is dropped
  PartTick tick = PartTick::Step;
};

class ButtonPart : public ty::Component {
  TY_COMPONENT(ButtonPart, ty::Component)
 public:
  using Row = ButtonPartRow;
  ~ButtonPart() override = 0;  // only the part classes are made

  ty::Ref<ty::Joint2D> joint;    // found on the first frame
  ty::JointMotor2D motor{0, 0};  // working copy of the joint's motor
  int direction = 0;             // registered under the row's direction field

  const Row& row() const { return row_; }
  // The speed the motor runs at for direction d during a step of length dt.
  float DrivingSpeed(int d, float dt) const;
  // One physics step: drive or hold, and write the motor to the joint.
  void Step(float dt);
  void Operate(const PartOperation& op);

  void Start() override;
  void FixedUpdate() override;
  void Update() override;

  template <class T>
  static void RegisterRow(ty::TypeBuilder<T>& t, const Row& row);

 protected:
  explicit ButtonPart(const Row& row) : row_(row) {}

 private:
  const Row& row_;
};

TY_FAMILY_CLASS(Dumper, ButtonPart)
TY_FAMILY_CLASS(World1Level5CraneJawControl, ButtonPart)
TY_FAMILY_CLASS(World1Level5CraneDumperBoxControl, ButtonPart)
TY_FAMILY_CLASS(World2Level3TowTruckArm, ButtonPart)
TY_FAMILY_CLASS(World3Level1ForkStand, ButtonPart)
TY_FAMILY_CLASS(WaterTapControl, ButtonPart)
TY_FAMILY_CLASS(WorldLevel5WaterTapControl, ButtonPart)
