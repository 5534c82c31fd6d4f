/*
 * Reads one joystick output at each tick, turns it into a motor speed and copies the whole motor
 * onto a joint. Start must come first: it finds the joint and takes the first copy of its motor.
 * After that the row's tick lets either Update or FixedUpdate through to Step, never both.
 */
#include "machines/JoystickDrive.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

JoystickDrive::~JoystickDrive() = default;

bool JoystickDrive::Suits(const Joystick* j) const {
  // Compares the type's own name, so a joystick of another class is refused even if it has an
  // output of the same name.
  return j && j->Type().name == row_.joystick;
}

float JoystickDrive::Direction() const {
  return output_.Read(joyStick, row_.joystick, row_.output);
}

void JoystickDrive::Start() {
  joint = ty::Ref<ty::Joint2D>(FindPartJoint(*this, row_.joint));
  // Without a joint that has a motor, the copy keeps the value it had and Step writes nothing.
  if (ty::JointMotor2D* m = PartMotor(joint.get())) motor = *m;
  const Joystick* j = joyStick.get();
  // A missing or unsuitable joystick is only reported; the driver stays enabled and its direction
  // reads as 0.
  if (!j)
    ty::Log::Error("driver: \"" + name() + "\" has no joyStick");
  else if (!Suits(j))
    ty::Log::Error("driver: \"" + name() + "\" needs a " + row_.joystick + " as joyStick, not a " +
                   j->Type().name);
}

void JoystickDrive::Update() {
  if (row_.tick == DriveTick::Frame) Step(ty::Time::deltaTime);
}

void JoystickDrive::FixedUpdate() {
  if (row_.tick == DriveTick::PhysicsStep) Step(ty::Time::deltaTime);
}

void JoystickDrive::Step(float dt) {
  ty::JointMotor2D* jointMotor = PartMotor(joint.get());
  // This must come before the speed is set, or the fresh copy would overwrite the new speed with
  // the old one.
  if (row_.tick == DriveTick::Frame && jointMotor) motor = *jointMotor;
  const float d = Direction();
  if (d != 0 && row_.movingLog) ty::Log::Debug(row_.movingLog);
  // An output other than exactly 0 counts as moving, however small. At 0 the speed is set
  // outright, so the last driving speed does not linger in the copy.
  motor.motorSpeed = d != 0 ? PartDrivingSpeed(row_.speed, row_.speedScale, d, dt) : 0.0f;
  if (jointMotor) *jointMotor = motor;
}

TY_REGISTER_ABSTRACT(JoystickDrive) {
  t.Field("joyStick", &JoystickDrive::joyStick);
  t.Field("motor", &JoystickDrive::motor);
}

template <class T>
void JoystickDrive::RegisterRow(ty::TypeBuilder<T>& t, const Row& row) {
  // The flags mark the callback a row does not need. CraneArmControl has tick PhysicsStep, giving
  // true for Update and false for FixedUpdate, so only its physics callback stays in use.
  ty::RowLeavesUnused<T, JoystickDrive>(t, row.tick != DriveTick::Frame,
                                        row.tick != DriveTick::PhysicsStep);
}

// ---- The driver rows ----------------------------------------------------------

constexpr PartJoint Slider = PartJoint::Slider;
constexpr PartSpeed PerStep = PartSpeed::PerStep;

// Rows may share a joystick class and split its outputs, as armDir and arm2Dir do. ArmMove and
// Arm2Move of World3Level1 both read ArmDirX, so on one stick the two segments slide together.
TY_FAMILY_ROW(CraneArmControl, .joystick = "VirtualJoyStick", .output = "armDir", .speed = 20)
TY_FAMILY_ROW(LoaderArmControl, .joystick = "World2Level1VirtualJoyStick", .output = "armDir",
              .speed = 40, .movingLog = "Aya")
TY_FAMILY_ROW(World1Level5CraneArmControl, .joystick = "World1Level5VirtualJoyStick",
              .output = "armDir", .speed = 20)
TY_FAMILY_ROW(World1Level5Crane2ArmControl, .joystick = "World1Level5VirtualJoyStick",
              .output = "arm2Dir", .speed = 20)
TY_FAMILY_ROW(World2Level2DrillerArmControl, .joystick = "World2Level2VirtualJoyStick",
              .output = "armDir", .speed = 20)
TY_FAMILY_ROW(World2Level2DrillerArm2Control, .joystick = "World2Level2VirtualJoyStick",
              .output = "arm2Dir", .speed = 20)
// The lifter's telescopic segment slides at a speed per step.
TY_FAMILY_ROW(World2Level5ArmMove, .joint = Slider, .joystick = "World2Level5Virtual5JoyStick",
              .output = "ArmDirX", .speed = 10, .speedScale = PerStep, .movingLog = "Aya")
TY_FAMILY_ROW(World2Level5ArmRotate, .joystick = "World2Level5Virtual5JoyStick",
              .output = "ArmDirY", .speed = 20)
TY_FAMILY_ROW(World3Level1ArmMove, .joint = Slider, .joystick = "World3Level1Virtual5JoyStick",
              .output = "ArmDirX", .speed = 10, .speedScale = PerStep, .movingLog = "Aya")
TY_FAMILY_ROW(World3Level1Arm2Move, .joint = Slider, .joystick = "World3Level1Virtual5JoyStick",
              .output = "ArmDirX", .speed = 10, .speedScale = PerStep, .movingLog = "Aya")
TY_FAMILY_ROW(World3Level1ArmRotate, .joystick = "World3Level1Virtual5JoyStick",
              .output = "ArmDirY", .speed = 10)
TY_FAMILY_ROW(World3Level1FireTruckArmRotate, .joystick = "World3Level1Virtual5JoyStickFireTruck",
              .output = "ArmDirY", .speed = 10)
TY_FAMILY_ROW(World3Level1FireTruckArm2Rotate, .joystick = "World3Level1Virtual5JoyStickFireTruck",
              .output = "ArmDirX", .speed = 10)
// The jaws follow the stick every frame rather than every physics step.
TY_FAMILY_ROW(JawControl, .joystick = "VirtualJoyStick", .output = "jawDir", .speed = 40,
              .tick = DriveTick::Frame)
TY_FAMILY_ROW(LoaderJawControl, .joystick = "World2Level1VirtualJoyStick", .output = "jawDir",
              .speed = 40, .tick = DriveTick::Frame)
