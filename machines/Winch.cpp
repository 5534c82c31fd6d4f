/*
 * Winds hook ropes by changing the length of a distance joint, drives trolleys, draws the rope and
 * notes hook contacts. Both winch kinds find their joint through FindRope in Start and pass a
 * direction and a step to WindRope, the trolley winch from a joystick and the button winch from
 * RopeDir. Start has to run first, because until then joint is not looked up and the winding is
 * skipped. The rows hold what differs between the driver classes.
 */
#include "machines/Winch.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/LineRenderer.h"

bool WindRope(ty::DistanceJoint2D& rope, float direction, float step, float shortest) {
  if (direction == 0) {
    rope.enableCollision = false;
    return false;
  }
  // Collision goes on before the slack test, so it stays on even in a step that pays out nothing.
  // With a length of 5 and a step of 0.02, a hook at 4.9 blocks paying out (4.9 < 4.98), while one
  // at 4.99 does not.
  rope.enableCollision = true;
  // A rope that can go slack pays out only while the hook hangs on it: one
  // resting on the ground or a load would otherwise gather slack without end.
  if (direction > 0 && rope.maxDistanceOnly && rope.joint() &&
      rope.currentDistance() < rope.distance - step)
    return false;
  // The limit is tested before the change, so a length may end up to one step short: with shortest
  // 0.55 and step 0.02, winding in from 0.56 gives 0.54, and the next call puts it back to 0.55
  // and returns false.
  if (rope.distance >= shortest) {
    rope.distance += direction * step;
    return true;
  }
  rope.distance = shortest;
  return false;
}

ty::DistanceJoint2D* FindRope(const char* objectName, const std::string& user) {
  ty::GameObject* g = ty::GameObject::Find(objectName);
  ty::DistanceJoint2D* j = g ? g->GetComponent<ty::DistanceJoint2D>() : nullptr;
  if (!j)
    ty::Log::Error("winch: \"" + user + "\" finds no distance joint on \"" + objectName + "\"");
  return j;
}

// ---- Trolley-and-winch drivers ------------------------------------------------

TrolleyWinch::~TrolleyWinch() = default;

float TrolleyWinch::Output(const char* name) const {
  // This compares pointers, not text: Step passes row_.ropeOutput itself, which selects rope_, and
  // any other pointer selects rod_.
  return (name == row_.ropeOutput ? rope_ : rod_).Read(joyStick, row_.joystick, name);
}

ty::Vec3 TrolleyWinch::PoolInput() const {
  const Joystick* j = joyStick.get();
  if (!j) return {};
  ty::Vec3 v{j->Horizontal(), 0, j->Vertical()};
  const float len = std::sqrt(v.x * v.x + v.z * v.z);
  // Only longer vectors are scaled, so a half-pushed stick keeps its strength: (1, 1) becomes
  // about (0.71, 0.71), while (0.3, 0.4) stays.
  return len > 1 ? ty::Vec3{v.x / len, 0, v.z / len} : v;
}

void TrolleyWinch::Start() {
  joint = ty::Ref<ty::DistanceJoint2D>(FindRope(row_.rope, name()));
  // Starts in the same state that WindRope sets for direction 0.
  if (ty::DistanceJoint2D* j = joint.get()) j->enableCollision = false;
  RopeRod = ty::Ref<ty::Rigidbody2D>(GetComponent<ty::Rigidbody2D>());
  if (!RopeRod.get()) ty::Log::Error("winch: \"" + name() + "\" has no body to slide");
  const Joystick* j = joyStick.get();
  // A missing or different joystick is only reported; the component goes on running.
  if (!j || j->Type().name != row_.joystick)
    ty::Log::Error("winch: \"" + name() + "\" needs a " + row_.joystick + " as joyStick");
}

void TrolleyWinch::FixedUpdate() {
  Step(ty::Time::deltaTime);
}

void TrolleyWinch::Step(float dt) {
  ty::Rigidbody2D* trolley = RopeRod.get();
  const float rod = Output("RodDir");
  if (trolley) {
    if (rod != 0) {
      if (row_.movingLog) ty::Log::Debug(row_.movingLog);
      // The step length is a factor of the speed itself: full stick with a step of 0.02 and factor
      // 50 gives 1 unit per second, and factor 40 gives 0.8.
      trolley->SetVelocity(transform().right() * (rod * dt * row_.trolleyFactor));
    } else {
      trolley->SetVelocity({0, 0});
    }
  }
  // WindRope stands first in the condition so that the rope winds even for rows without a
  // windingLog.
  if (ty::DistanceJoint2D* rope = joint.get())
    if (WindRope(*rope, Output(row_.ropeOutput), dt, kShortestRope) && row_.windingLog)
      ty::Log::Debug(row_.windingLog);
}

TY_REGISTER_ABSTRACT(TrolleyWinch) {
  t.Field("RopeRod", &TrolleyWinch::RopeRod);
  t.Field("moveSpeed", &TrolleyWinch::moveSpeed);
  t.Field("joyStick", &TrolleyWinch::joyStick);
  t.Field("joint", &TrolleyWinch::joint);
  t.Operation("Move", [](TrolleyWinch& w) { w.Move(); });
}

TY_FAMILY_ROW(MainScene, .joystick = "Virtual1JoyStick", .ropeOutput = "RopeDir", .rope = "Picker",
              .trolleyFactor = 50)
TY_FAMILY_ROW(CylincerMainScene, .joystick = "World2Level3VirtualJoyStick",
              .ropeOutput = "TowerRopeDir", .rope = "PickerTower", .trolleyFactor = 50,
              .movingLog = "A raha ahi", .windingLog = "Ok")
TY_FAMILY_ROW(World2Level4MainScene, .joystick = "World2Level4Virtual1JoyStick",
              .ropeOutput = "RopeDir", .rope = "Picker", .trolleyFactor = 40)

// ---- Button winches -------------------------------------------------------------

ButtonWinch::~ButtonWinch() = default;

void ButtonWinch::Start() {
  joint = ty::Ref<ty::DistanceJoint2D>(FindRope("picker", name()));
  if (ty::DistanceJoint2D* j = joint.get()) j->enableCollision = false;
}

// RopeDir keeps its value between frames, so one RopeIncrease or RopeDecrease goes on winding
// until RopeStop or the opposite call.
void ButtonWinch::Update() {
  // One fixed step's length per frame, whatever the frame's length.
  if (ty::DistanceJoint2D* rope = joint.get())
    WindRope(*rope, RopeDir, ty::Time::fixedDeltaTime, kShortestRope);
}

TY_REGISTER_ABSTRACT(ButtonWinch) {
  t.Field("RopeDir", &ButtonWinch::RopeDir);
  t.Field("joint", &ButtonWinch::joint);
  t.Operation("RopeIncrease", [](ButtonWinch& w) { w.RopeIncrease(); });
  t.Operation("RopeDecrease", [](ButtonWinch& w) { w.RopeDecrease(); });
  t.Operation("RopeStop", [](ButtonWinch& w) { w.RopeStop(); });
}

TY_FAMILY_ROW(World2Level5RopeControl)
TY_FAMILY_ROW(World3Level1RopeControl)

// ---- Rope drawing and the stopper ----------------------------------------------------

void Rope::Start() {
  if (ty::LineRenderer* line = firstLineRenderer.get())
    line->sortingOrder = kSortingOrder;
  else
    ty::Log::Error("rope: \"" + name() + "\" has no firstLineRenderer");
}

void Rope::Update() {
  ty::LineRenderer* line = firstLineRenderer.get();
  ty::GameObject* top = startingPointPart1.get();
  ty::GameObject* bottom = endingPointClaw.get();
  // With any of the three missing, no point is set in this frame.
  if (!line || !top || !bottom) return;
  line->SetPosition(0, top->transform().position());
  line->SetPosition(1, bottom->transform().position());
}

TY_REGISTER(Rope) {
  t.Field("startingPointPart1", &Rope::startingPointPart1);
  t.Field("firstLineRenderer", &Rope::firstLineRenderer);
  t.Field("endingPointClaw", &Rope::endingPointClaw);
}

void RopeStoper::OnCollisionEnter2D(const ty::Collision2D& c) {
  ty::Log::Debug("aya hai");
  if (name() == "Picker" && c.gameObject && c.gameObject->name == "bricks1") {
    ty::Log::Debug(name());
    RopeStop = true;
  }
}

void RopeStoper::OnCollisionExit2D(const ty::Collision2D& c) {
  ty::Log::Debug(c.gameObject ? c.gameObject->name : std::string());
  // The end of any contact clears the flag, whichever object it was with.
  RopeStop = false;
}

TY_REGISTER(RopeStoper) {
  t.Field("RopeStop", &RopeStoper::RopeStop);
}
