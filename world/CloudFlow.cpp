#include "world/CloudFlow.h"

#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteRenderer.h"
#include "world/OrthoCamera.h"

void CloudFlow::FindTheOrthographicCamera() {
  scenery::FindOrthographicCamera(m_Camera, LeftMostOfScreen, RightMostOfScreen);
}

void CloudFlow::Start() {
  ty::Transform& self = transform();
  const int count = self.childCount();
  m_CloudList.assign(static_cast<size_t>(count), Cloud{});
  int d = ty::Random::Range(0, 2);  // 1: rightwards
  const bool alternate = m_Behavior == eCloudFlowBehavior::SwitchLeftRight;
  for (int i = 0; i < count; ++i) {
    Cloud& c = m_CloudList[static_cast<size_t>(i)];
    ty::GameObject* child = self.GetChild(i)->gameObject();
    c.m_MoveSpeed = ty::Random::Range(m_MinSpeed, m_MaxSpeed);
    if (d == 1) {
      if (alternate) d = 0;
    } else {
      c.m_MoveSpeed = -c.m_MoveSpeed;
      if (alternate) d = 1;
    }
    c.m_Cloud = ty::Ref<ty::GameObject>(child);
    if (m_EnableLargeCloudLoop) {
      c.m_CloudFollower = ty::Ref<ty::GameObject>(ty::GameObject::Instantiate(
          child, child->transform().position(), child->transform().rotation()));
    }
    c.m_OriginalLocalPos = child->transform().localPosition();
  }
  // Parented only after the list is built, so the copies never count as clouds.
  if (m_EnableLargeCloudLoop)
    for (Cloud& c : m_CloudList)
      if (c.m_CloudFollower) c.m_CloudFollower->transform().SetParent(&self, true);
  FindTheOrthographicCamera();
}

void CloudFlow::Update() {
  if (!m_Camera) {
    FindTheOrthographicCamera();
    if (!m_Camera) {
      ty::Log::Warning("There is no Orthographic camera in the scene.");
      return;
    }
  }
  const float dt = ty::Time::deltaTime;
  readParent_ = nullptr;  // read again, once, this frame
  if (sprites_.size() != m_CloudList.size()) sprites_.resize(m_CloudList.size());
  for (size_t i = 0; i < m_CloudList.size(); ++i) {
    Cloud& c = m_CloudList[i];
    ty::GameObject* cloud = c.m_Cloud.get();
    if (!cloud || !cloud->activeSelf()) continue;
    // The sprite is looked up again only when the cloud or the structure changed.
    KeptSprite& k = sprites_[i];
    if (k.of != cloud || k.version != ty::gStructureVersion)
      k = {cloud, ty::gStructureVersion, cloud->GetComponent<ty::SpriteRenderer>()};
    ty::Transform& t = cloud->transform();
    ty::Vec3 p = t.localPosition();
    p.x += c.m_MoveSpeed * dt;
    t.SetLocalPosition(p);
    if (!InView(c, k, t, p)) Wrap(c, k, t, p);
  }
}

void CloudFlow::ReadParent(const ty::Transform& up) {
  ParentFrame& f = parentFrame_;
  readParent_ = &up;
  const float rotation = up.rotation();
  const ty::Vec3 scale = up.lossyScale();
  f.x = up.position().x;
  if (f.of == &up && std::memcmp(&f.rotation, &rotation, sizeof rotation) == 0 &&
      std::memcmp(&f.scale, &scale, sizeof scale) == 0)
    return;
  f.of = &up;
  f.rotation = rotation;
  f.scale = scale;
  f.number = ++frames_;
}

void CloudFlow::KeptSprite::From(const ty::Transform& t, float (&out)[kFrom]) const {
  const ty::Vec3 ls = t.localScale();
  const float from[kFrom] = {
      sprite->size.x, sprite->size.y, sprite->pivot.x,  sprite->pivot.y, ls.x,
      ls.y,           ls.z,           t.localRotation()};
  std::memcpy(out, from, sizeof from);
}

inline bool CloudFlow::InView(const Cloud& c, const KeptSprite& k, const ty::Transform& t,
                              ty::Vec3 p) {
  // A follower is placed one exact width away every frame.
  if (!k.sprite || k.frame == 0 || c.m_CloudFollower) return false;
  const ty::GameObject* parent = t.gameObject()->parent();
  if (!parent) return false;
  if (&parent->transform() != readParent_) ReadParent(parent->transform());
  if (k.frame != parentFrame_.number) return false;
  float from[KeptSprite::kFrom];
  k.From(t, from);
  if (std::memcmp(from, k.from, sizeof from) != 0) return false;
  // The most the cloud's world x can be: its parent's, plus the turned offset.
  const ty::Vec3& ps = parentFrame_.scale;
  const float reach = std::fabs(parentFrame_.x) + std::fabs(p.x * ps.x) + std::fabs(p.y * ps.y);
  // Each rounding in the width is within 2^-24 of the numbers it works on;
  // the margin allows many times that, and a NaN or an infinity in it fails
  // the test.
  const float margin = (reach + k.magnitude) * 0x1p-19f + 1e-30f;
  // The edge moves out with the width (rounding keeps that order), so the
  // narrowest the exact width can be gives the nearest the edge can be.
  const float narrowest = k.width - margin;
  return c.m_MoveSpeed > 0 ? p.x <= RightMostOfScreen.x + 0.25f * narrowest
                           : p.x >= LeftMostOfScreen.x - 0.25f * narrowest;
}

void CloudFlow::Wrap(Cloud& c, KeptSprite& k, ty::Transform& t, ty::Vec3 p) {
  const ty::SpriteRenderer* sprite = k.sprite;
  const ty::Rect b = sprite ? sprite->bounds() : ty::Rect{};
  if (!sprite && !reportedMissingSprite_) {
    reportedMissingSprite_ = true;
    ty::Log::Error("CloudFlow: cloud \"" + c.m_Cloud->name + "\" has no sprite");
  }
  const float w = b.w, h = b.h;
  const float depth = 0;  // the drawn bounds are flat
  if (const ty::GameObject* parent = t.gameObject()->parent(); sprite && parent) {
    // Kept with what it was worked out from, for the frames after.
    if (&parent->transform() != readParent_) ReadParent(parent->transform());
    k.From(t, k.from);
    k.frame = parentFrame_.number;
    k.width = w;
    k.magnitude =
        2 * (std::fabs(t.position().x) + std::fabs(b.x) + std::fabs(b.x + b.w)) + std::fabs(b.w);
  }

  if (c.m_MoveSpeed > 0) {
    if (c.m_CloudFollower) c.m_CloudFollower->transform().SetLocalPosition({p.x - w, p.y, p.z});
    if (p.x > RightMostOfScreen.x + 0.25f * w) {
      if (m_EnableLargeCloudLoop) {
        std::swap(c.m_Cloud, c.m_CloudFollower);
      } else {
        c.m_MoveSpeed = ty::Random::Range(m_MinSpeed, m_MaxSpeed);
        float half = 0.5f * m_Camera->orthographicSize;
        t.SetLocalPosition({LeftMostOfScreen.x - w, ty::Random::Range(-half, half), depth});
      }
    }
  } else {
    if (c.m_CloudFollower) c.m_CloudFollower->transform().SetLocalPosition({p.x + w, p.y, p.z});
    if (p.x < LeftMostOfScreen.x - 0.25f * w) {
      if (m_EnableLargeCloudLoop) {
        std::swap(c.m_Cloud, c.m_CloudFollower);
      } else {
        c.m_MoveSpeed = -ty::Random::Range(m_MinSpeed, m_MaxSpeed);
        float y0 = c.m_OriginalLocalPos.y;
        t.SetLocalPosition({RightMostOfScreen.x + w, ty::Random::Range(y0 - h, y0 + h), depth});
      }
    }
  }
}

TY_REGISTER(CloudFlow) {
  t.Field("m_CloudList", &CloudFlow::m_CloudList);
  t.Field("m_EnableLargeCloudLoop", &CloudFlow::m_EnableLargeCloudLoop);
  t.Field("m_Behavior", &CloudFlow::m_Behavior);
  t.Field("m_MinSpeed", &CloudFlow::m_MinSpeed);
  t.Field("m_MaxSpeed", &CloudFlow::m_MaxSpeed);
  t.Field("m_Camera", &CloudFlow::m_Camera);
  t.Field("LeftMostOfScreen", &CloudFlow::LeftMostOfScreen);
  t.Field("RightMostOfScreen", &CloudFlow::RightMostOfScreen);
  t.Method("FindTheOrthographicCamera", &CloudFlow::FindTheOrthographicCamera);
}
