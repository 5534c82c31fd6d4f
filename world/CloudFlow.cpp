#include "world/CloudFlow.h"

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
  if (sprites_.size() != m_CloudList.size()) sprites_.resize(m_CloudList.size());
  for (size_t i = 0; i < m_CloudList.size(); ++i) {
    Cloud& c = m_CloudList[i];
    ty::GameObject* cloud = c.m_Cloud.get();
    if (!cloud) continue;
    // The sprite is looked up again only when the cloud or the structure
    // changed; kept only for an active cloud, and switching one off moves
    // the structure, so a kept cloud is still active.
    KeptSprite& k = sprites_[i];
    if (k.of != cloud || k.version != ty::gStructureVersion) {
      if (!cloud->activeSelf()) continue;
      k = {cloud, ty::gStructureVersion, cloud->GetComponent<ty::SpriteRenderer>()};
    }
    ty::Transform& t = cloud->transform();
    ty::Vec3 p = t.localPosition();
    p.x += c.m_MoveSpeed * dt;
    t.SetLocalPosition(p);
    if (!InView(c, k, p.x, LeftMostOfScreen.x, RightMostOfScreen.x)) Wrap(c, k, t, p);
  }
}

inline bool CloudFlow::InView(const Cloud& c, const KeptSprite& k, float x, float left,
                              float right) {
  // Without a sprite Wrap reports it; a follower is placed every frame.
  if (!k.sprite || c.m_CloudFollower) return false;
  // A drawn width is never below 0 (bounds spans the least to the greatest
  // corner; NaN fails every test), so the edge, a quarter width out, is never
  // nearer than the screen's side (rounding keeps that order): short of the
  // side, the cloud is short of the edge, whatever its size.
  return c.m_MoveSpeed > 0 ? x <= right : x >= left;
}

void CloudFlow::Wrap(Cloud& c, const KeptSprite& k, ty::Transform& t, ty::Vec3 p) {
  const ty::SpriteRenderer* sprite = k.sprite;
  const ty::Rect b = sprite ? sprite->bounds() : ty::Rect{};
  if (!sprite && !reportedMissingSprite_) {
    reportedMissingSprite_ = true;
    ty::Log::Error("CloudFlow: cloud \"" + c.m_Cloud->name + "\" has no sprite");
  }
  const float w = b.w, h = b.h;
  const float depth = 0;  // the drawn bounds are flat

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
