/*
 * Moves platform bodies a little at each physics step and gives one kind of platform a floor
 * button. A pad follows a stored direction until it is within one step of its marker, then swaps
 * markers and waits for a delayed call to set Rerp again. A rod has no timer: Rerp picks up or
 * down and the local height decides whether it moves. The button sets Rerp on its rod and tweens
 * its own height separately.
 */
#include "machines/RidePad.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace {

ty::Rigidbody2D* PlatformBody(const ty::Ref<ty::GameObject>& platform) {
  ty::GameObject* p = platform.get();
  return p ? p->GetComponent<ty::Rigidbody2D>() : nullptr;
}

// Said once, on the first frame: without a body the part stands still.
void CheckPlatform(const ty::Ref<ty::GameObject>& platform, const ty::Component& user) {
  if (!PlatformBody(platform))
    ty::Log::Error("platform: \"" + user.name() + "\" has no plateform with a body");
}

void MoveBody(ty::Rigidbody2D& rb, ty::Vec2 delta) {
  // MovePosition takes a target point rather than an offset, so the delta is added to where the
  // body is now.
  rb.MovePosition(rb.position() + delta);
}

}  // namespace

// ---- Ride pads --------------------------------------------------------------------

RidePadBase::~RidePadBase() = default;

void RidePadBase::Start() {
  CheckPlatform(plateform, *this);
  // This clears Rerp, so it has to run before the next line; the other way round the pad would sit
  // out a whole pause before its first leg.
  setDestination(startPosition.get());
  Rerp = true;  // the first leg starts at once
}

void RidePadBase::setDestination(ty::GameObject* marker) {
  destination = ty::Ref<ty::GameObject>(marker);
  if (row_.arrivalLog) ty::Log::Debug(row_.arrivalLog);
  Rerp = false;
  ty::GameObject* p = plateform.get();
  if (p && marker) {
    ty::Vec3 d = marker->transform().position() - p->transform().position();
    // The direction is fixed here for the whole leg: an offset of (3, 4, 0) has length 5 and gives
    // (0.6, 0.8, 0). A platform already on the marker gets a zero direction instead of a division
    // by zero.
    const float len = d.Length();
    direction = len > 0 ? d * (1 / len) : ty::Vec3{};
  }
  // The name must match the operation registered below, since the call is made by that string.
  Invoke("AgainRodMove", row_.pause);
}

void RidePadBase::FixedUpdate() {
  Step(ty::Time::deltaTime);
}

void RidePadBase::Step(float dt) {
  ty::Rigidbody2D* rb = PlatformBody(plateform);
  ty::GameObject* dest = destination.get();
  if (!rb || !dest) return;
  const float reach = platefromSpeed * dt;
  if (Rerp) MoveBody(*rb, ty::Vec2{direction.x, direction.y} * reach);
  const ty::Vec3 at = plateform->transform().position();
  // The limit is one step's travel, so a pad does not have to hit the marker exactly: at speed 2
  // and dt 0.02 it arrives within 0.04. The test also runs during a pause, so the markers must lie
  // further apart than that.
  if (ty::Vec3::Distance(at, dest->transform().position()) < reach)
    setDestination(dest == startPosition.get() ? endPostion.get() : startPosition.get());
}

TY_REGISTER_ABSTRACT(RidePadBase) {
  t.Field("plateform", &RidePadBase::plateform);
  t.Field("startPosition", &RidePadBase::startPosition);
  t.Field("endPostion", &RidePadBase::endPostion);
  t.Field("platefromSpeed", &RidePadBase::platefromSpeed);
  t.Field("direction", &RidePadBase::direction);
  t.Field("destination", &RidePadBase::destination);
  t.Field("foji", &RidePadBase::foji);
  t.Field("Rerp", &RidePadBase::Rerp);
  t.Operation("AgainRodMove", [](RidePadBase& p) { p.AgainRodMove(); });
}

TY_FAMILY_ROW(RidePad, .pause = 5, .arrivalLog = "ok")
TY_FAMILY_ROW(World2Level5RidePad, .pause = 10)

// ---- Lifting rods -------------------------------------------------------------------

LiftingRod::~LiftingRod() = default;

void LiftingRod::Start() {
  CheckPlatform(plateform, *this);
}

void LiftingRod::FixedUpdate() {
  Step(ty::Time::deltaTime);
}

void LiftingRod::Step(float dt) {
  ty::Rigidbody2D* rb = PlatformBody(plateform);
  if (!rb) return;
  const float height = plateform->transform().localPosition().y;
  if (Rerp) {
    // The height is checked before the move, so the last step can end slightly past the limit.
    // World2Level5Rod at speed 1 rises 2.9 units per second, or 0.058 in a step of 0.02.
    if (height < row_.raiseBelow) {
      Pos = {0, row_.raiseRate};
      MoveBody(*rb, Pos * (platefromSpeed * dt));
    }
    return;
  }
  Pos = {0, row_.lowerRate};
  // For World2Level5Rod this gives -1.55 * 0.5 = -0.775 units per second, whatever platefromSpeed
  // is.
  if (height > row_.lowerAbove) MoveBody(*rb, Pos * (kLowerScale * dt));
}

template <class T>
void LiftingRod::RegisterRow(ty::TypeBuilder<T>& t, const Row& row) {
  if (row.hasMarkers) {
    t.Field("startPosition", &LiftingRod::startPosition);
    t.Field("endPostion", &LiftingRod::endPostion);
  }
}

TY_REGISTER_ABSTRACT(LiftingRod) {
  t.Field("plateform", &LiftingRod::plateform);
  t.Field("platefromSpeed", &LiftingRod::platefromSpeed);
  t.Field("direction", &LiftingRod::direction);
  t.Field("destination", &LiftingRod::destination);
  t.Field("Rerp", &LiftingRod::Rerp);
  t.Field("Pos", &LiftingRod::Pos);
  t.Operation("AgainRod", [](LiftingRod& r) { r.AgainRod(); });
}

TY_FAMILY_ROW(World2Level5Rod, .raiseBelow = 2.7f, .raiseRate = 2.9f, .lowerAbove = -1.59f,
              .lowerRate = -1.55f, .hasMarkers = true)
TY_FAMILY_ROW(World3Level1Rod, .raiseBelow = 0.42f, .raiseRate = 0.43f, .lowerAbove = -1.28f,
              .lowerRate = -1.27f, .hasMarkers = false)

// ---- The pressure button ---------------------------------------------------------------

namespace {

bool Presses(ty::Collider2D* other) {
  if (!other) return false;
  ty::Rigidbody2D* rb = other->attachedRigidbody();
  ty::GameObject* g = rb ? rb->gameObject() : other->gameObject();
  static const std::string kTag = "BtnPress";  // asked every physics step
  // The tag may sit on the body's object or on the child that carries the collider.
  return g->CompareTag(kTag) || other->gameObject()->CompareTag(kTag);
}

}  // namespace

void World2Level5BtnPress::Press(bool down) {
  auto* rod = rod_.Of(rodObject_.Get());
  if (rod)
    rod->Rerp = down;
  else
    ty::Log::Error("button: \"" + name() + "\" finds no World2Level5Rod on \"MovingRod\"");
  // Reported every step while pressed: a move already under way to the same
  // place goes on rather than starting over, which would never get anywhere.
  if (press_.IsActive() && pressedTarget_ == down) return;
  // The old tween is stopped first so that two of them do not pull the button to different
  // heights.
  press_.Kill();
  pressedTarget_ = down;
  // Local x and z are driven to 0 as well, so the button must be centred on its parent.
  press_ = ty::TweenLocalPosition(transform(), {0, down ? kPressedHeight : kRestHeight, 0},
                                  kMoveSeconds);
}

void World2Level5BtnPress::OnTriggerStay2D(ty::Collider2D* other) {
  if (!Presses(other)) return;
  Press(true);
  static const std::string kStops = "BtnStops";  // every physics step while pressed
  Invoke(kStops, 0.05f);
}

void World2Level5BtnPress::OnTriggerExit2D(ty::Collider2D* other) {
  // If a second presser is still inside, its next stay report presses the button down again.
  if (Presses(other)) Press(false);
}

TY_REGISTER(World2Level5BtnPress) {
  t.Field("RodMove", &World2Level5BtnPress::RodMove);
  t.Field("RodSpeed", &World2Level5BtnPress::RodSpeed);
  t.Field("direction", &World2Level5BtnPress::direction);
  t.Field("target", &World2Level5BtnPress::target);
  t.Operation("BtnStops", [](World2Level5BtnPress& b) { b.BtnStops(); });
}
