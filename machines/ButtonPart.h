#pragma once
// A part worked by buttons (tipping box, jaw, fork carriage, tow arm): a joint
// motor run at a fixed speed in the direction the buttons chose, and held at
// speed 0 otherwise. Each part class names its own direction field.
#include "engine/core/Object.h"
#include "engine/physics/Joint2D.h"

class ButtonPart : public ty::Component {
  TY_COMPONENT(ButtonPart, ty::Component)
 public:
  enum class JointKind { Hinge, Slider };
  ButtonPart(JointKind kind, float speed, bool perStep);
  ~ButtonPart() override = 0;

  ty::Ref<ty::Joint2D> joint;    // found on the first frame
  ty::JointMotor2D motor{0, 0};  // working copy of the joint's motor

  // The speed the motor runs at for direction d during a step of length dt.
  float DrivingSpeed(int d, float dt) const;
  // One physics step: drive or hold, and write the motor to the joint.
  void Step(float dt);

  void Start() override;
  void FixedUpdate() override;

 protected:
  virtual int& Direction() = 0;

 private:
  JointKind kind_;
  float speed_;
  bool perStep_;  // the speed is also scaled by the step length
};
