#pragma once
// Joints worked by a joystick: arm segments (hinges and sliders) and grab
// jaws. One output of the joystick named by joyStick runs the joint's motor
// at a fixed speed in the output's direction, and at speed 0 (holding) while
// the output is 0; joint limits, set in the scene, stop the part. One
// mechanism (JoystickDrive); each class is a row of the table in
// JoystickDrive.cpp naming its joystick class, output, speed and timing.
#include "controls/Joystick.h"
#include "machines/ButtonPart.h"

// When the motor is written. Frame drivers take the joint's own motor afresh
// each time, so its torque is whatever the joint has now; PhysicsStep drivers
// write their copy loaded on the first frame.
enum class DriveTick { PhysicsStep, Frame };

struct JoystickDriveRow {
  const char* name;
  PartJoint joint = PartJoint::Hinge;
  const char* joystick;  // the joystick class joyStick must be
  const char* output;    // the joystick output read
  float speed;
  PartSpeed speedScale = PartSpeed::Fixed;
  DriveTick tick = DriveTick::PhysicsStep;
  const char* movingLog = nullptr;  // a debug line at each write while moving
};

class JoystickDrive : public ty::Component {
  TY_COMPONENT(JoystickDrive, ty::Component)
 public:
  using Row = JoystickDriveRow;
  ~JoystickDrive() override = 0;  // only the driver classes are made

  ty::Ref<Joystick> joyStick;
  ty::Ref<ty::Joint2D> joint;    // found on the first frame
  ty::JointMotor2D motor{0, 0};  // working copy of the joint's motor

  const Row& row() const { return row_; }
  // The output's value now; 0 without a joystick of the row's class.
  float Direction() const;
  // Drive or hold, and write the motor to the joint (dt: the step length).
  void Step(float dt);

  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  // A driver is called only on its row's tick.
  template <class T>
  static void RegisterRow(ty::TypeBuilder<T>& t, const Row& row);

 protected:
  explicit JoystickDrive(const Row& row) : row_(row) {}

 private:
  mutable JoystickOutput output_;  // read every step
  bool Suits(const Joystick* j) const;
  const Row& row_;
};

// Arm segments.
TY_FAMILY_CLASS(CraneArmControl, JoystickDrive)
TY_FAMILY_CLASS(LoaderArmControl, JoystickDrive)
TY_FAMILY_CLASS(World1Level5CraneArmControl, JoystickDrive)
TY_FAMILY_CLASS(World1Level5Crane2ArmControl, JoystickDrive)
TY_FAMILY_CLASS(World2Level2DrillerArmControl, JoystickDrive)
TY_FAMILY_CLASS(World2Level2DrillerArm2Control, JoystickDrive)
TY_FAMILY_CLASS(World2Level5ArmMove, JoystickDrive)
TY_FAMILY_CLASS(World2Level5ArmRotate, JoystickDrive)
TY_FAMILY_CLASS(World3Level1ArmMove, JoystickDrive)
TY_FAMILY_CLASS(World3Level1Arm2Move, JoystickDrive)
TY_FAMILY_CLASS(World3Level1ArmRotate, JoystickDrive)
TY_FAMILY_CLASS(World3Level1FireTruckArmRotate, JoystickDrive)
TY_FAMILY_CLASS(World3Level1FireTruckArm2Rotate, JoystickDrive)
// Grab jaws.
TY_FAMILY_CLASS(JawControl, JoystickDrive)
TY_FAMILY_CLASS(LoaderJawControl, JoystickDrive)
