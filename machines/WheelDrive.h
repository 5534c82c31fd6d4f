#pragma once
// Wheeled vehicle drive: the on-screen gas, brake and reverse buttons become
// wheel-motor speeds. Every vehicle model shares one mechanism (WheelDrive);
// each model class only supplies its row of the variant table (speed limits,
// which motor records exist, where they are loaded from and written to,
// which ones slow down while coasting forward, sounds and log lines).
#include <array>
#include <vector>

#include "engine/core/Object.h"
#include "engine/physics/Joint2D.h"

// The motor records a controller may keep.
enum class DriveRecord { Back, Front, Middle, Middle2 };

struct DriveVariant {
  struct Link {
    DriveRecord record;
    int joint;  // index into wheelJoints, in component order
  };
  float maxFwdSpeed;
  float maxBwdSpeed;
  std::vector<DriveRecord> records;
  std::vector<Link> load;   // record <- joint on the first frame
  std::vector<Link> write;  // joint <- record every physics step
  bool coastAllForward;     // false: only motorBack coasts forward
  bool sounds;              // the buttons switch "TruckStart"/"TruckStop"/"TruckSound"
  bool intro;               // idle sound follows the start sound once
  // Debug log lines.
  bool logNextCoastForward = false;
  bool logBackCoastBackward = false;
  bool logOkOnBrakeButton = false;
  bool logMoveForward = false;  // each step with dir != 0
  bool logBrake1 = false;       // braking step with motorBack > 0
  bool logBrake2 = false;       // braking step with motorBack < 0
};

class WheelDrive : public ty::Component {
  TY_COMPONENT(WheelDrive, ty::Component)
 public:
  explicit WheelDrive(const DriveVariant& variant);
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

  const DriveVariant& variant() const { return variant_; }
  ty::JointMotor2D& record(DriveRecord r);

  void Start() override;
  void Update() override;
  void FixedUpdate() override;

 private:
  void Press(float direction);
  const DriveVariant& variant_;
};

#define TY_DRIVE_CLASS(Name)            \
  class Name : public WheelDrive {      \
    TY_COMPONENT(Name, WheelDrive)      \
   public:                              \
    static const DriveVariant kVariant; \
    Name() : WheelDrive(kVariant) {}    \
  };

TY_DRIVE_CLASS(DumperControl)
TY_DRIVE_CLASS(CraneControl)
TY_DRIVE_CLASS(LoaderControl)
TY_DRIVE_CLASS(TrcukCrushControl)
TY_DRIVE_CLASS(TrcukFireControl)
TY_DRIVE_CLASS(TrcukLifterControl)
TY_DRIVE_CLASS(World1Level5TrcukDumperControl)
TY_DRIVE_CLASS(World2Level1LoaderControl)
TY_DRIVE_CLASS(World2Level1TrcukDumperControl)
TY_DRIVE_CLASS(World2Level2Driller)
TY_DRIVE_CLASS(World2Level2Filler)
TY_DRIVE_CLASS(World2Level3TowCarControl)
TY_DRIVE_CLASS(World2Level3TowTruckControl)
TY_DRIVE_CLASS(World2Level4Truck)
TY_DRIVE_CLASS(World2Level5TrcukLifter)
TY_DRIVE_CLASS(World3Level1TrcukFireControl)
TY_DRIVE_CLASS(World3Level1TrcukForkLifter)
TY_DRIVE_CLASS(World3Level1TrcukLifter)
TY_DRIVE_CLASS(WorldLevel5TrcukFireControl)

#undef TY_DRIVE_CLASS
