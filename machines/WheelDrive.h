#pragma once
// Wheeled vehicle drive: the on-screen gas, brake and reverse buttons become
// wheel-motor speeds. Every vehicle model shares one mechanism (WheelDrive);
// each model class is a row of the table in WheelDrive.cpp (speed limit,
// which motor records are loaded from and written to which joints, which
// ones slow down while coasting forward, sounds and log lines).
#include <cmath>
#include <vector>

#include "engine/core/Family.h"
#include "engine/physics/Joint2D.h"

// The motor records a controller may keep; None leaves a joint out.
enum class DriveRecord { None, Back, Front, Middle, Middle2 };

// Which records slow down while the vehicle coasts forward (coasting
// backward always slows them all).
enum class Coasting { AllRecords, BackOnly };

// The engine sounds the buttons switch ("TruckStart", "TruckStop",
// "TruckSound"); WithIntro: the idle sound follows the start sound once.
enum class EngineSounds { None, Buttons, WithIntro };

// Debug log lines a model writes.
enum class DriveLog {
  CoastForward,   // "next", each step coasting forward
  CoastBackward,  // "Back", each step coasting backward
  BrakeButton,    // "ok", on the brake button
  Moving,         // "Move Forwerd", each step with dir != 0
  BrakeBackward,  // "brake1", each braking step with motorBack > 0
  BrakeForward,   // "brake2", each braking step with motorBack < 0
};

struct DriveRow {
  const char* name;
  float topSpeed;  // the forward limit is -topSpeed, the backward one topSpeed
  // By wheel joint, in component order: the record each joint's motor is
  // loaded into on the first frame, and the record written to it every
  // physics step. The written records are the ones the drive moves.
  std::vector<DriveRecord> loads;
  std::vector<DriveRecord> writes;
  Coasting coastForward = Coasting::AllRecords;
  EngineSounds sounds = EngineSounds::None;
  std::vector<DriveLog> logs = {};
};

class WheelDrive : public ty::Component {
  TY_COMPONENT(WheelDrive, ty::Component)
 public:
  using Row = DriveRow;
  ~WheelDrive() override = 0;  // only the model classes are made

  std::vector<ty::Ref<ty::WheelJoint2D>> wheelJoints;
  ty::Ref<ty::GameObject> centerOfMass;
  ty::JointMotor2D motorBack{0, 0};
  ty::JointMotor2D motorFront{0, 0};
  ty::JointMotor2D motorMiddle{0, 0};
  ty::JointMotor2D motor2Middle{0, 0};
  float dir = 0;
  const float maxFwdSpeed;
  const float maxBwdSpeed;
  const float accelerationRate = 500;
  const float decelerationRate = -500;
  const float brakeSpeed = 1000;
  const float gravity = 9.81f;
  float slope = 0;
  int ForBrack = 0;
  bool FirstSound = false;

  void GasBtn();
  void RevBtn();
  void BreakBtn();

  // One physics step of length dt (FixedUpdate calls it with the step length).
  void Step(float dt);
  // The tilt in degrees, -180 up to 180, from the object's local rotation.
  static float SlopeOf(float localRotationDegrees);

  const Row& row() const { return row_; }
  ty::JointMotor2D& record(DriveRecord r);
  // The record moves: some joint is written from it.
  bool Moves(DriveRecord r) const;

  void Start() override;
  void Update() override;
  void FixedUpdate() override;

 protected:
  explicit WheelDrive(const Row& row);

 private:
  void Press(float direction);
  bool Logs(DriveLog line) const;
  // change(record, its motor speed) for each record the drive moves.
  template <class F>
  void EachMoving(F&& change);
  const Row& row_;
  unsigned moves_ = 0;  // bit r: the row writes record r (asked several times a step)
  // The records the drive moves, in order, and the row's log lines as bits:
  // both fixed by the row, asked for every step.
  DriveRecord moving_[4] = {};
  int movingCount_ = 0;
  unsigned logs_ = 0;
  // The sine of the last slope (NaN: none yet).
  float keptSlope_ = NAN, keptSine_ = NAN;
};

TY_FAMILY_CLASS(DumperControl, WheelDrive)
TY_FAMILY_CLASS(CraneControl, WheelDrive)
TY_FAMILY_CLASS(LoaderControl, WheelDrive)
TY_FAMILY_CLASS(TrcukCrushControl, WheelDrive)
TY_FAMILY_CLASS(TrcukFireControl, WheelDrive)
TY_FAMILY_CLASS(TrcukLifterControl, WheelDrive)
TY_FAMILY_CLASS(World1Level5TrcukDumperControl, WheelDrive)
TY_FAMILY_CLASS(World2Level1LoaderControl, WheelDrive)
TY_FAMILY_CLASS(World2Level1TrcukDumperControl, WheelDrive)
TY_FAMILY_CLASS(World2Level2Driller, WheelDrive)
TY_FAMILY_CLASS(World2Level2Filler, WheelDrive)
TY_FAMILY_CLASS(World2Level3TowCarControl, WheelDrive)
TY_FAMILY_CLASS(World2Level3TowTruckControl, WheelDrive)
TY_FAMILY_CLASS(World2Level4Truck, WheelDrive)
TY_FAMILY_CLASS(World2Level5TrcukLifter, WheelDrive)
TY_FAMILY_CLASS(World3Level1TrcukFireControl, WheelDrive)
TY_FAMILY_CLASS(World3Level1TrcukForkLifter, WheelDrive)
TY_FAMILY_CLASS(World3Level1TrcukLifter, WheelDrive)
TY_FAMILY_CLASS(WorldLevel5TrcukFireControl, WheelDrive)
