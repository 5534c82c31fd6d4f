#pragma once
// Clouds (the children of this object) drifting sideways across the view
// and wrapping around: re-entering from the other side with a new speed, or,
// in the large-cloud loop, handing over to a copy that trails one width behind.
#include <vector>

#include "engine/core/Object.h"
#include "engine/render/Camera.h"

namespace ty {
class SpriteRenderer;
}  // namespace ty

enum class eCloudFlowBehavior : int { SwitchLeftRight = 0, FlowTheSameWay = 1 };

TY_ENUM_NAMES(eCloudFlowBehavior, {eCloudFlowBehavior::SwitchLeftRight, "SwitchLeftRight"},
              {eCloudFlowBehavior::FlowTheSameWay, "FlowTheSameWay"});

// The references first: so ordered a cloud takes one cache line, not a line and a bit.
struct Cloud {
  ty::Ref<ty::GameObject> m_Cloud;
  ty::Ref<ty::GameObject> m_CloudFollower;
  float m_MoveSpeed = 0;
  ty::Vec3 m_OriginalLocalPos;
};

template <>
struct ty::StructFields<Cloud> {
  static constexpr bool kIsStruct = true;
  static void Apply(Cloud& c, auto&& fn) {
    fn("m_MoveSpeed", c.m_MoveSpeed);
    fn("m_Cloud", c.m_Cloud);
    fn("m_CloudFollower", c.m_CloudFollower);
    fn("m_OriginalLocalPos", c.m_OriginalLocalPos);
  }
};

class CloudFlow : public ty::Component {
  TY_COMPONENT(CloudFlow, ty::Component)
 public:
  std::vector<Cloud> m_CloudList;
  bool m_EnableLargeCloudLoop = false;
  eCloudFlowBehavior m_Behavior = eCloudFlowBehavior::FlowTheSameWay;
  float m_MinSpeed = 0.05f;
  float m_MaxSpeed = 0.3f;
  ty::Ref<ty::Camera> m_Camera;
  ty::Vec3 LeftMostOfScreen;
  ty::Vec3 RightMostOfScreen;

  void Start() override;
  void Update() override;
  void FindTheOrthographicCamera();

 private:
  // Each cloud's sprite as last found; a cloud swaps with its follower in
  // the large loop, so the object is part of the key.
  struct KeptSprite {
    const ty::GameObject* of = nullptr;
    uint64_t version = ~0ull;
    ty::SpriteRenderer* sprite = nullptr;
  };
  // Surely short of the edge it drifts to, without working out its width.
  static bool InView(const Cloud& c, const KeptSprite& k, float x, float left, float right);
  // The drift's edge handling with the exact drawn size, after the cloud moved to p.
  void Wrap(Cloud& c, const KeptSprite& k, ty::Transform& t, ty::Vec3 p);
  bool reportedMissingSprite_ = false;
  std::vector<KeptSprite> sprites_;
};
