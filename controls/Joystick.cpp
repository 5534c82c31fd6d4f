/*
 * Turns one finger's place on a background image into a vector of length at most 1 and two stepped
 * outputs for machines to read. A press claims the stick, and the press and its drags go through
 * DragTo, which updates the vector, the knob and the outputs together; lifting that finger or
 * disabling the object clears all three. The rows at the end give the outputs their names, axes
 * and values per class, while the logic is shared.
 */
#include "controls/Joystick.h"

#include "engine/core/Log.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"

Joystick::~Joystick() = default;

// Hands out the address of the live member, so a caller may keep it and read later values while
// the joystick exists; an unknown name gives null.
const float* Joystick::FindOutput(std::string_view name) const {
  if (name == row_.first.name) return &firstOutput;
  if (name == row_.second.name) return &secondOutput;
  return nullptr;
}

// An exact 0 counts as no push, so the input axis of that name takes over, even while a finger
// rests dead centre.
float Joystick::Horizontal() const {
  return inputVector.x != 0 ? inputVector.x : ty::Input::GetAxis("Horizontal");
}

float Joystick::Vertical() const {
  return inputVector.z != 0 ? inputVector.z : ty::Input::GetAxis("Vertical");
}

// Fills only empty references, so images set beforehand stay and repeated calls do no harm.
void Joystick::FindImages() {
  if (!bgImag) bgImag = ty::Ref<ty::Image>(GetComponent<ty::Image>());
  if (!joyStickImg && transform().childCount() > 0)
    joyStickImg =
        ty::Ref<ty::Image>(transform().GetChild(0)->gameObject()->GetComponent<ty::Image>());
}

void Joystick::Start() {
  FindImages();
  // A missing image is only logged: without a knob, DragTo still works out the outputs and
  // PlaceKnob returns early.
  if (!bgImag) ty::Log::Error("joystick: \"" + name() + "\" has no background image");
  if (!joyStickImg)
    ty::Log::Error("joystick: \"" + name() + "\" has no knob image (its first child)");
}

ty::RectTransform* Joystick::Background() const {
  if (ty::Image* bg = bgImag.get())
    if (auto* rt = bg->GetComponent<ty::RectTransform>()) return rt;
  return GetComponent<ty::RectTransform>();
}

void Joystick::PlaceKnob() {
  ty::Image* knob = joyStickImg.get();
  ty::RectTransform* knobRect = knob ? knob->GetComponent<ty::RectTransform>() : nullptr;
  ty::RectTransform* bg = Background();
  if (!knobRect || !bg) return;
  const ty::Rect r = bg->rect();
  // The vector's z is the screen's vertical, so it scales with the height.
  knobRect->anchoredPosition = {inputVector.x * r.w * kKnobTravel,
                                inputVector.z * r.h * kKnobTravel};
}

void Joystick::DragTo(ty::Vec2 screen) {
  FindImages();  // a press may come in the frame before the first one runs
  ty::RectTransform* bg = Background();
  ty::Vec2 local;
  if (!bg || !ty::RectTransformUtility::ScreenPointToLocalPointInRectangle(*bg, screen, local))
    return;
  const ty::Rect r = bg->rect();
  // Scales half the background to 1: at width 200, a local x of 50 gives 0.5.
  ty::Vec3 v{2 * local.x / r.w, 0, 2 * local.y / r.h};
  // Limits the push to a circle and keeps its direction: a corner at (1, 1) becomes about (0.71,
  // 0.71).
  if (const float length = v.Length(); length > 1) v = v * (1 / length);
  inputVector = v;
  PlaceKnob();
  // Outputs are steps, not proportional to the push. Inside the dead band neither branch runs, so
  // an output keeps its last value until the finger crosses to the other side or Release zeroes
  // it.
  for (const StickOutput* o : {&row_.first, &row_.second}) {
    const float a = o->axis == StickAxis::X ? v.x : v.z;
    if (a > kDeadBand)
      output(*o) = o->positive;
    else if (a < -kDeadBand)
      output(*o) = o->negative;
  }
}

void Joystick::Release() {
  // Must come before PlaceKnob, which reads the vector to centre the knob.
  inputVector = {0, 0, 0};
  PlaceKnob();
  firstOutput = secondOutput = 0;
}

void Joystick::OnPointerDown(const ty::PointerEvent& e) {
  // A negative holder means the stick is free; a second finger is ignored until the first lets go.
  if (holder_ >= 0) return;
  holder_ = e.pointerId;
  DragTo(e.position);
}

void Joystick::OnDrag(const ty::PointerEvent& e) {
  if (e.pointerId == holder_) DragTo(e.position);
}

void Joystick::OnPointerUp(const ty::PointerEvent& e) {
  if (e.pointerId != holder_) return;
  holder_ = -1;
  Release();
}

// A hidden stick gets no release; letting go here keeps a machine from
// moving on by itself after its controls were switched away.
void Joystick::OnDisable() {
  if (holder_ < 0) return;
  // With the holder cleared, a late pointer-up from the same finger no longer matches and does
  // nothing.
  holder_ = -1;
  Release();
}

// Exposes the same two members under each row's own names, matching what FindOutput looks up.
template <class T>
void Joystick::RegisterRow(ty::TypeBuilder<T>& t, const Row& row) {
  t.Field(row.first.name, &Joystick::firstOutput);
  t.Field(row.second.name, &Joystick::secondOutput);
}

TY_REGISTER_ABSTRACT(Joystick) {
  t.Field("bgImag", &Joystick::bgImag);
  t.Field("joyStickImg", &Joystick::joyStickImg);
  t.Field("inputVector", &Joystick::inputVector);
}

// ---- The joystick rows --------------------------------------------------------

using A = StickAxis;

// Cranes and loaders: the vertical output works the arm, the horizontal one
// the jaw or the second arm segment; rope cranes: rod (trolley) and rope.
TY_FAMILY_ROW(VirtualJoyStick, .first = {"armDir", A::Z, -1, +1},
              .second = {"jawDir", A::X, -1, +1})
TY_FAMILY_ROW(Virtual1JoyStick, .first = {"RodDir", A::X, +1, -1},
              .second = {"RopeDir", A::Z, -1, +1})
TY_FAMILY_ROW(World1Level5VirtualJoyStick, .first = {"armDir", A::Z, -1, +1},
              .second = {"arm2Dir", A::X, +1, -1})
TY_FAMILY_ROW(World2Level1VirtualJoyStick, .first = {"armDir", A::Z, +1, -1},
              .second = {"jawDir", A::X, +1, -1})
TY_FAMILY_ROW(World2Level2VirtualJoyStick, .first = {"armDir", A::Z, +1, -1},
              .second = {"arm2Dir", A::X, +1, -1})
TY_FAMILY_ROW(World2Level3VirtualJoyStick, .first = {"RodDir", A::X, +1, -1},
              .second = {"TowerRopeDir", A::Z, -1, +1})
TY_FAMILY_ROW(World2Level4Virtual1JoyStick, .first = {"RodDir", A::X, +1, -1},
              .second = {"RopeDir", A::Z, -1, +1})
TY_FAMILY_ROW(World2Level5Virtual5JoyStick, .first = {"ArmDirX", A::X, -1, +1},
              .second = {"ArmDirY", A::Z, -1, +1})
TY_FAMILY_ROW(World3Level1Virtual5JoyStick, .first = {"ArmDirX", A::X, -1, +1},
              .second = {"ArmDirY", A::Z, -1, +1})
TY_FAMILY_ROW(World3Level1Virtual5JoyStickFireTruck, .first = {"ArmDirX", A::X, +1, -1},
              .second = {"ArmDirY", A::Z, +1, -1})
