#pragma once
// The on-screen joysticks: a background image with the knob image as its
// first child. A press or drag inside turns the finger's place into an analog
// vector and into two direction outputs (-1, 0, +1) that machine drivers read
// through their joyStick reference. Every joystick class shares one mechanism
// (Joystick); each is a row of the table in Joystick.cpp naming its two
// outputs and the value each drag direction writes into them.
//
// A joystick follows only the pointer that pressed it: other fingers work
// other controls at the same time, and a second finger on the same stick is
// ignored until the first one lifts.
#include <string_view>

#include "engine/core/Family.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerHandler.h"

// The drag axis an output follows: x to the right, z upwards.
enum class StickAxis { X, Z };

struct StickOutput {
  const char* name;  // the field drivers read
  StickAxis axis;
  float positive;  // written once the axis passes +kDeadBand (right, or up)
  float negative;  // once it passes -kDeadBand (left, or down)
};

struct JoystickRow {
  const char* name;
  StickOutput first;  // the outputs in the order a state dump lists them
  StickOutput second;
};

class Joystick : public ty::Component, public ty::PointerHandler {
  TY_COMPONENT(Joystick, ty::Component)
 public:
  using Row = JoystickRow;
  ~Joystick() override = 0;  // only the joystick classes are made

  // Inside the band an output keeps its last value: a latch, not a reset.
  static constexpr float kDeadBand = 0.2f;
  // How far the knob may go from the centre, as a share of the background's
  // width (sideways) and height (up and down).
  static constexpr float kKnobTravel = 0.2f;

  ty::Ref<ty::Image> bgImag;       // empty: the image on this object
  ty::Ref<ty::Image> joyStickImg;  // empty: the image on child 0
  // x right and z up, each -1 to 1 and the whole never longer than 1; y is 0.
  ty::Vec3 inputVector;
  float firstOutput = 0;  // registered under the row's names
  float secondOutput = 0;

  const Row& row() const { return row_; }
  // An output by its field name; null for a name the row does not have.
  const float* FindOutput(std::string_view name) const;
  // The analog value, or the keyboard's "Horizontal" / "Vertical" axis
  // while that component is exactly 0.
  float Horizontal() const;
  float Vertical() const;
  // The pointer holding the stick, or -1.
  int holder() const { return holder_; }

  // The drag step for a screen point (a press runs it too). A point that
  // cannot be brought into the background's rectangle changes nothing.
  void DragTo(ty::Vec2 screen);
  // Back to rest: vector, knob and outputs 0.
  void Release();

  void Start() override;
  void OnDisable() override;
  void OnPointerDown(const ty::PointerEvent& e) override;
  void OnDrag(const ty::PointerEvent& e) override;
  void OnPointerUp(const ty::PointerEvent& e) override;

  template <class T>
  static void RegisterRow(ty::TypeBuilder<T>& t, const Row& row);

 protected:
  explicit Joystick(const Row& row) : row_(row) {}

 private:
  // Finds the images the scene did not name.
  void FindImages();
  float& output(const StickOutput& o) { return &o == &row_.first ? firstOutput : secondOutput; }
  ty::RectTransform* Background() const;
  void PlaceKnob();

  const Row& row_;
  int holder_ = -1;
};

// One output of a joystick of a named class, as a part reads it every step.
// A joystick's class and the names of its outputs never change, so the
// look-up runs again only when the joystick (or the output asked for) does.
class JoystickOutput {
 public:
  // The output's value; 0 without a joystick of that class or without the output.
  float Read(const ty::Ref<Joystick>& stick, const char* type, const char* output) {
    const Joystick* j = stick.get();
    if (!j) return 0.0f;
    if (of_.get() != j || output_ != output) {
      of_ = stick;
      output_ = output;
      value_ = j->Type().name == type ? j->FindOutput(output) : nullptr;
    }
    return value_ ? *value_ : 0.0f;
  }

 private:
  ty::Ref<Joystick> of_;
  const char* output_ = nullptr;
  const float* value_ = nullptr;
};

TY_FAMILY_CLASS(VirtualJoyStick, Joystick)
TY_FAMILY_CLASS(Virtual1JoyStick, Joystick)
TY_FAMILY_CLASS(World1Level5VirtualJoyStick, Joystick)
TY_FAMILY_CLASS(World2Level1VirtualJoyStick, Joystick)
TY_FAMILY_CLASS(World2Level2VirtualJoyStick, Joystick)
TY_FAMILY_CLASS(World2Level3VirtualJoyStick, Joystick)
TY_FAMILY_CLASS(World2Level4Virtual1JoyStick, Joystick)
TY_FAMILY_CLASS(World2Level5Virtual5JoyStick, Joystick)
TY_FAMILY_CLASS(World3Level1Virtual5JoyStick, Joystick)
TY_FAMILY_CLASS(World3Level1Virtual5JoyStickFireTruck, Joystick)
