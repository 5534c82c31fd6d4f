/*
 * Works out wheel motor speeds from throttle, slope and brake and writes them to the vehicle's
 * wheel joints. Start loads the motor records from the joints, the buttons only set dir and
 * ForBrack, and each Step then applies throttle or coasting, the brake, and the writes, in that
 * order. Forward is negative speed throughout. The sign of motorBack's speed decides for all
 * records which way the vehicle is coasting or braking. Rows match joints to records by position,
 * so they depend on the order in which the wheel joints are listed.
 */
#include "machines/WheelDrive.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/GameManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody2D.h"

namespace {

using R = DriveRecord;
// Records are changed in this order whatever order a row writes them in. None is left out because
// it stands for no record.
constexpr R kRecords[] = {R::Back, R::Front, R::Middle, R::Middle2};

float Clamp(float v, float lo, float hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}

// The vehicle's sounds are looked up at the moment of use: the level may
// build or swap them at any time.
ty::AudioSource* Sound(const char* name) {
  ty::GameObject* g = ty::GameObject::Find(name);
  ty::AudioSource* source = g ? g->GetComponent<ty::AudioSource>() : nullptr;
  // A missing sound is logged and returned as null, so callers test the result and the drive goes
  // on silently.
  if (!source) ty::Log::Error(std::string("drive: no sound object \"") + name + "\"");
  return source;
}

bool Playing(const char* name) {
  ty::AudioSource* s = Sound(name);
  return s && s->isPlaying();
}

}  // namespace

// A row gives one positive top speed: 200 allows speeds from -200 (forward) to 200 (backward). A
// negative value would turn the clamp limits round.
WheelDrive::WheelDrive(const Row& row)
    : maxFwdSpeed(-row.topSpeed), maxBwdSpeed(row.topSpeed), row_(row) {
  // One bit for each record, so a record written to several joints is still moved only once per
  // step.
  for (R r : row.writes)
    if (r != R::None) moves_ |= 1u << static_cast<unsigned>(r);
  for (R r : kRecords)
    if (Moves(r)) moving_[movingCount_++] = r;
  for (DriveLog line : row.logs) logs_ |= 1u << static_cast<unsigned>(line);
}

WheelDrive::~WheelDrive() = default;

ty::JointMotor2D& WheelDrive::record(DriveRecord r) {
  switch (r) {
    case R::Front:
      return motorFront;
    case R::Middle:
      return motorMiddle;
    case R::Middle2:
      return motor2Middle;
    case R::Back:
    case R::None:
      break;
  }
  // None ends up here too, so the reference is valid for every value; the loops over joints skip
  // None before asking.
  return motorBack;
}

bool WheelDrive::Moves(DriveRecord r) const {
  return moves_ >> static_cast<unsigned>(r) & 1u;
}

template <class F>
void WheelDrive::EachMoving(F&& change) {
  // The speed is passed by reference, so what the callback assigns goes straight into the record.
  for (int i = 0; i < movingCount_; ++i) change(moving_[i], record(moving_[i]).motorSpeed);
}

bool WheelDrive::Logs(DriveLog line) const {
  return logs_ >> static_cast<unsigned>(line) & 1u;
}

// Brings an angle into the range from -180 up to but not including 180, so that its sign tells
// which way the vehicle leans. 350 becomes -10, -30 goes through 330 back to -30, and 180 becomes
// -180.
float WheelDrive::SlopeOf(float localRotationDegrees) {
  // Inside one turn the remainder is the angle itself, exactly.
  float a = std::fabs(localRotationDegrees) < 360.0f ? localRotationDegrees
                                                     : std::fmod(localRotationDegrees, 360.0f);
  if (a < 0) a += 360.0f;
  if (a >= 360.0f) a = 0;  // fmod of a tiny negative can round up to 360
  return a < 180.0f ? a : a - 360.0f;
}

void WheelDrive::Press(float direction) {
  if (row_.sounds != EngineSounds::None) {
    if (ty::AudioSource* s = Sound("TruckSound")) s->Play();
    if (ty::AudioSource* s = Sound("TruckStop"); s && s->isPlaying()) s->Stop();
  }
  dir = direction;
  // Either drive button lets go of the brake, which otherwise stays on after BreakBtn.
  ForBrack = 0;
}

void WheelDrive::GasBtn() {
  Press(1);
}
void WheelDrive::RevBtn() {
  Press(-1);
}

void WheelDrive::BreakBtn() {
  if (Logs(DriveLog::BrakeButton)) ty::Log::Debug("ok");
  if (row_.sounds != EngineSounds::None) {
    if (ty::AudioSource* s = Sound("TruckStop"); s && !s->isPlaying()) s->Play();
    if (ty::AudioSource* s = Sound("TruckSound")) s->Stop();
  }
  // dir is left alone: if it is not 0, Step still applies the throttle and then brakes the result.
  ForBrack = 1;
}

void WheelDrive::Start() {
  if (row_.sounds == EngineSounds::WithIntro) FirstSound = true;
  GameManager::Instance()->CarStp = true;
  if (auto* body = GetComponent<ty::Rigidbody2D>()) {
    if (centerOfMass) {
      // The position is taken relative to the marker's parent, so the marker should be a direct
      // child of the vehicle.
      ty::Vec3 p = centerOfMass->transform().localPosition();
      body->SetCenterOfMass({p.x, p.y});
    } else {
      ty::Log::Error("drive: \"" + name() + "\" has no centre-of-mass marker");
    }
  } else {
    ty::Log::Error("drive: \"" + name() + "\" has no body");
  }
  wheelJoints.clear();
  for (ty::WheelJoint2D* j : gameObject()->GetComponents<ty::WheelJoint2D>())
    wheelJoints.emplace_back(j);
  // Position j in loads names the record that joint j fills. TrcukFireControl loads only
  // motorFront, so its motorBack keeps the value it already had.
  for (size_t j = 0; j < row_.loads.size(); ++j) {
    if (row_.loads[j] == R::None) continue;
    if (j >= wheelJoints.size() || !wheelJoints[j]) {
      ty::Log::Error("drive: \"" + name() + "\" lacks wheel joint " + std::to_string(j));
      continue;
    }
    record(row_.loads[j]) = wheelJoints[j]->motor;
  }
}

void WheelDrive::Update() {
  // The own flag first: the row lies elsewhere in memory.
  if (!FirstSound || row_.sounds != EngineSounds::WithIntro) return;
  // The closing sound waits until both sounds are silent, then plays once, since FirstSound is
  // cleared after it.
  if (Playing("TruckStart") || Playing("TruckStop")) return;
  if (ty::AudioSource* s = Sound("TruckStop")) s->Play();
  FirstSound = false;
}

void WheelDrive::FixedUpdate() {
  Step(ty::Time::deltaTime);
}

void WheelDrive::Step(float dt) {
  slope = SlopeOf(transform().localRotation());
  // A vehicle standing or rolling on the level keeps its slope from step to step.
  if (std::memcmp(&slope, &keptSlope_, sizeof slope) != 0) {
    keptSlope_ = slope;
    const float theta = slope * 3.1415927f / 180.0f;
    keptSine_ = std::sin(theta);
  }
  const float pull = gravity * keptSine_;

  if (dir != 0) {
    if (Logs(DriveLog::Moving)) ty::Log::Debug("Move Forwerd");
    EachMoving([&](R, float& v) {
      // With dir 1, a rate of 500, dt 0.02 and no pull, a speed of 0 becomes -10. The pull does
      // not depend on dir: below zero it adds to forward speed and works against reverse.
      v = Clamp(v - dt * (dir * accelerationRate - 80 * pull), maxFwdSpeed, maxBwdSpeed);
    });
  }

  float s = motorBack.motorSpeed;
  // At a standstill the slope's sign picks the branch, so a vehicle can start rolling by itself;
  // at speed 0 on the level neither branch runs.
  if (dir == 0 && (s < 0 || (s == 0 && slope < 0))) {
    if (Logs(DriveLog::CoastForward)) ty::Log::Debug("next");
    EachMoving([&](R r, float& v) {
      // In BackOnly rows the other records keep their speed here, while coasting backward changes
      // them all.
      if (row_.coastForward == Coasting::BackOnly && r != R::Back) return;
      // On the level this slows the vehicle only with a negative decelerationRate: -100 with dt
      // 0.02 takes -10 to -8. The upper limit of 0 keeps a forward coast from turning into
      // reverse.
      v = Clamp(v - dt * (decelerationRate - 80 * pull), maxFwdSpeed, 0);
    });
  } else if (dir == 0 && (s > 0 || (s == 0 && slope > 0))) {
    if (Logs(DriveLog::CoastBackward)) ty::Log::Debug("Back");
    // The rate's sign is turned round to oppose backward motion, and the slope counts 16 times
    // less than in the forward case (5 against 80).
    EachMoving(
        [&](R, float& v) { v = Clamp(v - dt * (-decelerationRate - 5 * pull), 0, maxBwdSpeed); });
  }

  if (ForBrack == 1) {
    // Read again because coasting may just have changed it; the old value could pick the wrong
    // braking direction.
    s = motorBack.motorSpeed;
    if (s > 0) {
      if (Logs(DriveLog::BrakeBackward)) ty::Log::Debug("brake1");
      // The limit at 0 makes the brake stop the wheels rather than reverse them: 0.5 less a step
      // of 1 gives 0. A record turning against motorBack is set to 0 at once.
      EachMoving([&](R, float& v) { v = Clamp(v - brakeSpeed * dt, 0, maxBwdSpeed); });
    } else if (s < 0) {
      if (Logs(DriveLog::BrakeForward)) ty::Log::Debug("brake2");
      EachMoving([&](R, float& v) { v = Clamp(v + brakeSpeed * dt, maxFwdSpeed, 0); });
    }
  }

  // The whole motor is copied, torque included, and joints marked None keep their own. Writes need
  // not mirror loads: in CraneControl joint 0 fills motorFront but is driven from motorBack.
  for (size_t j = 0; j < row_.writes.size() && j < wheelJoints.size(); ++j)
    if (row_.writes[j] != R::None && wheelJoints[j]) wheelJoints[j]->motor = record(row_.writes[j]);
}

// ---- The model rows ----------------------------------------------------------

using L = DriveLog;
constexpr R None = R::None, B = R::Back, F = R::Front, M = R::Middle, M2 = R::Middle2;
constexpr EngineSounds Intro = EngineSounds::WithIntro, Buttons = EngineSounds::Buttons;

// Position in the lists is the joint's index. DumperControl loads and writes joint 0 alone, so
// this drive leaves its other wheel joints untouched.
TY_FAMILY_ROW(DumperControl, .topSpeed = 200, .loads = {B}, .writes = {B}, .sounds = Intro,
              .logs = {L::CoastForward})
TY_FAMILY_ROW(CraneControl, .topSpeed = 80, .loads = {F, M, B}, .writes = {B, F, M},
              .sounds = Intro)
TY_FAMILY_ROW(LoaderControl, .topSpeed = 125, .loads = {B, F}, .writes = {B, F},
              .coastForward = Coasting::BackOnly, .sounds = Intro)
TY_FAMILY_ROW(TrcukCrushControl, .topSpeed = 50, .loads = {F}, .writes = {B, F}, .sounds = Buttons,
              .logs = {L::BrakeButton, L::BrakeForward})
TY_FAMILY_ROW(TrcukFireControl, .topSpeed = 250, .loads = {F}, .writes = {B, F}, .sounds = Intro)
TY_FAMILY_ROW(TrcukLifterControl, .topSpeed = 200, .loads = {F, M, M2, B}, .writes = {B, F, M, M2},
              .sounds = Intro, .logs = {L::CoastBackward})
TY_FAMILY_ROW(World1Level5TrcukDumperControl, .topSpeed = 200, .loads = {F, M, B},
              .writes = {B, M, F}, .sounds = Buttons)
TY_FAMILY_ROW(World2Level1LoaderControl, .topSpeed = 125, .loads = {B, F}, .writes = {B, F},
              .coastForward = Coasting::BackOnly)
TY_FAMILY_ROW(World2Level1TrcukDumperControl, .topSpeed = 100, .loads = {None, M, B},
              .writes = {None, B, M}, .sounds = Intro)
TY_FAMILY_ROW(World2Level2Driller, .topSpeed = 200, .loads = {B, M, F}, .writes = {B, M, F},
              .coastForward = Coasting::BackOnly, .sounds = Intro)
TY_FAMILY_ROW(World2Level2Filler, .topSpeed = 200, .loads = {B, M, M2, F}, .writes = {B, M, M2, F},
              .coastForward = Coasting::BackOnly, .sounds = Buttons)
TY_FAMILY_ROW(World2Level3TowCarControl, .topSpeed = 500, .loads = {F}, .writes = {B, F})
TY_FAMILY_ROW(World2Level3TowTruckControl, .topSpeed = 300, .loads = {F}, .writes = {B, F},
              .sounds = Intro)
TY_FAMILY_ROW(World2Level4Truck, .topSpeed = 200, .loads = {B, M, F}, .writes = {B, M, F},
              .coastForward = Coasting::BackOnly, .sounds = Intro)
TY_FAMILY_ROW(World2Level5TrcukLifter, .topSpeed = 200, .loads = {None, M, B},
              .writes = {None, B, M}, .sounds = Intro)
TY_FAMILY_ROW(World3Level1TrcukFireControl, .topSpeed = 200, .loads = {F}, .writes = {B, F},
              .logs = {L::BrakeButton, L::Moving, L::BrakeBackward, L::BrakeForward})
TY_FAMILY_ROW(World3Level1TrcukForkLifter, .topSpeed = 100, .loads = {F, B}, .writes = {B, F})
TY_FAMILY_ROW(World3Level1TrcukLifter, .topSpeed = 100, .loads = {None, M, B},
              .writes = {None, B, M})
TY_FAMILY_ROW(WorldLevel5TrcukFireControl, .topSpeed = 500, .loads = {F}, .writes = {B, F},
              .sounds = Buttons)

TY_REGISTER_ABSTRACT(WheelDrive) {
  // The wheel joint list is not registered, since Start builds it anew from the object's
  // components.
  t.Field("centerOfMass", &WheelDrive::centerOfMass);
  t.Field("motorBack", &WheelDrive::motorBack);
  t.Field("motorFront", &WheelDrive::motorFront);
  t.Field("motorMiddle", &WheelDrive::motorMiddle);
  t.Field("motor2Middle", &WheelDrive::motor2Middle);
  t.Field("dir", &WheelDrive::dir);
  t.Field("ForBrack", &WheelDrive::ForBrack);
  // Recomputed at run time; registered so state dumps show them.
  t.Field("slope", &WheelDrive::slope);
  t.Field("FirstSound", &WheelDrive::FirstSound);
  t.Method("GasBtn", &WheelDrive::GasBtn);
  t.Method("RevBtn", &WheelDrive::RevBtn);
  t.Method("BreakBtn", &WheelDrive::BreakBtn);
}
