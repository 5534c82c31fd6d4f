#pragma once
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/Object.h"
#include "engine/physics/PhysicsLimits.h"
#include "engine/physics/Snapshot.h"

class b2Body;
class b2Fixture;
class b2Shape;

namespace ty {

class PhysicsWorld;
class Rigidbody2D;

// A shape on a physics body. It goes on the Rigidbody2D of its object or of
// the nearest parent that has one; without any it gets a static body of its
// own that follows its transform. Shapes use the object's lossy scale and its
// pose relative to the body. Settings and the object's pose under its body
// may change at any time; the shape is rebuilt at the next physics step.
// Each Box2D fixture's user data pointer holds the Collider2D*.
class Collider2D : public Component {
  TY_COMPONENT(Collider2D, Component)
 public:
  ~Collider2D() override;

  // Whether the two may touch by their layers.
  static bool LayersMeet(const Collider2D& a, const Collider2D& b);
  static bool LayersMeet(int layerA, int excludeA, int layerB, int excludeB) {
    auto bit = [](int layer) { return layer < 0 || layer > 31 ? 0u : 1u << layer; };
    return !(static_cast<unsigned>(excludeA) & bit(layerB)) &&
           !(static_cast<unsigned>(excludeB) & bit(layerA));
  }

  // The body this collider is on (or will be on); null when it has none.
  Rigidbody2D* attachedRigidbody() const;
  // Whether a live component on this collider's object or its body's object
  // overrides the contact callback; remembered until the structure changes.
  bool HeardBy(Component::Callback cb) const {
    if (listenersVersion_ != gStructureVersion) GatherListeners();
    return (listeners_ & cb) != 0;
  }
  // World-space box around the shape; empty at the object's position when
  // the collider has no shape.
  Rect bounds() const;
  bool OverlapPoint(Vec2 worldPoint) const;
  // True while the two colliders touch (or overlap, for triggers).
  bool IsTouching(const Collider2D* other) const;
  const std::vector<b2Fixture*>& fixtures() const { return fixtures_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Where local shape points land in the body's frame.
  struct ShapeFrame {
    Vec2 translation;
    float rotation = 0;  // degrees
    Vec2 scale{1, 1};
    Vec2 offset;
    Vec2 Apply(Vec2 local) const;
    float RadiusScale() const;
  };
  // A shape, or one that only keeps its place among the others: it is in
  // no contact, though queries find it (see EdgeCollider2D::oneSided).
  struct Piece {
    std::unique_ptr<b2Shape> shape;
    bool inert = false;
  };
  using ShapeList = std::vector<Piece>;

 protected:
  // Adds the Box2D shapes for the current settings; false with a reason when
  // the settings make no usable shape.
  virtual bool BuildShapes(const ShapeFrame& frame, ShapeList& out, std::string& error) const = 0;
  // Whether a setting that makes the shape (not the material) changed
  // since the shape was built; and noting them as built.
  virtual bool ShapeChanged() const = 0;
  virtual void RememberShape() = 0;

  // Puts settings outside Box2D's range back to their last good values
  // (see PhysicsLimits.h); overrides call the base first.
  virtual void KeepSettings();
  // How far the unscaled shape reaches from the object's origin.
  virtual float LocalReach() const = 0;
  // Keeps a list of points whose coordinates are all in range.
  void KeepPoints(std::vector<Vec2>& points, std::vector<Vec2>& good);
  // Each kind names, once in its constructor, the run of its own fields from
  // `first` to `last` (at most 16 bytes) that makes its shape besides its
  // list of points, if it has one: the step's look compares their bytes
  // inline, with no call to ShapeChanged while they stay the same.
  template <class A, class B>
  void ShapeBytes(const A& first, const B& last, const std::vector<Vec2>* points = nullptr) {
    const char* self = reinterpret_cast<const char*>(this);
    shapeAt_ = static_cast<uint16_t>(reinterpret_cast<const char*>(&first) - self);
    shapeLength_ = static_cast<uint16_t>(reinterpret_cast<const char*>(&last) + sizeof(B) -
                                         reinterpret_cast<const char*>(&first));
    pointsAt_ = points ? static_cast<uint16_t>(reinterpret_cast<const char*>(points) - self) : 0;
  }
  void ShapePoints(const std::vector<Vec2>& points) {
    shapeLength_ = 0;
    pointsAt_ = static_cast<uint16_t>(reinterpret_cast<const char*>(&points) -
                                      reinterpret_cast<const char*>(this));
  }

 private:
  void GatherListeners() const;
  mutable uint64_t listenersVersion_ = ~0ull;
  mutable uint64_t nearestVersion_ = ~0ull;
  mutable Rigidbody2D* nearest_ = nullptr;  // the nearest live body up the parents
  mutable uint32_t listeners_ = 0;
  friend class PhysicsWorld;
  friend class Rigidbody2D;
  // Reconcile for each collider of a step, with the look for nothing to do inline.
  static void ReconcileAll(const std::vector<Collider2D*>& colliders);
  struct Pose {
    Vec2 position;
    float rotation = 0;
    Vec2 scale{1, 1};
  };
  // Brings the fixtures in line with the settings, the body and the pose.
  void Reconcile();
  void ReconcileNow();
  // Whether a look by Reconcile would find all as its last one left it: the
  // same object tree and body, no transform edited between this object and
  // its body (nor a scale above), the same settings. Moving bodies carry
  // their colliders with them; only a change relative to the body counts.
  bool StillInLine() const;
  // Notes what StillInLine compares, after a look that found nothing to do.
  void NoteInLine();
  const std::vector<Vec2>* Points() const {
    return pointsAt_ ? reinterpret_cast<const std::vector<Vec2>*>(
                           reinterpret_cast<const char*>(this) + pointsAt_)
                     : nullptr;
  }
  void Attach(Rigidbody2D* target);
  void Detach();
  // New pose or scale with the same kinds of shapes: the fixtures are reshaped
  // where they are, so touching contacts carry on. False when a rebuild is needed.
  bool Reshape(const Pose& pose);
  Rigidbody2D* FindTarget(bool& wait) const;
  Pose CurrentPose(Rigidbody2D* target) const;
  void ApplyMaterial();
  void FixtureGone(b2Fixture* f);
  void WorldGone();
  void ReportError(const std::string& error);
  // False (and one error line) when the pose would place the shape past
  // Box2D's range; the shape built before then stays.
  bool Fits(const Pose& pose, const Rigidbody2D* target);
  LastGood<Collider2D> good_;

  PhysicsWorld* world_ = nullptr;
  Rigidbody2D* rb_ = nullptr;  // the body our fixtures are on
  b2Body* ownBody_ = nullptr;  // our own static body when there is no Rigidbody2D
  std::vector<b2Fixture*> fixtures_;
  bool attached_ = false;  // built for the current target (perhaps with no shape)
  bool builtTrigger_ = false;
  Vec2 builtOffset_;
  auto Material() const { return std::tie(friction, bounciness, density); }
  std::tuple<float, float, float> kept_{-1.0f, -1.0f, -1.0f};  // material as last kept
  Pose builtPose_;
  float builtFriction_ = 0, builtBounciness_ = 0, builtDensity_ = 0;
  int builtLayer_ = 0, builtExclude_ = 0;
  std::vector<Vec2> inLinePoints_;  // the list of points as it was in line
  std::string lastError_;
  Rigidbody2D* builtTarget_ = nullptr;
  b2Body* inLineBody_ = nullptr;  // builtTarget_'s Box2D body when in line

  // The settings, then what the step's look reads, last: next to each
  // kind's own shape fields that follow.
 public:
  bool isTrigger = false;
  float friction = 0.4f;
  float bounciness = 0;
  float density = 1;
  Vec2 offset;  // in the object's local space
  // Layers (bit 1 << GameObject::layer) this collider never touches. Either
  // side of a pair may refuse the other, so one stop can let a whole machine
  // pass while holding another.
  int excludeLayers = 0;

 private:
  // What StillInLine reads, next to the settings it compares, so that an
  // idle collider costs the fewest cache lines. When Reconcile last found
  // nothing to do: the public settings from isTrigger to excludeLayers, the
  // object's layer and the shape's bytes as they were then, and the object
  // and body's transform it looked at.
  bool inLine_ = false;
  uint16_t shapeAt_ = 0, shapeLength_ = 0, pointsAt_ = 0;
  int inLineLayer_ = 0;
  uint64_t inLineStructure_ = 0, inLineEdits_ = 0;
  // Rigidbody2D::bodyEdits_ then: while it stands, the body is as it was.
  uint64_t inLineBodies_ = 0;
  GameObject* inLineObject_ = nullptr;
  const Transform* inLineFrame_ = nullptr;
  RunSnapshot<28> inLineSettings_;
  alignas(8) unsigned char inLineShape_[16] = {};
};

class BoxCollider2D : public Collider2D {
  TY_COMPONENT(BoxCollider2D, Collider2D)
 public:
  BoxCollider2D() { ShapeBytes(size, edgeRadius); }
  Vec2 size{1, 1};
  float edgeRadius = 0;  // rounds the corners, growing the box outwards

 protected:
  bool BuildShapes(const ShapeFrame& frame, ShapeList& out, std::string& error) const override;
  bool ShapeChanged() const override;
  void RememberShape() override;
  void KeepSettings() override;
  float LocalReach() const override;

 private:
  auto ShapeFields() const { return std::tie(size, edgeRadius); }
  Snapshot<Vec2, float> built_;
  LastGood<BoxCollider2D> goodShape_;
};

class CircleCollider2D : public Collider2D {
  TY_COMPONENT(CircleCollider2D, Collider2D)
 public:
  CircleCollider2D() { ShapeBytes(radius, radius); }
  float radius = 0.5f;  // scaled by the larger of the object's x and y scale

 protected:
  bool BuildShapes(const ShapeFrame& frame, ShapeList& out, std::string& error) const override;
  bool ShapeChanged() const override;
  void RememberShape() override;
  void KeepSettings() override;
  float LocalReach() const override;

 private:
  auto ShapeFields() const { return std::tie(radius); }
  Snapshot<float> built_;
  LastGood<CircleCollider2D> goodShape_;
};

// A closed outline. Concave outlines are split into convex pieces; outlines
// that cross themselves are refused with an error.
class PolygonCollider2D : public Collider2D {
  TY_COMPONENT(PolygonCollider2D, Collider2D)
 public:
  PolygonCollider2D() { ShapePoints(points); }
  std::vector<Vec2> points{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};

 protected:
  bool BuildShapes(const ShapeFrame& frame, ShapeList& out, std::string& error) const override;
  bool ShapeChanged() const override;
  void RememberShape() override;
  void KeepSettings() override;
  float LocalReach() const override;

 private:
  auto ShapeFields() const { return std::tie(points); }
  Snapshot<std::vector<Vec2>> built_;
  std::vector<Vec2> goodPoints_ = points;
};

// A line through the points that collides on both sides.
class EdgeCollider2D : public Collider2D {
  TY_COMPONENT(EdgeCollider2D, Collider2D)
 public:
  EdgeCollider2D() { ShapeBytes(edgeRadius, oneSided, &points); }
  std::vector<Vec2> points{{-0.5f, 0}, {0.5f, 0}};
  float edgeRadius = 0;
  // Collides only on the left of the way its points run (on top, for a
  // ground line drawn left to right): half the contacts of a two-sided line,
  // for ground that nothing gets under. What lies on that side moves exactly
  // as on a two-sided line, and queries find the line as before: the other
  // side's chain keeps its place in the broad-phase but is in no contact.
  // Lines of two points and lines with an edgeRadius keep both sides.
  bool oneSided = false;

 protected:
  bool BuildShapes(const ShapeFrame& frame, ShapeList& out, std::string& error) const override;
  bool ShapeChanged() const override;
  void RememberShape() override;
  void KeepSettings() override;
  float LocalReach() const override;

 private:
  auto ShapeFields() const { return std::tie(points, edgeRadius, oneSided); }
  Snapshot<std::vector<Vec2>, float, bool> built_;
  std::vector<Vec2> goodPoints_ = points;
  LastGood<EdgeCollider2D> goodShape_;
};

// A smooth chain of segments (no snagging where segments meet), closed when
// loop is set. It collides on both sides.
class ChainCollider2D : public Collider2D {
  TY_COMPONENT(ChainCollider2D, Collider2D)
 public:
  ChainCollider2D() { ShapeBytes(loop, loop, &points); }
  std::vector<Vec2> points{{-0.5f, 0}, {0.5f, 0}};
  bool loop = false;

 protected:
  bool BuildShapes(const ShapeFrame& frame, ShapeList& out, std::string& error) const override;
  bool ShapeChanged() const override;
  void RememberShape() override;
  void KeepSettings() override;
  float LocalReach() const override;

 private:
  auto ShapeFields() const { return std::tie(points, loop); }
  Snapshot<std::vector<Vec2>, bool> built_;
  std::vector<Vec2> goodPoints_ = points;
};

}  // namespace ty
