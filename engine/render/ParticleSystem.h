#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/Picture.h"
#include "engine/core/ValueGuard.h"
#include "engine/render/Renderer.h"

namespace ty {

class Collider2D;

struct ParticleBurst {
  float time = 0;  // seconds into each cycle
  int count = 10;
  bool operator==(const ParticleBurst&) const = default;
};

enum class ParticleShapeType {
  Cone,    // from a segment 2*radius wide across the up axis, within ±angle of up
  Circle,  // from inside a circle of radius, outwards
};

struct ParticleShape {
  ParticleShapeType type = ParticleShapeType::Cone;
  float angle = 25;  // degrees either side of the object's up axis
  float radius = 0.1f;
};

struct ParticleCollision {
  bool enabled = false;
  float bounce = 0.5f;     // share of the speed into the surface that comes back
  float dampen = 0;        // share of the speed lost at each hit
  float lifetimeLoss = 0;  // share of the lifetime lost at each hit (1: dies)
  bool sendCollisionMessages = false;
  bool collidesWithTriggers = false;
  int collidesWith = -1;  // bit mask of object layers
};

enum class ParticleSimulationSpace { Local, World };

// Particles emitted over time and in bursts, moving under their start speed
// and gravity, shrinking or growing over their life. Simulated in Update
// with the frame's deltaTime; with collision on, live particles are tested
// against the physics world every physics step and the hit colliders hear
// OnParticleCollision once per system and collider per step.
class ParticleSystem : public WorldDrawable {
  TY_COMPONENT(ParticleSystem, WorldDrawable)
 public:
  // The most particles one system holds, emits per second or per burst.
  static constexpr int kMaxParticles = 10000;

  // What the frame of a system reads lies in few cache lines, as a level
  // holds a dozen systems and most of them sit idle: an idle one reads the
  // first line only (its settings check and whether it has anything to do),
  // a live one the second besides (its particles and its emission clock).
  alignas(64) float rateOverTime = 10;
  int maxParticles = 1000;
  std::vector<ParticleBurst> bursts;

 private:
  // The values as the last check left them (NaN: not checked yet), and the
  // count and first entry of goodBursts_, so that a check of the usual
  // zero or one burst needs no look at goodBursts_.
  float keptRate_ = std::nanf("");
  int keptCount_ = -1;
  uint32_t keptBursts_ = 0;
  ParticleBurst keptFirst_;
  uint32_t count_ = 0;  // live particles
  bool playing_ = false, emitting_ = false;

 public:
  float duration = 5;
  bool looping = true;
  bool emissionEnabled = true;
  ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::World;
  float gravityModifier = 0;

 private:
  float time_ = 0;
  double rateCarry_ = 0;
  struct Block;
  std::vector<Block> blocks_;
  uint32_t used_ = 0;   // lanes holding a particle or the hole of one, from the first
  uint32_t first_ = 0;  // blocks before it are all holes

 public:
  // What a birth reads.
  float startLifetime = 5;
  float startSpeed = 5;
  float startSize = 1;
  // Each particle's start value is reduced by up to this share at random.
  float startLifetimeVariation = 0, startSpeedVariation = 0, startSizeVariation = 0;
  Color startColor{1, 1, 1, 1};  // new particles take it when they are born
  ParticleShape shape;
  ParticleCollision collision;
  bool playOnAwake = true;
  float sizeOverLifetime = 1;           // size multiplier reached at the end of life
  Color colorOverLifetime{1, 1, 1, 1};  // colour multiplier reached at the end of life
  Picture sprite;                       // empty: a soft round dot

  // These act on this system and the particle systems of its active children.
  void Play() { Play(true); }
  void Stop() { Stop(true); }
  void Clear() { Clear(true); }
  void Play(bool withChildren);
  // Stops emitting; particles in flight live out their lives unless clear.
  void Stop(bool withChildren, bool clear = false);
  void Clear(bool withChildren);
  void Emit(int count);

  // Playing from Play until emission has ended and the last particle died.
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return playing_ && emitting_; }
  int particleCount() const { return static_cast<int>(count_); }
  float time() const { return time_; }
  // World-space positions of the live particles (tests, effects that follow them).
  std::vector<Vec2> ParticlePositions() const;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void FixedUpdate() override;
  void Draw(Renderer& renderer, const WorldView& view) override;

 private:
  struct Particle {
    Vec2 pos, vel;   // in the simulation space
    Vec2 lastWorld;  // where the last collision test left it
    float age = 0, lifetime = 1, size = 1;
    Color color;
  };
  // The particles, four to a block: what every frame moves (position,
  // speed, age, and the lifetime it is checked against) lies lane by lane, so
  // one pass moves four particles at a time; what only drawing and hits read
  // lies apart, one entry per lane. A particle that dies leaves a hole in its
  // lane (as do the lanes past the last one), so the others keep their order
  // without moving; blocks of holes at the front are passed over, as the
  // oldest die first; once holes outnumber the live, the live close up.
  typedef float Lanes __attribute__((vector_size(16)));
  typedef int LaneMask __attribute__((vector_size(16)));
  static constexpr size_t kLanes = 4;
  struct Block {
    Lanes px, py, vx, vy, age, life;
  };
  bool SameBursts() const;
  struct Look {
    Vec2 lastWorld;
    float size;
    Color color;
  };
  Particle Get(size_t lane) const;
  void Set(size_t lane, const Particle& p);
  void Push(const Particle& p);
  float Age(size_t lane) const { return blocks_[lane / kLanes].age[lane % kLanes]; }
  bool IsHole(size_t lane) const { return Age(lane) == -kEndless; }
  Vec2 Pos(size_t lane) const {
    const Block& b = blocks_[lane / kLanes];
    return {b.px[lane % kLanes], b.py[lane % kLanes]};
  }
  static void SetLanes(Block& b, size_t k, const Particle& p);
  static void MakeHole(Block& b, size_t k);
  // Holes the particles whose age reached their lifetime (at most `most`).
  void RemoveDead(size_t most = SIZE_MAX);
  size_t FirstLane() const { return first_ * kLanes; }
  // A frame in the middle of a cycle with no burst and no particle due; false: not such a frame.
  bool QuietEmission(float dt);
  void CloseUp();
  void ClearParticles();
  static constexpr float kEndless = __builtin_huge_valf();
  template <class Fn>
  void ForTree(bool withChildren, Fn fn);
  // Where the system stands while it emits a batch, worked out once per batch.
  struct Emitter {
    Vec2 pos, gravity;
    float rot = 0, cos = 1, sin = 0;
    Vec2 Turn(Vec2 v) const {
      if (rot == 0) return v;
      return {v.x * cos - v.y * sin, v.x * sin + v.y * cos};
    }
  };
  Emitter EmitterNow() const;
  void EmitOne(const Emitter& e, float preAge);
  void Advance(Particle& p, float dt, Vec2 gravity) const;
  Vec2 ToWorld(Vec2 simPos) const;
  Vec2 ToSim(Vec2 worldPos) const;
  Vec2 DirToWorld(Vec2 simDir) const;
  Vec2 DirToSim(Vec2 worldDir) const;
  Vec2 GravityInSim() const;
  void Emission(float dt);
  // The frame of a playing or non-empty system: moving, dying, emitting.
  [[gnu::noinline]] void Simulate(float dt);
  void Collide();
  // Refuses rates and counts past kMaxParticles (see ValueGuard.h).
  void KeepSettings();
  void KeepChangedSettings();

  std::vector<Look> looks_;  // one per lane in use
  std::vector<Collider2D*> hits_;
  LastGood<ParticleSystem> goodRate_;
  LastGood<ParticleSystem, int> goodCount_;
  std::vector<ParticleBurst> goodBursts_;
};

}  // namespace ty

TY_ENUM_NAMES(ty::ParticleShapeType, {ty::ParticleShapeType::Cone, "Cone"},
              {ty::ParticleShapeType::Circle, "Circle"});
TY_ENUM_NAMES(ty::ParticleSimulationSpace, {ty::ParticleSimulationSpace::Local, "Local"},
              {ty::ParticleSimulationSpace::World, "World"});

template <>
struct ty::StructFields<ty::ParticleBurst> {
  static constexpr bool kIsStruct = true;
  static void Apply(ParticleBurst& b, auto&& fn) {
    fn("time", b.time);
    fn("count", b.count);
  }
};
template <>
struct ty::StructFields<ty::ParticleShape> {
  static constexpr bool kIsStruct = true;
  static void Apply(ParticleShape& s, auto&& fn) {
    fn("type", s.type);
    fn("angle", s.angle);
    fn("radius", s.radius);
  }
};
template <>
struct ty::StructFields<ty::ParticleCollision> {
  static constexpr bool kIsStruct = true;
  static void Apply(ParticleCollision& c, auto&& fn) {
    fn("enabled", c.enabled);
    fn("bounce", c.bounce);
    fn("dampen", c.dampen);
    fn("lifetimeLoss", c.lifetimeLoss);
    fn("sendCollisionMessages", c.sendCollisionMessages);
    fn("collidesWithTriggers", c.collidesWithTriggers);
    fn("collidesWith", c.collidesWith);
  }
};
