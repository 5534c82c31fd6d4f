#include "machines/WheelDrive.h"

#include <cmath>

#include "app/GameManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody2D.h"

namespace {

using R = DriveRecord;

float Clamp(float v, float lo, float hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}

// The vehicle's sounds are looked up at the moment of use: the level may
// build or swap them at any time.
ty::AudioSource* Sound(const char* name) {
  ty::GameObject* g = ty::GameObject::Find(name);
  ty::AudioSource* source = g ? g->GetComponent<ty::AudioSource>() : nullptr;
  if (!source) ty::Log::Error(std::string("drive: no sound object \"") + name + "\"");
  return source;
}

bool Playing(const char* name) {
  ty::AudioSource* s = Sound(name);
  return s && s->isPlaying();
}

}  // namespace

WheelDrive::WheelDrive(const DriveVariant& variant)
    : maxFwdSpeed(variant.maxFwdSpeed), maxBwdSpeed(variant.maxBwdSpeed), variant_(variant) {}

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
      break;
  }
  return motorBack;
}

float WheelDrive::SlopeOf(float localRotationDegrees) {
  float a = std::fmod(localRotationDegrees, 360.0f);
  if (a < 0) a += 360.0f;
  if (a >= 360.0f) a = 0;  // fmod of a tiny negative can round up to 360
  return a < 180.0f ? a : a - 360.0f;
}

void WheelDrive::Press(float direction) {
  if (variant_.sounds) {
    if (ty::AudioSource* s = Sound("TruckSound")) s->Play();
    if (ty::AudioSource* s = Sound("TruckStop"); s && s->isPlaying()) s->Stop();
  }
  dir = direction;
  ForBrack = 0;
}

void WheelDrive::GasBtn() {
  Press(1);
}
void WheelDrive::RevBtn() {
  Press(-1);
}

void WheelDrive::BreakBtn() {
  if (variant_.logOkOnBrakeButton) ty::Log::Debug("ok");
  if (variant_.sounds) {
    if (ty::AudioSource* s = Sound("TruckStop"); s && !s->isPlaying()) s->Play();
    if (ty::AudioSource* s = Sound("TruckSound")) s->Stop();
  }
  ForBrack = 1;
}

void WheelDrive::Start() {
  if (variant_.intro) FirstSound = true;
  GameManager::Instance()->CarStp = true;
  if (auto* body = GetComponent<ty::Rigidbody2D>()) {
    if (centerOfMass) {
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
  for (const DriveVariant::Link& l : variant_.load) {
    if (l.joint >= static_cast<int>(wheelJoints.size()) || !wheelJoints[l.joint]) {
      ty::Log::Error("drive: \"" + name() + "\" lacks wheel joint " + std::to_string(l.joint));
      continue;
    }
    record(l.record) = wheelJoints[l.joint]->motor;
  }
}

void WheelDrive::Update() {
  if (!variant_.intro || !FirstSound) return;
  if (Playing("TruckStart") || Playing("TruckStop")) return;
  if (ty::AudioSource* s = Sound("TruckStop")) s->Play();
  FirstSound = false;
}

void WheelDrive::FixedUpdate() {
  Step(ty::Time::deltaTime);
}

void WheelDrive::Step(float dt) {
  slope = SlopeOf(transform().localRotation());
  const float theta = slope * 3.1415927f / 180.0f;
  const float pull = gravity * std::sin(theta);

  if (dir != 0) {
    if (variant_.logMoveForward) ty::Log::Debug("Move Forwerd");
    for (R r : variant_.records) {
      float& v = record(r).motorSpeed;
      v = Clamp(v - dt * (dir * accelerationRate - 80 * pull), maxFwdSpeed, maxBwdSpeed);
    }
  }

  float s = motorBack.motorSpeed;
  if (dir == 0 && (s < 0 || (s == 0 && slope < 0))) {
    if (variant_.logNextCoastForward) ty::Log::Debug("next");
    for (R r : variant_.records) {
      if (!variant_.coastAllForward && r != R::Back) continue;
      float& v = record(r).motorSpeed;
      v = Clamp(v - dt * (decelerationRate - 80 * pull), maxFwdSpeed, 0);
    }
  } else if (dir == 0 && (s > 0 || (s == 0 && slope > 0))) {
    if (variant_.logBackCoastBackward) ty::Log::Debug("Back");
    for (R r : variant_.records) {
      float& v = record(r).motorSpeed;
      v = Clamp(v - dt * (-decelerationRate - 5 * pull), 0, maxBwdSpeed);
    }
  }

  if (ForBrack == 1) {
    s = motorBack.motorSpeed;
    if (s > 0) {
      if (variant_.logBrake1) ty::Log::Debug("brake1");
      for (R r : variant_.records) {
        float& v = record(r).motorSpeed;
        v = Clamp(v - brakeSpeed * dt, 0, maxBwdSpeed);
      }
    } else if (s < 0) {
      if (variant_.logBrake2) ty::Log::Debug("brake2");
      for (R r : variant_.records) {
        float& v = record(r).motorSpeed;
        v = Clamp(v + brakeSpeed * dt, maxFwdSpeed, 0);
      }
    }
  }

  for (const DriveVariant::Link& l : variant_.write) {
    if (l.joint < static_cast<int>(wheelJoints.size()) && wheelJoints[l.joint])
      wheelJoints[l.joint]->motor = record(l.record);
  }
}

// ---- The model rows ----------------------------------------------------------

// Shorthands: sounds with the intro, sounds without it, silent.
// clang-format off
#define SOUND_INTRO true, true
#define SOUND_ONLY true, false
#define SILENT false, false

const DriveVariant DumperControl::kVariant{
    -200, 200, {R::Back}, {{R::Back, 0}}, {{R::Back, 0}}, true, SOUND_INTRO,
    /*logNextCoastForward=*/true};
const DriveVariant CraneControl::kVariant{
    -80, 80, {R::Back, R::Front, R::Middle},
    {{R::Front, 0}, {R::Middle, 1}, {R::Back, 2}},
    {{R::Back, 0}, {R::Front, 1}, {R::Middle, 2}}, true, SOUND_INTRO};
const DriveVariant LoaderControl::kVariant{
    -125, 125, {R::Back, R::Front}, {{R::Back, 0}, {R::Front, 1}},
    {{R::Back, 0}, {R::Front, 1}}, false, SOUND_INTRO};
const DriveVariant TrcukCrushControl::kVariant{
    -50, 50, {R::Back, R::Front}, {{R::Front, 0}}, {{R::Back, 0}, {R::Front, 1}}, true,
    SOUND_ONLY, false, false, /*logOkOnBrakeButton=*/true, false, false, /*logBrake2=*/true};
const DriveVariant TrcukFireControl::kVariant{
    -250, 250, {R::Back, R::Front}, {{R::Front, 0}}, {{R::Back, 0}, {R::Front, 1}}, true,
    SOUND_INTRO};
const DriveVariant TrcukLifterControl::kVariant{
    -200, 200, {R::Back, R::Front, R::Middle, R::Middle2},
    {{R::Front, 0}, {R::Middle, 1}, {R::Middle2, 2}, {R::Back, 3}},
    {{R::Back, 0}, {R::Front, 1}, {R::Middle, 2}, {R::Middle2, 3}}, true, SOUND_INTRO,
    false, /*logBackCoastBackward=*/true};
const DriveVariant World1Level5TrcukDumperControl::kVariant{
    -200, 200, {R::Back, R::Front, R::Middle},
    {{R::Front, 0}, {R::Middle, 1}, {R::Back, 2}},
    {{R::Back, 0}, {R::Middle, 1}, {R::Front, 2}}, true, SOUND_ONLY};
const DriveVariant World2Level1LoaderControl::kVariant{
    -125, 125, {R::Back, R::Front}, {{R::Back, 0}, {R::Front, 1}},
    {{R::Back, 0}, {R::Front, 1}}, false, SILENT};
const DriveVariant World2Level1TrcukDumperControl::kVariant{
    -100, 100, {R::Back, R::Middle}, {{R::Middle, 1}, {R::Back, 2}},
    {{R::Back, 1}, {R::Middle, 2}}, true, SOUND_INTRO};
const DriveVariant World2Level2Driller::kVariant{
    -200, 200, {R::Back, R::Middle, R::Front},
    {{R::Back, 0}, {R::Middle, 1}, {R::Front, 2}},
    {{R::Back, 0}, {R::Middle, 1}, {R::Front, 2}}, false, SOUND_INTRO};
const DriveVariant World2Level2Filler::kVariant{
    -200, 200, {R::Back, R::Middle, R::Middle2, R::Front},
    {{R::Back, 0}, {R::Middle, 1}, {R::Middle2, 2}, {R::Front, 3}},
    {{R::Back, 0}, {R::Middle, 1}, {R::Middle2, 2}, {R::Front, 3}}, false, SOUND_ONLY};
const DriveVariant World2Level3TowCarControl::kVariant{
    -500, 500, {R::Back, R::Front}, {{R::Front, 0}}, {{R::Back, 0}, {R::Front, 1}}, true,
    SILENT};
const DriveVariant World2Level3TowTruckControl::kVariant{
    -300, 300, {R::Back, R::Front}, {{R::Front, 0}}, {{R::Back, 0}, {R::Front, 1}}, true,
    SOUND_INTRO};
const DriveVariant World2Level4Truck::kVariant{
    -200, 200, {R::Back, R::Middle, R::Front},
    {{R::Back, 0}, {R::Middle, 1}, {R::Front, 2}},
    {{R::Back, 0}, {R::Middle, 1}, {R::Front, 2}}, false, SOUND_INTRO};
const DriveVariant World2Level5TrcukLifter::kVariant{
    -200, 200, {R::Back, R::Middle}, {{R::Middle, 1}, {R::Back, 2}},
    {{R::Back, 1}, {R::Middle, 2}}, true, SOUND_INTRO};
const DriveVariant World3Level1TrcukFireControl::kVariant{
    -200, 200, {R::Back, R::Front}, {{R::Front, 0}}, {{R::Back, 0}, {R::Front, 1}}, true,
    SILENT, false, false, /*logOkOnBrakeButton=*/true, /*logMoveForward=*/true,
    /*logBrake1=*/true, /*logBrake2=*/true};
const DriveVariant World3Level1TrcukForkLifter::kVariant{
    -100, 100, {R::Back, R::Front}, {{R::Front, 0}, {R::Back, 1}},
    {{R::Back, 0}, {R::Front, 1}}, true, SILENT};
const DriveVariant World3Level1TrcukLifter::kVariant{
    -100, 100, {R::Back, R::Middle}, {{R::Middle, 1}, {R::Back, 2}},
    {{R::Back, 1}, {R::Middle, 2}}, true, SILENT};
const DriveVariant WorldLevel5TrcukFireControl::kVariant{
    -500, 500, {R::Back, R::Front}, {{R::Front, 0}}, {{R::Back, 0}, {R::Front, 1}}, true,
    SOUND_ONLY};

// clang-format on
#undef SOUND_INTRO
#undef SOUND_ONLY
#undef SILENT

TY_REGISTER_ABSTRACT(WheelDrive) {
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
TY_REGISTER(DumperControl) {}
TY_REGISTER(CraneControl) {}
TY_REGISTER(LoaderControl) {}
TY_REGISTER(TrcukCrushControl) {}
TY_REGISTER(TrcukFireControl) {}
TY_REGISTER(TrcukLifterControl) {}
TY_REGISTER(World1Level5TrcukDumperControl) {}
TY_REGISTER(World2Level1LoaderControl) {}
TY_REGISTER(World2Level1TrcukDumperControl) {}
TY_REGISTER(World2Level2Driller) {}
TY_REGISTER(World2Level2Filler) {}
TY_REGISTER(World2Level3TowCarControl) {}
TY_REGISTER(World2Level3TowTruckControl) {}
TY_REGISTER(World2Level4Truck) {}
TY_REGISTER(World2Level5TrcukLifter) {}
TY_REGISTER(World3Level1TrcukFireControl) {}
TY_REGISTER(World3Level1TrcukForkLifter) {}
TY_REGISTER(World3Level1TrcukLifter) {}
TY_REGISTER(WorldLevel5TrcukFireControl) {}
