/*
 * Checks the wheel drive that all truck models share: how it ramps, coasts and brakes motor
 * speeds, and which joints each model reads from and writes to. Vehicle builds a fresh scene with
 * one truck and runs a single frame, so the drive has started but has not yet stepped. Most tests
 * then set the drive's fields or press its buttons and call Step directly, which makes speeds
 * exact multiples of a step's change; the sound tests run engine frames instead. Forward is a
 * negative motor speed throughout, and a positive tilt is a climb when driving forward.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "app/GameManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Rigidbody2D.h"
#include "machines/WheelDrive.h"
#include "tests/support/TestEngine.h"

namespace {

using ty::JointMotor2D;
// At this step the rate of 500 changes a speed by 10 and the brake speed of 1000 by 20, which is
// where the round numbers in the cases come from.
constexpr float kDt = 0.02f;

// A vehicle body "Truck" with four wheel joints to the world whose motors
// are told apart by speed and torque, and a centre-of-mass marker.
class DriveTest : public ty::test::EngineTest {
 protected:
  // Joint 0 gets (-1, 100), joint 2 gets (-3, 300). No two joints match and none equals the (0, 0)
  // of an unloaded record, so a copy from the wrong joint shows up.
  static JointMotor2D SceneMotor(int j) {
    return {-1.0f - static_cast<float>(j), 100.0f * static_cast<float>(j + 1)};
  }

  // withSounds: the three engine sounds, "TruckStart" playing as the level opens.
  WheelDrive* Vehicle(const std::string& type, bool withSounds = false) {
    // Each call replaces the engine and the scene, so pointers from an earlier call must not be
    // used after it.
    StartEngine();  // a fresh clock: the first frame then has no physics step
    OpenScene("Drive", [type, withSounds](ty::Scene& s) {
      auto* truck = s.CreateObject("Truck");
      auto* body = truck->AddComponent<ty::Rigidbody2D>();
      // Kinematic: the joints' motors cannot turn it between scripted steps.
      body->bodyType = ty::RigidbodyType2D::Kinematic;
      for (int j = 0; j < 4; ++j) {
        auto* w = truck->AddComponent<ty::WheelJoint2D>();
        w->useMotor = true;
        w->motor = SceneMotor(j);
      }
      auto* marker = s.CreateObject("COM", truck);
      marker->transform().SetLocalPosition({0.5f, -0.25f, 0});
      // The cast is unchecked: the type must be registered and derive from WheelDrive.
      auto* drive =
          static_cast<WheelDrive*>(truck->AddComponent(*ty::TypeRegistry::Get().Find(type)));
      drive->centerOfMass = ty::Ref<ty::GameObject>(marker);
      if (!withSounds) return;
      auto sound = [&s](const char* name, const char* clip, bool loop, bool onAwake) {
        auto* src = s.CreateObject(name)->AddComponent<ty::AudioSource>();
        src->SetClip(clip);
        src->loop = loop;
        src->playOnAwake = onAwake;
      };
      sound("TruckStart", "engine_start", false, true);
      sound("TruckStop", "engine_idle", true, false);
      sound("TruckSound", "engine_run", true, false);
    });
    engine->Frame();  // Start; 1/60 s is short of a physics step
    return ty::GameObject::Find("Truck")->GetComponent<WheelDrive>();
  }

  static ty::AudioSource* Sound(const char* name) {
    return ty::GameObject::Find(name)->GetComponent<ty::AudioSource>();
  }
  // Looks the joint up on the truck instead of going through the drive's own wheelJoints, so the
  // checks do not depend on the list the drive built.
  ty::WheelJoint2D* Joint(int j) {
    return ty::GameObject::Find("Truck")->GetComponents<ty::WheelJoint2D>()[j];
  }
  // Calls the drive directly without running frames: no game time passes, the sounds do not
  // advance and the truck keeps the tilt a test gave it.
  static void Steps(WheelDrive* d, int n) {
    for (int i = 0; i < n; ++i) d->Step(kDt);
  }
};

// The result lies in [-180, 180): 180 itself becomes -180, and 350 becomes -10. Inputs beyond a
// full turn or below zero wrap as well, so 390 gives 30 and -190 gives 170.
TEST(DriveSlope, MapsLocalRotationToSignedDegrees) {
  struct Case {
    float rotation, slope;
  };
  for (Case c : std::vector<Case>{{0, 0},
                                  {170, 170},
                                  {180, -180},
                                  {350, -10},
                                  {-10, -10},
                                  {390, 30},
                                  {-190, 170},
                                  {359.5f, -0.5f},
                                  {179.5f, 179.5f},
                                  {-360, 0}})
    EXPECT_NEAR(WheelDrive::SlopeOf(c.rotation), c.slope, 1e-4) << "rotation " << c.rotation;
}

// One record's speed through the ramp, tilt, coasting and brake steps.
TEST_F(DriveTest, SpeedFormulas) {
  // start and expected are motorBack's speed before and after the steps; dir is 1 for gas, -1 for
  // reverse and 0 for coasting.
  struct Case {
    const char* what;
    float start, dir;
    int brake;
    float tilt;
    int steps;
    float expected;
  };
  // Sines of the 30 and 45 degree tilts. The slope term 80 * 9.81 * sine is 392.4 at 30 degrees,
  // less than the rate of 500, so gas still climbs; at 45 degrees it is about 555, so the truck
  // rolls back under full gas.
  const float s30 = 0.5f, s45 = std::sin(3.1415927f / 4);
  const std::vector<Case> cases = {
      {"held on level ground", 0, 0, 0, 0, 50, 0},
      {"gas ramps forward", 0, 1, 0, 0, 10, -100},
      {"gas reaches the limit after 0.4 s", 0, 1, 0, 0, 20, -200},
      {"gas stays at the limit", 0, 1, 0, 0, 60, -200},
      {"gas uphill is slower", 0, 1, 0, 30, 10, -0.2f * (500 - 80 * 9.81f * s30)},
      {"gas on a steep climb rolls back", 0, 1, 0, 45, 10, 0.2f * (80 * 9.81f * s45 - 500)},
      {"gas downhill is faster", 0, 1, 0, -30, 5, -0.1f * (500 + 80 * 9.81f * s30)},
      {"reverse through zero", -200, -1, 0, 0, 20, 0},
      {"reverse reaches the backward limit", -200, -1, 0, 0, 40, 200},
      {"reverse uphill is helped", 0, -1, 0, 30, 5, 0.1f * (500 + 80 * 9.81f * s30)},
      // At the limit gas cannot push further, so the first step gains 20.
      {"brake against gas, halfway", -200, 1, 1, 0, 10, -90},
      {"brake against gas stops after 0.4 s", -200, 1, 1, 0, 20, 0},
      {"brake holds at zero", -200, 1, 1, 0, 40, 0},
      {"brake while reversing", 200, -1, 1, 0, 10, 90},
      {"brake at exactly zero", 0, 0, 1, 0, 10, 0},
      {"coast forward to rest", -50, 0, 0, 0, 5, 0},
      {"coast forward partway", -50, 0, 0, 0, 2, -30},
      {"coast forward stays at rest", -50, 0, 0, 0, 30, 0},
      {"coast backward to rest", 50, 0, 0, 0, 5, 0},
      {"coast backward partway", 50, 0, 0, 0, 2, 30},
      {"rest on a slight down tilt is held", 0, 0, 0, -10, 20, 0},
      {"rest on a steep down tilt runs away", 0, 0, 0, -45, 10, -0.2f * (80 * 9.81f * s45 - 500)},
      {"coast backward uses the small factor", 50, 0, 0, 30, 5,
       50 - 0.1f * (500 - 5 * 9.81f * s30)},
      {"rest on an up tilt is held", 0, 0, 0, 10, 20, 0},
      {"coast forward on a climb stops sooner", -50, 0, 0, 10, 2,
       -50 + 0.04f * (500 + 80 * 9.81f * std::sin(10 * 3.1415927f / 180))},
  };
  // One truck serves all the cases, so each has to set speed, direction, brake and tilt again;
  // anything left out would carry over from the case before.
  WheelDrive* d = Vehicle("DumperControl");
  for (const Case& c : cases) {
    d->motorBack.motorSpeed = c.start;
    d->dir = c.dir;
    d->ForBrack = c.brake;
    d->transform().SetLocalRotation(c.tilt);
    Steps(d, c.steps);
    EXPECT_NEAR(d->motorBack.motorSpeed, c.expected, 1e-3) << c.what;
    EXPECT_NEAR(d->slope, c.tilt, 1e-4) << c.what;
    // The speed must also reach the joint in the same step, with the record's torque.
    EXPECT_EQ(Joint(0)->motor, d->motorBack) << c.what;
  }
}

// Expected rows, written as: records "BFMm" (Back, Front, Middle, 2Middle),
// loads "F0 B2" (record from joint), writes "0B 1F" (joint from record).
struct Row {
  const char* type;
  // Forward and backward speed limits; the forward one is negative.
  float fwd, bwd;
  const char* records;
  const char* load;
  const char* write;
  // Whether coasting forward slows every record or only motorBack. Coasting backward slows all of
  // them in either case.
  bool coastAll;
};
// Loads and writes need not mirror each other. World2Level5TrcukLifter loads M from joint 1 and B
// from joint 2 but writes them back crosswise, and leaves joint 0 alone. TrcukCrushControl loads
// only F, from joint 0, yet writes B to that joint, so the joint ends up with B's zero torque.
const std::vector<Row> kRows = {
    {"DumperControl", -200, 200, "B", "B0", "0B", true},
    {"CraneControl", -80, 80, "BFM", "F0 M1 B2", "0B 1F 2M", true},
    {"LoaderControl", -125, 125, "BF", "B0 F1", "0B 1F", false},
    {"TrcukCrushControl", -50, 50, "BF", "F0", "0B 1F", true},
    {"TrcukFireControl", -250, 250, "BF", "F0", "0B 1F", true},
    {"TrcukLifterControl", -200, 200, "BFMm", "F0 M1 m2 B3", "0B 1F 2M 3m", true},
    {"World1Level5TrcukDumperControl", -200, 200, "BFM", "F0 M1 B2", "0B 1M 2F", true},
    {"World2Level1LoaderControl", -125, 125, "BF", "B0 F1", "0B 1F", false},
    {"World2Level1TrcukDumperControl", -100, 100, "BM", "M1 B2", "1B 2M", true},
    {"World2Level2Driller", -200, 200, "BMF", "B0 M1 F2", "0B 1M 2F", false},
    {"World2Level2Filler", -200, 200, "BMmF", "B0 M1 m2 F3", "0B 1M 2m 3F", false},
    {"World2Level3TowCarControl", -500, 500, "BF", "F0", "0B 1F", true},
    {"World2Level3TowTruckControl", -300, 300, "BF", "F0", "0B 1F", true},
    {"World2Level4Truck", -200, 200, "BMF", "B0 M1 F2", "0B 1M 2F", false},
    {"World2Level5TrcukLifter", -200, 200, "BM", "M1 B2", "1B 2M", true},
    {"World3Level1TrcukFireControl", -200, 200, "BF", "F0", "0B 1F", true},
    {"World3Level1TrcukForkLifter", -100, 100, "BF", "F0 B1", "0B 1F", true},
    {"World3Level1TrcukLifter", -100, 100, "BM", "M1 B2", "1B 2M", true},
    {"WorldLevel5TrcukFireControl", -500, 500, "BF", "F0", "0B 1F", true},
};

// Returns a reference so that tests can set a record as well as read it. Any letter other than F,
// M and m means motorBack.
JointMotor2D& Rec(WheelDrive* d, char c) {
  switch (c) {
    case 'F':
      return d->motorFront;
    case 'M':
      return d->motorMiddle;
    case 'm':
      return d->motor2Middle;
    default:
      return d->motorBack;
  }
}
// Splits a row's text into (record, joint) pairs, whichever of the two is written first: "F0" and,
// with jointFirst, "0F" both give ('F', 0). The stride of 3 relies on one-digit joints and a
// single space between entries; empty text gives no pairs.
std::vector<std::pair<char, int>> Pairs(const std::string& text, bool jointFirst) {
  std::vector<std::pair<char, int>> out;
  for (size_t i = 0; i + 1 < text.size(); i += 3) {
    char a = text[i], b = text[i + 1];
    out.emplace_back(jointFirst ? b : a, (jointFirst ? a : b) - '0');
  }
  return out;
}

// The checks on one truck build on each other: each part starts from the speeds the previous one
// left, so their order matters.
TEST_F(DriveTest, EveryModelLoadsWritesAndCoastsItsOwnRecords) {
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.type);
    WheelDrive* d = Vehicle(r.type);
    EXPECT_EQ(d->maxFwdSpeed, r.fwd);
    EXPECT_EQ(d->maxBwdSpeed, r.bwd);
    EXPECT_EQ(d->accelerationRate, 500);
    EXPECT_EQ(d->decelerationRate, -500);
    EXPECT_EQ(d->brakeSpeed, 1000);
    EXPECT_FLOAT_EQ(d->gravity, 9.81f);

    // Load map: loaded records copy their joint; the rest stay (0, 0).
    std::map<char, int> loaded;
    // Keyed by record, while the write map below is keyed by joint, because one asks where a
    // record came from and the other what a joint received.
    for (auto [rec, j] : Pairs(r.load, false)) loaded[rec] = j;
    for (char c : std::string("BFMm")) {
      JointMotor2D want = loaded.count(c) ? SceneMotor(loaded[c]) : JointMotor2D{0, 0};
      EXPECT_EQ(Rec(d, c), want) << "record " << c;
    }

    // Write map: with motorBack at rest on level ground nothing coasts, so
    // each written joint shows its record exactly; the others keep the scene's.
    const std::string recs = r.records;
    // Adding the letter's character code gives each record its own speed, 77 for F, 84 for M and
    // 116 for m, so two swapped records cannot pass for each other.
    for (char c : recs) Rec(d, c).motorSpeed = c == 'B' ? 0 : 7.0f + static_cast<float>(c);
    d->Step(kDt);
    std::map<int, char> written;
    for (auto [rec, j] : Pairs(r.write, true)) written[j] = rec;
    for (int j = 0; j < 4; ++j) {
      JointMotor2D want = written.count(j) ? Rec(d, written[j]) : SceneMotor(j);
      EXPECT_EQ(Joint(j)->motor, want) << "joint " << j;
    }
    // A joint written from a record never loaded gets no torque.
    for (auto [j, rec] : written)
      if (!loaded.count(rec)) {
        EXPECT_EQ(Joint(j)->motor.maxMotorTorque, 0) << "joint " << j;
      }

    // Coasting forward moves the coasting set; every step else moves all records.
    for (char c : recs) Rec(d, c).motorSpeed = -50;
    d->Step(kDt);
    for (char c : recs) {
      // One coasting step moves a speed by 10 towards zero: -50 becomes -40 where the record takes
      // part and stays -50 where it does not.
      float want = (r.coastAll || c == 'B') ? -40 : -50;
      EXPECT_FLOAT_EQ(Rec(d, c).motorSpeed, want) << "coast forward, record " << c;
    }
    for (char c : recs) Rec(d, c).motorSpeed = 50;
    d->Step(kDt);
    for (char c : recs) EXPECT_FLOAT_EQ(Rec(d, c).motorSpeed, 40) << "coast backward, record " << c;

    // Gas runs every record to the forward limit; records the model lacks stay put.
    JointMotor2D idle[4] = {d->motorBack, d->motorFront, d->motorMiddle, d->motor2Middle};
    d->dir = 1;
    Steps(d, 100);
    // Must keep the order in which idle was filled, since idle[i] is compared with the record of
    // letter i.
    const std::string all = "BFMm";
    for (size_t i = 0; i < all.size(); ++i) {
      char c = all[i];
      if (recs.find(c) != std::string::npos) {
        EXPECT_FLOAT_EQ(Rec(d, c).motorSpeed, r.fwd) << "gas, record " << c;
      } else {
        EXPECT_EQ(Rec(d, c), idle[i]) << "absent record " << c;
      }
    }
    d->dir = -1;
    // 100 steps is just enough for the fastest model: from -500 to 500 at 10 a step takes all of
    // them. A row with a higher limit would need more.
    Steps(d, 100);
    EXPECT_FLOAT_EQ(d->motorBack.motorSpeed, r.bwd);
    // The brake pulls every record to 0 from the backward side too.
    d->ForBrack = 1;
    // Reverse is still latched, so it works against the brake and leaves a net 10 a step. From 500
    // the first step takes off 20, because reverse cannot push past the limit, and rest comes
    // after 49 steps.
    Steps(d, 100);
    for (char c : recs) EXPECT_FLOAT_EQ(Rec(d, c).motorSpeed, 0) << "brake, record " << c;
  }
}

// Every row of the family: a registered, creatable drive whose records load
// from and write to the joints its row names, within its speed limits.
TEST_F(DriveTest, EveryRowLoadsAndWritesTheJointsItNames) {
  // With an empty table the loop below would pass without checking anything.
  ASSERT_FALSE(ty::Family<WheelDrive>::Rows().empty());
  // The expected values come from the family's own table, so a model added there is covered here
  // at once. kRows, by contrast, spells its values out and catches a wrong entry in the table.
  for (const DriveRow& row : ty::Family<WheelDrive>::Rows()) {
    SCOPED_TRACE(row.name);
    const ty::TypeInfo* type = ty::TypeRegistry::Get().Find(row.name);
    ASSERT_NE(type, nullptr);
    // A type can be registered without a create function; Vehicle needs one to add the drive by
    // name.
    ASSERT_TRUE(type->create);
    for (const char* field : {"centerOfMass", "motorBack", "dir", "ForBrack"})
      EXPECT_NE(type->FindField(field), nullptr) << field;
    for (const char* op : {"GasBtn", "RevBtn", "BreakBtn"})
      EXPECT_NE(type->FindMethod(op), nullptr) << op;
    // The test truck has four joints, so a longer list could not be checked against it.
    ASSERT_LE(row.loads.size(), 4u);
    ASSERT_LE(row.writes.size(), 4u);

    WheelDrive* d = Vehicle(row.name);
    // Compares addresses: the drive must refer to the table's row itself, not to a copy of it.
    EXPECT_EQ(&d->row(), &row);
    EXPECT_EQ(d->maxFwdSpeed, -row.topSpeed);
    EXPECT_EQ(d->maxBwdSpeed, row.topSpeed);
    for (size_t j = 0; j < row.loads.size(); ++j)
      if (row.loads[j] != DriveRecord::None) {
        EXPECT_EQ(d->record(row.loads[j]), SceneMotor(static_cast<int>(j))) << "load " << j;
      }
    // Full gas: each written joint carries its record at the forward limit.
    d->GasBtn();
    Steps(d, 100);
    for (size_t j = 0; j < 4; ++j) {
      // A joint past the end of the list counts as one marked None: the drive must leave its scene
      // motor untouched.
      const DriveRecord r = j < row.writes.size() ? row.writes[j] : DriveRecord::None;
      if (r == DriveRecord::None) {
        EXPECT_EQ(Joint(static_cast<int>(j))->motor, SceneMotor(static_cast<int>(j)))
            << "joint " << j;
      } else {
        EXPECT_EQ(Joint(static_cast<int>(j))->motor, d->record(r)) << "joint " << j;
        EXPECT_FLOAT_EQ(d->record(r).motorSpeed, -row.topSpeed) << "joint " << j;
      }
    }
  }
  EXPECT_EQ(ty::Family<WheelDrive>::Unlisted(), std::vector<std::string>{});
}

TEST_F(DriveTest, StartSetsTheSharedFlagAndTheCentreOfMass) {
  // Cleared before the truck exists, so that a true value left by an earlier test is not taken for
  // the result of this start.
  GameManager::Instance()->CarStp = false;
  WheelDrive* d = Vehicle("CraneControl");
  EXPECT_TRUE(GameManager::Instance()->CarStp);
  ty::Vec2 com = d->GetComponent<ty::Rigidbody2D>()->centerOfMass();
  EXPECT_FLOAT_EQ(com.x, 0.5f);
  EXPECT_FLOAT_EQ(com.y, -0.25f);
  EXPECT_EQ(d->wheelJoints.size(), 4u);
  // The drive must keep the joints in the order they were added, because loads and writes address
  // them by index.
  EXPECT_EQ(d->wheelJoints[2].get(), Joint(2));
}

TEST_F(DriveTest, PhysicsStepsDriveTheJointsUntilSwitchedOff) {
  WheelDrive* d = Vehicle("DumperControl");
  ASSERT_TRUE(d->CallMethod("GasBtn"));  // no sound objects: logged, not fatal
  // 60 frames are one second, about 50 physics steps; the limit of -200 is reached after 20.
  for (int i = 0; i < 60; ++i) engine->Frame();
  EXPECT_FLOAT_EQ(Joint(0)->motor.motorSpeed, -200);
  d->SetEnabled(false);
  // The button still works on a disabled drive when called directly, but no step applies the
  // brake. The 30 frames that follow hold about 25 steps, enough to bring an enabled drive to rest
  // from -200.
  d->BreakBtn();
  for (int i = 0; i < 30; ++i) engine->Frame();
  EXPECT_FLOAT_EQ(Joint(0)->motor.motorSpeed, -200);
}

// Braking leaves the direction latched, and gas or reverse releases the brake.
TEST_F(DriveTest, ButtonsLatchDirectionAndBrake) {
  WheelDrive* d = Vehicle("World2Level1LoaderControl");
  d->GasBtn();
  EXPECT_EQ(d->dir, 1);
  EXPECT_EQ(d->ForBrack, 0);
  d->BreakBtn();
  EXPECT_EQ(d->dir, 1);
  EXPECT_EQ(d->ForBrack, 1);
  d->RevBtn();
  EXPECT_EQ(d->dir, -1);
  EXPECT_EQ(d->ForBrack, 0);
  d->BreakBtn();
  EXPECT_EQ(d->dir, -1);
  EXPECT_EQ(d->ForBrack, 1);
}

TEST_F(DriveTest, ButtonSounds) {
  WheelDrive* d = Vehicle("DumperControl", true);
  ty::AudioSource *run = Sound("TruckSound"), *idle = Sound("TruckStop");
  // Started by hand so that there is something for the gas button to silence.
  idle->Play();
  d->GasBtn();
  EXPECT_TRUE(run->isPlaying());
  EXPECT_FALSE(idle->isPlaying());
  for (int i = 0; i < 10; ++i) engine->Frame();
  // Ten frames are about 0.17 s. The clip has to be past its beginning first, or the restart
  // checked next could not be told from playing on.
  EXPECT_GT(run->time(), 0.1f);
  d->GasBtn();  // restarts from the beginning
  EXPECT_LT(run->time(), 0.01f);
  d->BreakBtn();
  EXPECT_FALSE(run->isPlaying());
  EXPECT_TRUE(idle->isPlaying());
  for (int i = 0; i < 10; ++i) engine->Frame();
  float idleAt = idle->time();
  d->BreakBtn();  // an idle sound already playing goes on
  EXPECT_FLOAT_EQ(idle->time(), idleAt);
  d->RevBtn();
  EXPECT_TRUE(run->isPlaying());
  EXPECT_FALSE(idle->isPlaying());
}

TEST_F(DriveTest, SilentModelsLeaveTheSoundsAlone) {
  for (const char* type :
       {"World2Level1LoaderControl", "World2Level3TowCarControl", "World3Level1TrcukFireControl",
        "World3Level1TrcukForkLifter", "World3Level1TrcukLifter"}) {
    SCOPED_TRACE(type);
    WheelDrive* d = Vehicle(type, true);
    // With the start sound stopped, the way is clear for a model with an intro to begin its idle
    // sound, so silence in the frames below shows that these models have none.
    Sound("TruckStart")->Stop();
    Sound("TruckStop")->Play();
    d->GasBtn();
    EXPECT_FALSE(Sound("TruckSound")->isPlaying());
    EXPECT_TRUE(Sound("TruckStop")->isPlaying());
    Sound("TruckStop")->Stop();
    d->BreakBtn();
    for (int i = 0; i < 5; ++i) engine->Frame();
    EXPECT_FALSE(Sound("TruckStop")->isPlaying());
  }
}

// FirstSound is true while the intro is still due. Models with an intro start the idle sound on
// the first frame after the start sound ends and clear the flag; the others begin with it false
// and stay quiet.
TEST_F(DriveTest, IdleSoundFollowsTheStartSoundOnce) {
  struct Case {
    const char* type;
    bool intro;
  };
  for (Case c : std::vector<Case>{{"DumperControl", true},
                                  {"CraneControl", true},
                                  {"World2Level5TrcukLifter", true},
                                  {"TrcukCrushControl", false},
                                  {"World1Level5TrcukDumperControl", false},
                                  {"World2Level2Filler", false},
                                  {"WorldLevel5TrcukFireControl", false}}) {
    SCOPED_TRACE(c.type);
    WheelDrive* d = Vehicle(c.type, true);
    ty::AudioSource *start = Sound("TruckStart"), *idle = Sound("TruckStop");
    EXPECT_EQ(d->FirstSound, c.intro);
    ASSERT_TRUE(start->isPlaying());
    for (int i = 0; i < 5; ++i) engine->Frame();
    EXPECT_FALSE(idle->isPlaying()) << "waits for the start sound";
    // Stopped by hand instead of waiting for the clip to run out.
    start->Stop();
    engine->Frame();
    EXPECT_EQ(idle->isPlaying(), c.intro);
    EXPECT_FALSE(d->FirstSound);
    idle->Stop();
    for (int i = 0; i < 5; ++i) engine->Frame();
    EXPECT_FALSE(idle->isPlaying()) << "only once";
  }
}

TEST_F(DriveTest, IdleSoundAlreadyPlayingCountsAsStarted) {
  WheelDrive* d = Vehicle("DumperControl", true);
  Sound("TruckStart")->Stop();
  d->BreakBtn();  // the idle sound plays before the intro check sees a gap
  engine->Frame();
  // The intro stays due while the idle sound is already playing. Once that sound stops, the next
  // frame starts it again and only then clears the flag.
  EXPECT_TRUE(d->FirstSound);
  Sound("TruckStop")->Stop();
  engine->Frame();
  EXPECT_TRUE(Sound("TruckStop")->isPlaying());
  EXPECT_FALSE(d->FirstSound);
}

// Counts the debug lines that single models write on a step or a button press. A count of 0 is a
// real check: the line must not appear.
TEST_F(DriveTest, LogLines) {
  struct Case {
    const char* type;
    float start, dir;
    int brake;
    float tilt;
    // Presses the brake button, which may log a line of its own, whereas the brake field above
    // only sets the state.
    bool pressBrake;
    int steps;
    // Expected number of lines by exact text; lines not named here are not checked.
    std::map<std::string, int> counts;
  };
  const std::vector<Case> cases = {
      // -50 reaches 0 in five steps; level rest adds nothing.
      {"DumperControl", -50, 0, 0, 0, false, 8, {{"next", 5}, {"Back", 0}}},
      {"DumperControl", 0, 0, 0, -5, false, 4, {{"next", 4}}},
      {"DumperControl", 50, 0, 0, 0, false, 8, {{"next", 0}}},
      {"DumperControl", -50, 1, 0, 0, false, 4, {{"next", 0}}},
      {"CraneControl", -50, 0, 0, 0, false, 8, {{"next", 0}}},
      {"TrcukLifterControl", 50, 0, 0, 0, false, 8, {{"Back", 5}, {"next", 0}}},
      {"TrcukLifterControl", 0, 0, 0, 5, false, 3, {{"Back", 3}}},
      {"TrcukCrushControl", -50, 1, 0, 0, true, 4, {{"ok", 1}, {"brake2", 4}, {"brake1", 0}}},
      {"TrcukCrushControl", 40, -1, 0, 0, true, 4, {{"ok", 1}, {"brake2", 0}}},
      {"World3Level1TrcukFireControl",
       -50,
       1,
       0,
       0,
       true,
       4,
       {{"ok", 1}, {"brake2", 4}, {"Move Forwerd", 4}}},
      {"World3Level1TrcukFireControl", 40, -1, 0, 0, true, 3, {{"brake1", 3}, {"Move Forwerd", 3}}},
      {"World3Level1TrcukFireControl",
       0,
       0,
       1,
       0,
       false,
       3,
       {{"brake1", 0}, {"brake2", 0}, {"Move Forwerd", 0}}},
      {"WorldLevel5TrcukFireControl", -50, 1, 0, 0, true, 4, {{"ok", 0}, {"brake2", 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type + std::string(" from ") + std::to_string(c.start));
    WheelDrive* d = Vehicle(c.type);
    d->motorBack.motorSpeed = c.start;
    d->dir = c.dir;
    d->ForBrack = c.brake;
    d->transform().SetLocalRotation(c.tilt);
    ty::LogLevel level = ty::Log::GetLevel();
    // Lowered to Debug only around the button and the steps, and put back before the counting. The
    // capture starts after Vehicle, so lines written while the scene opens are not counted.
    ty::Log::SetLevel(ty::LogLevel::Debug);
    ty::test::LogCapture log;
    if (c.pressBrake) d->BreakBtn();
    Steps(d, c.steps);
    ty::Log::SetLevel(level);
    for (auto& [text, want] : c.counts) {
      int n = 0;
      for (auto& [level, line] : log.lines)
        if (level == ty::LogLevel::Debug && line == text) ++n;
      EXPECT_EQ(n, want) << '"' << text << '"';
    }
  }
}

}  // namespace
