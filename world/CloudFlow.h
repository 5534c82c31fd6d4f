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

struct Cloud {
  float m_MoveSpeed = 0;
  ty::Ref<ty::GameObject> m_Cloud;
  ty::Ref<ty::GameObject> m_CloudFollower;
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
    // The drawn width as last worked out, with what it was worked out from
    // (the sprite's size and pivot, the cloud's scale and angle, its parent
    // frame's turn and scale) and how large the numbers in it were: while
    // those stand, the width at the cloud's new place differs from it by
    // rounding only, which most frames is too little to bring the cloud to
    // the edge.
    static constexpr int kFrom = 8;
    float from[kFrom] = {};
    uint64_t frame = 0;  // parentFrame_.number then; 0: none
    float width = 0, magnitude = 0;
    void From(const ty::Transform& t, float (&out)[kFrom]) const;
  };
  // The clouds' parent, read once a frame; its number moves whenever its
  // turn or scale changes (or another parent is read).
  struct ParentFrame {
    const ty::Transform* of = nullptr;
    float x = 0, rotation = 0;
    ty::Vec3 scale;
    uint64_t number = 0;
  };
  void ReadParent(const ty::Transform& up);
  // Surely short of the edge it drifts to, without working out its width.
  bool InView(const Cloud& c, const KeptSprite& k, const ty::Transform& t, ty::Vec3 p);
  // The drift's edge handling with the exact drawn size, after the cloud moved to p.
  void Wrap(Cloud& c, KeptSprite& k, ty::Transform& t, ty::Vec3 p);
  ParentFrame parentFrame_;
  const ty::Transform* readParent_ = nullptr;  // the parent read in this frame
  uint64_t frames_ = 0;
  bool reportedMissingSprite_ = false;
  std::vector<KeptSprite> sprites_;
};
