/*
 * Emits, moves, collides and draws particles. What moves them lies in blocks of four lanes,
 * stepped together, while looks_ holds size, colour and last world position under the same index.
 * A dead particle becomes a hole in its lane; passes start at first_, and CloseUp squeezes the
 * holes out when they pile up. Update checks the settings, then Simulate moves the living before
 * emitting new ones; FixedUpdate does the collisions. count_ is the number living, used_ the lanes
 * handed out, holes included.
 */
#include "engine/render/ParticleSystem.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/TextureCache.h"

namespace ty {

TY_REGISTER(ParticleSystem) {
  t.Field("duration", &ParticleSystem::duration);
  t.Field("looping", &ParticleSystem::looping);
  t.Field("playOnAwake", &ParticleSystem::playOnAwake);
  t.Field("startLifetime", &ParticleSystem::startLifetime);
  t.Field("startSpeed", &ParticleSystem::startSpeed);
  t.Field("startSize", &ParticleSystem::startSize);
  t.Field("startLifetimeVariation", &ParticleSystem::startLifetimeVariation);
  t.Field("startSpeedVariation", &ParticleSystem::startSpeedVariation);
  t.Field("startSizeVariation", &ParticleSystem::startSizeVariation);
  t.Field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime);
  t.Field("colorOverLifetime", &ParticleSystem::colorOverLifetime);
  t.Field("startColor", &ParticleSystem::startColor);
  t.Field("gravityModifier", &ParticleSystem::gravityModifier);
  t.Field("simulationSpace", &ParticleSystem::simulationSpace);
  t.Field("emissionEnabled", &ParticleSystem::emissionEnabled);
  t.Field("rateOverTime", &ParticleSystem::rateOverTime);
  t.Field("bursts", &ParticleSystem::bursts);
  t.Field("shape", &ParticleSystem::shape);
  t.Field("maxParticles", &ParticleSystem::maxParticles);
  t.Field("sprite", &ParticleSystem::sprite);
  t.Field("collision", &ParticleSystem::collision);
  t.Method("Play", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Play));
  t.Method("Stop", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Stop));
  t.Method("Clear", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Clear));
}

namespace {

// Variation only takes away: 10 with 0.2 gives values between 8 and 10. Without variation no
// random number is drawn.
float Varied(float value, float variation) {
  float v = std::clamp(variation, 0.0f, 1.0f);
  return v > 0 ? value * (1 - v * Random::value()) : value;
}

void Deliver(GameObject* target, GameObject* other) {
  // A snapshot: handlers may add components.
  std::vector<Component*> list;
  for (auto& c : target->components()) list.push_back(c.get());
  // Asked right before each call, since an earlier handler may have ended a later component.
  for (Component* c : list)
    if (c->IsLive()) c->OnParticleCollision(other);
}

}  // namespace

template <class Fn>
void ParticleSystem::ForTree(bool withChildren, Fn fn) {
  if (!withChildren) {
    fn(*this);
    return;
  }
  for (ParticleSystem* ps : gameObject()->GetComponentsInChildren<ParticleSystem>()) fn(*ps);
  // An inactive object's own system still obeys.
  if (!gameObject()->activeInHierarchy()) fn(*this);
}

void ParticleSystem::Play(bool withChildren) {
  ForTree(withChildren, [](ParticleSystem& ps) {
    // A system still emitting carries on undisturbed. One that has finished emitting but has
    // particles in flight starts a new cycle and keeps them.
    if (ps.playing_ && ps.emitting_) return;
    ps.time_ = 0;
    ps.rateCarry_ = 0;
    ps.playing_ = ps.emitting_ = true;
  });
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
  ForTree(withChildren, [clear](ParticleSystem& ps) {
    // Particles in flight live on unless cleared: Update goes on simulating while count_ is above
    // 0.
    ps.playing_ = ps.emitting_ = false;
    if (clear) ps.ClearParticles();
  });
}

void ParticleSystem::Clear(bool withChildren) {
  ForTree(withChildren, [](ParticleSystem& ps) { ps.ClearParticles(); });
}

// Returns a copy put together from both stores; changes reach the particle only through Set. Index
// 6 is lane 2 of block 1.
ParticleSystem::Particle ParticleSystem::Get(size_t i) const {
  const Block& b = blocks_[i / kLanes];
  const size_t k = i % kLanes;
  const Look& l = looks_[i];
  return {
      {b.px[k], b.py[k]}, {b.vx[k], b.vy[k]}, l.lastWorld, b.age[k], b.life[k], l.size, l.color};
}

void ParticleSystem::Set(size_t i, const Particle& p) {
  SetLanes(blocks_[i / kLanes], i % kLanes, p);
  looks_[i] = {p.lastWorld, p.size, p.color};
}

void ParticleSystem::SetLanes(Block& b, size_t k, const Particle& p) {
  b.px[k] = p.pos.x;
  b.py[k] = p.pos.y;
  b.vx[k] = p.vel.x;
  b.vy[k] = p.vel.y;
  b.age[k] = p.age;
  b.life[k] = p.lifetime;
}

// The age must still equal -kEndless after Simulate has added dt to it, because holes are
// recognised by that exact value.
void ParticleSystem::MakeHole(Block& b, size_t k) {
  b.px[k] = b.py[k] = b.vx[k] = b.vy[k] = 0;
  b.age[k] = -kEndless;  // never dies, and no particle has this age
  b.life[k] = kEndless;
}

void ParticleSystem::Push(const Particle& p) {
  // The new block's other lanes are filled with holes, so that passes over whole blocks need not
  // know how many lanes are in use. This relies on blocks_ having just enough blocks for used_
  // lanes, which CloseUp and ClearParticles keep true.
  if (used_ % kLanes == 0) {
    Block& b = blocks_.emplace_back();
    for (size_t k = 0; k < kLanes; ++k) MakeHole(b, k);
  }
  SetLanes(blocks_.back(), used_ % kLanes, p);
  looks_.push_back({p.lastWorld, p.size, p.color});
  ++used_;
  ++count_;
}

// Simulate passes the number that died, so the search ends at the last of them instead of running
// through every block.
void ParticleSystem::RemoveDead(size_t most) {
  for (size_t i = first_; i < blocks_.size() && most > 0; ++i) {
    Block& b = blocks_[i];
    const LaneMask dead = b.age >= b.life;
    if ((dead[0] | dead[1] | dead[2] | dead[3]) == 0) continue;
    for (size_t k = 0; k < kLanes; ++k)
      if (dead[k]) {
        MakeHole(b, k);
        --count_;
        --most;
      }
  }
  auto allHoles = [](const Block& b) {
    const LaneMask hole = b.age == -kEndless;
    return (hole[0] & hole[1] & hole[2] & hole[3]) != 0;
  };
  while (first_ < blocks_.size() && allHoles(blocks_[first_])) ++first_;
  // Holes among the live past the live count (passes slow down), or many
  // passed-over blocks (memory grows): close up.
  if (used_ - FirstLane() - count_ > count_ || FirstLane() > 4 * count_ + 64) CloseUp();
}

// Moves the living down in order. kept never passes i, so Set overwrites only lanes already read.
// With 40 lanes used, 8 of them passed over and 10 particles living, the 22 holes outnumber the
// living and RemoveDead calls this.
void ParticleSystem::CloseUp() {
  size_t kept = 0;
  for (size_t i = FirstLane(); i < used_; ++i) {
    if (IsHole(i)) continue;
    if (kept != i) Set(kept, Get(i));
    ++kept;
  }
  used_ = static_cast<uint32_t>(kept);
  first_ = 0;
  looks_.resize(kept);
  blocks_.resize((kept + kLanes - 1) / kLanes);
  // Lanes after the last kept one may still hold copies of particles moved down, which would
  // otherwise go on living: 5 kept make 2 blocks, with 3 lanes to hole.
  for (size_t i = kept; i < blocks_.size() * kLanes; ++i) MakeHole(blocks_[i / kLanes], i % kLanes);
}

void ParticleSystem::ClearParticles() {
  blocks_.clear();
  looks_.clear();
  count_ = used_ = first_ = 0;
}

namespace {
constexpr Limit kCountLimit{0, ParticleSystem::kMaxParticles};
const CheckedFloat<ParticleSystem> kRates[] = {
    {"rateOverTime", [](ParticleSystem& p) -> float& { return p.rateOverTime; }, kCountLimit, 10},
};
const Checked<ParticleSystem, int> kCounts[] = {
    {"maxParticles", [](ParticleSystem& p) -> int& { return p.maxParticles; }, kCountLimit, 1000},
};
}  // namespace

// keptBursts_ and keptFirst_ repeat the size and first entry of goodBursts_, so a system with no
// burst or one is compared without reading that list's storage.
inline bool ParticleSystem::SameBursts() const {
  const size_t n = bursts.size();
  if (n != keptBursts_) return false;
  return n == 0 || (n == 1 ? bursts[0] == keptFirst_ : bursts == goodBursts_);
}

inline void ParticleSystem::KeepSettings() {
  // Nothing set since the last look (the values then were good).
  if (rateOverTime == keptRate_ && maxParticles == keptCount_ && SameBursts()) [[likely]]
    return;
  KeepChangedSettings();
  // Copied after the check, so they hold what it left in the fields. A rate that is not a number
  // never compares equal and so reaches the check.
  keptRate_ = rateOverTime;
  keptCount_ = maxParticles;
  keptBursts_ = static_cast<uint32_t>(goodBursts_.size());
  if (!goodBursts_.empty()) keptFirst_ = goodBursts_[0];
}

void ParticleSystem::KeepChangedSettings() {
  goodRate_.Keep(*this, kRates);
  goodCount_.Keep(*this, kCounts);
  if (bursts == goodBursts_) return;
  for (size_t i = 0; i < bursts.size(); ++i)
    if (!AcceptValue(*this, ("bursts[" + std::to_string(i) + "].count").c_str(),
                     static_cast<float>(bursts[i].count),
                     i < goodBursts_.size() ? static_cast<float>(goodBursts_[i].count) : 0,
                     kCountLimit)) {
      // One refused count puts the whole list back, including changes to other bursts made since
      // the last look.
      bursts = goodBursts_;
      return;
    }
  goodBursts_ = bursts;
}

// Works on a stopped system too: playing_ is not asked, and Update simulates as long as particles
// live. maxParticles still caps the number in EmitOne.
void ParticleSystem::Emit(int count) {
  if (!AcceptValue(*this, "Emit", static_cast<float>(count), 0, kCountLimit)) return;
  const Emitter e = EmitterNow();
  for (int i = 0; i < count; ++i) EmitOne(e, 0);
}

void ParticleSystem::OnEnable() {
  // Happens at each enabling, and for this system alone; children have their own OnEnable.
  if (playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
  Stop(false, true);
}

// Local particles follow the object's position and rotation but not its scale. ToSim is the exact
// reverse, so the two must change together.
Vec2 ParticleSystem::ToWorld(Vec2 p) const {
  if (simulationSpace == ParticleSimulationSpace::World) return p;
  return transform().position().xy() + Vec2::Rotate(p, transform().rotation());
}

Vec2 ParticleSystem::ToSim(Vec2 p) const {
  if (simulationSpace == ParticleSimulationSpace::World) return p;
  return Vec2::Rotate(p - transform().position().xy(), -transform().rotation());
}

Vec2 ParticleSystem::DirToWorld(Vec2 d) const {
  return simulationSpace == ParticleSimulationSpace::World
             ? d
             : Vec2::Rotate(d, transform().rotation());
}

inline Vec2 ParticleSystem::DirToSim(Vec2 d) const {
  return simulationSpace == ParticleSimulationSpace::World
             ? d
             : Vec2::Rotate(d, -transform().rotation());
}

// Gravity is a world direction; turning it into the simulation's space keeps local particles
// falling down the world when the object is rotated.
inline Vec2 ParticleSystem::GravityInSim() const {
  if (gravityModifier == 0) return {};
  return DirToSim(Physics2D::gravity() * gravityModifier);
}

// Velocity before position, the same order as in Simulate, so a particle born mid-frame flies by
// the same rule as the rest.
void ParticleSystem::Advance(Particle& p, float dt, Vec2 gravity) const {
  p.age += dt;
  p.vel += gravity * dt;
  p.pos += p.vel * dt;
}

ParticleSystem::Emitter ParticleSystem::EmitterNow() const {
  Emitter e;
  e.rot = transform().rotation();
  if (e.rot != 0) {
    // As Vec2::Rotate works them out, once for the whole batch.
    float r = e.rot * kDeg2Rad;
    e.cos = std::cos(r);
    e.sin = std::sin(r);
  }
  e.pos = transform().position().xy();
  e.gravity = GravityInSim();
  return e;
}

void ParticleSystem::EmitOne(const Emitter& e, float preAge) {
  // At the cap the particle is dropped, not saved for later. A negative cap is raised to 0, as it
  // would turn into a huge unsigned number.
  if (count_ >= static_cast<uint32_t>(std::max(maxParticles, 0))) return;
  Particle p;
  p.lifetime = Varied(startLifetime, startLifetimeVariation);
  // A particle that would have died before the frame's end is not made at all.
  if (p.lifetime <= 0 || preAge >= p.lifetime) return;
  p.size = Varied(startSize, startSizeVariation);
  float speed = Varied(startSpeed, startSpeedVariation);
  p.color = startColor;
  Vec2 offset, dir;
  if (shape.type == ParticleShapeType::Circle) {
    dir = Vec2::Rotate({0, 1}, Random::Range(0.0f, 360.0f));
    // The square root spreads births evenly over the disc, half of them beyond 0.71 of the radius;
    // without it they would crowd at the centre.
    offset = dir * (shape.radius * std::sqrt(Random::value()));
  } else {
    dir = Vec2::Rotate({0, 1}, Random::Range(-shape.angle, shape.angle));
    offset = {Random::Range(-shape.radius, shape.radius), 0};
  }
  if (simulationSpace == ParticleSimulationSpace::World) {
    p.pos = e.pos + e.Turn(offset);
    p.vel = e.Turn(dir) * speed;
    p.lastWorld = p.pos;
  } else {
    p.pos = offset;
    p.vel = dir * speed;
    p.lastWorld = e.pos + e.Turn(p.pos);
  }
  // lastWorld stays at the birthplace, so the first Collide also tests the stretch flown here.
  if (preAge > 0) Advance(p, preAge, e.gravity);
  Push(p);
}

// Splits dt where the cycle ends, so a long frame still fires the bursts of the next cycle. With a
// cycle of 1, time 0.9 and dt 0.3 the stretches are 0.1 and 0.2, and a burst at time 0 falls in
// the second, with 0.2 already flown. A stretch includes its start but not its end, so a burst on
// the border between two fires once.
void ParticleSystem::Emission(float dt) {
  if (!playing_ || !emitting_ || dt <= 0) return;
  const float cycle =
      std::max(duration, 0.05f);  // a shorter cycle would repeat bursts within a frame
  float t = time_, done = 0, remaining = dt;
  // Worked out at the first particle of the frame: most frames emit none.
  Emitter e;
  bool placed = false;
  auto emitter = [&]() -> const Emitter& {
    if (!placed) e = EmitterNow(), placed = true;
    return e;
  };
  while (remaining > 1e-7f && emitting_) {
    float chunk = std::min(remaining, cycle - t);
    float end = t + chunk;
    if (emissionEnabled) {
      // Particles born earlier in the frame have already flown a little.
      for (const ParticleBurst& b : bursts)
        if (b.time >= t && b.time < end)
          for (int i = 0; i < b.count; ++i) EmitOne(emitter(), dt - (done + (b.time - t)));
      // The fraction carries over between frames: rate 10 at 0.016 s adds 0.16, so the seventh
      // frame reaches 1.12, emits one and keeps 0.12. The 1e-6 lets a sum that rounding left just
      // under one count as one, and the max below keeps the carry from going negative after that.
      rateCarry_ += static_cast<double>(std::max(rateOverTime, 0.0f)) * chunk;
      // Below one (most frames) the floor is 0 without asking for it.
      const double carry = rateCarry_ + 1e-6;
      int n = carry >= 0 && carry < 1 ? 0 : static_cast<int>(std::floor(carry));
      rateCarry_ = std::max(0.0, rateCarry_ - n);
      // Births are spread evenly over the stretch: two in a frame of 0.02 have flown for 0.01 and
      // 0.
      for (int k = 0; k < n; ++k)
        EmitOne(emitter(), dt - (done + chunk * static_cast<float>(k + 1) / static_cast<float>(n)));
    }
    t = end;
    done += chunk;
    remaining -= chunk;
    // Without looping only the emission ends here; Simulate clears playing_ once the last particle
    // is gone.
    if (t >= cycle - 1e-6f) {
      if (looping)
        t = 0;
      else
        emitting_ = false;
    }
  }
  time_ = t;
}

// Gives the same time_ and rateCarry_ as Emission would, so a change to the arithmetic there has
// to be made here as well.
inline bool ParticleSystem::QuietEmission(float dt) {
  // The general pass below, worked through for one stretch that ends inside
  // the cycle with nothing born in it.
  if (!bursts.empty() || !(dt > 1e-7f)) return false;
  const float cycle = std::max(duration, 0.05f);
  const float chunk = std::min(dt, cycle - time_);
  const float end = time_ + chunk;
  if (!(end < cycle - 1e-6f) || dt - chunk > 1e-7f) return false;
  if (emissionEnabled) {
    const double carry = rateCarry_ + static_cast<double>(std::max(rateOverTime, 0.0f)) * chunk;
    const double due = carry + 1e-6;
    // Nothing has been stored yet at this or the earlier returns of false, so Emission starts from
    // the untouched state and counts no time twice.
    if (!(due >= 0 && due < 1)) return false;
    rateCarry_ = std::max(0.0, carry - 0);
  }
  time_ = end;
  return true;
}

void ParticleSystem::Update() {
  // Comes before the early return, so settings are checked on stopped systems too.
  KeepSettings();
  // Most systems in a level sit stopped and empty, waiting for their moment:
  // they return before anything of the frame's work is set up.
  if (!playing_ && count_ == 0) return;
  Simulate(Time::deltaTime);
}

void ParticleSystem::Simulate(float dt) {
  if (count_ != 0) {
    // Four particles a step, the same arithmetic as one at a time; the dead
    // are holed afterwards, in the frames where some died.
    const Vec2 g = GravityInSim();
    const float gx = g.x * dt, gy = g.y * dt;
    LaneMask dead{};
    // Holes go through the same arithmetic as the living; their age stays below their life, so
    // they never count as dead.
    for (size_t i = first_; i < blocks_.size(); ++i) {
      Block& b = blocks_[i];
      b.age += dt;
      b.vx += gx;
      b.vy += gy;
      b.px += b.vx * dt;
      b.py += b.vy * dt;
      dead += b.age >= b.life;  // -1 for each lane that died
    }
    const int died = -(dead[0] + dead[1] + dead[2] + dead[3]);
    if (died != 0) RemoveDead(static_cast<size_t>(died));
  }
  // After the move, since EmitOne already gives newborns their part of the frame; born earlier
  // they would fly it twice.
  if (playing_ && emitting_ && dt > 0 && !QuietEmission(dt)) Emission(dt);
  if (playing_ && !emitting_ && count_ == 0) playing_ = false;
}

void ParticleSystem::FixedUpdate() {
  // The count first: it lies in the line the idle frame reads anyway.
  if (count_ != 0 && collision.enabled) Collide();
}

void ParticleSystem::Collide() {
  if (!Engine::Current()) return;
  const Physics2D::QueryFilter filter{collision.collidesWith, collision.collidesWithTriggers};
  // Collects each collider once per pass, however many particles hit it, so it gets one message
  // and not one per particle.
  hits_.clear();
  for (size_t i = FirstLane(); i < used_; ++i) {
    if (IsHole(i)) continue;
    Particle p = Get(i);
    Vec2 now = ToWorld(p.pos);
    Collider2D* hit = nullptr;
    Vec2 normal, at = now;
    // Testing the line from the last place to the present one catches thin colliders a fast
    // particle would jump over. One that barely moved has no line to test.
    if ((now - p.lastWorld).SqrLength() > 1e-10f) {
      if (RaycastHit2D seg = Physics2D::Linecast(p.lastWorld, now, filter)) {
        hit = seg.collider;
        normal = seg.normal;
        // Set slightly off the surface, so that the next line does not start on it.
        at = seg.point + normal * 0.01f;
      }
    }
    if (!hit) {
      // Started inside, or came to rest inside.
      hit = Physics2D::OverlapPoint(now, filter);
      Vec2 v = DirToWorld(p.vel);
      // Inside a collider there is no surface point to take a normal from, so the way the particle
      // came stands in, or straight up when it is at rest.
      normal = v.SqrLength() > 1e-12f ? -v.Normalized() : Vec2{0, 1};
    }
    if (hit) {
      if (std::find(hits_.begin(), hits_.end(), hit) == hits_.end()) hits_.push_back(hit);
      Vec2 v = DirToWorld(p.vel);
      float into = Vec2::Dot(v, normal);
      // Applied only when moving into the surface. Velocity (3, -4) on a floor with bounce 0.5 has
      // into = -4 and leaves as (3, 2); bounce 0 leaves (3, 0), a slide.
      if (into < 0) v -= normal * (into * (1 + collision.bounce));
      v *= 1 - std::clamp(collision.dampen, 0.0f, 1.0f);
      p.vel = DirToSim(v);
      p.pos = ToSim(at);
      // The loss is a share of the whole lifetime: 0.25 of a 2 second life ages the particle by
      // half a second.
      p.age += collision.lifetimeLoss * p.lifetime;
    }
    p.lastWorld = ToWorld(p.pos);
    Set(i, p);
  }
  // Waits until the loop is done, because closing up moves particles to other indices.
  RemoveDead();
  // Handlers run after the particle pass, as they may emit or clear on this system and so change
  // the lanes.
  if (!collision.sendCollisionMessages) return;
  GameObject* self = gameObject();
  for (Collider2D* c : hits_) {
    GameObject* other = c->gameObject();
    Deliver(other, self);
    if (other != self) Deliver(self, other);
  }
}

std::vector<Vec2> ParticleSystem::ParticlePositions() const {
  std::vector<Vec2> out;
  out.reserve(count_);
  for (size_t i = FirstLane(); i < used_; ++i)
    if (!IsHole(i)) out.push_back(ToWorld(Pos(i)));
  return out;
}

void ParticleSystem::Draw(Renderer& renderer, const WorldView& view) {
  if (count_ == 0) return;
  TextureCache& cache = TextureCache::Get();
  float aspect = 1;  // height over width of one particle
  // The largest a particle can get, so that the picture is rasterised once
  // rather than whenever the biggest live particle changes.
  float maxPx = std::fabs(startSize) * std::max(1.0f, std::fabs(sizeOverLifetime)) * view.ppu;
  // Below half a pixel at its largest, a particle is not worth a texture or a pass.
  if (maxPx < 0.5f) return;
  SDL_Texture* tex = nullptr;
  if (sprite.empty()) {
    tex = cache.SoftDot();
  } else {
    float nw = 0, nh = 0;
    if (!cache.NativeSizeOf(sprite, nw, nh) || nw <= 0) return;
    aspect = nh / nw;
    tex = cache.TextureFor(sprite, static_cast<int>(std::ceil(maxPx)),
                           std::max(1, static_cast<int>(std::ceil(maxPx * aspect))));
  }
  if (!tex) return;
  static std::vector<raster::Quad> quads;  // scratch; drawing is single-threaded
  quads.clear();
  for (size_t i = FirstLane(); i < used_; ++i) {
    if (IsHole(i)) continue;
    const Particle p = Get(i);
    float k = p.age / p.lifetime;
    // The size runs from full at birth to sizeOverLifetime at death: with 0.5, a particle halfway
    // through its life is drawn at 0.75.
    float hw = p.size * (1 + (sizeOverLifetime - 1) * k) * view.ppu * 0.5f, hh = hw * aspect;
    Vec2 c = view.ToPixel(ToWorld(p.pos));
    if (c.x + hw < 0 || c.x - hw > view.width || c.y + hh < 0 || c.y - hh > view.height) continue;
    // The tint starts at white, which leaves the particle's own colour as it is, and reaches
    // colorOverLifetime at death.
    Color col = p.color * Color::Lerp(Color::White(), colorOverLifetime, k);
    if (col.A8() == 0) continue;
    quads.push_back(raster::Quad{{c.x - hw, c.y - hh},
                                 {c.x + hw, c.y - hh},
                                 {c.x - hw, c.y + hh},
                                 {0, 0},
                                 {1, 0},
                                 {0, 1},
                                 raster::PackTint(col)});
  }
  renderer.DrawQuads(tex, quads.data(), static_cast<int>(quads.size()));
}

}  // namespace ty
