/*
 * Plays keyframes on an object: Update moves the clock, SetTime stores it, and Sample poses the
 * transform and the sprite's colour for that time. Sample puts the keyframes in time order first,
 * because Channel finds its two neighbours by walking the list once. A channel that no keyframe
 * sets is left alone, so other code can drive it. The codec turns keyframes to and from JSON, with
 * absent channels staying absent both ways.
 */
#include "engine/render/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/render/SpriteRenderer.h"

namespace ty {

TY_REGISTER(Animator) {
  t.Field("keyframes", &Animator::keyframes);
  t.Field("duration", &Animator::duration);
  t.Field("loop", &Animator::loop);
  t.Field("speed", &Animator::speed);
  t.Field("smooth", &Animator::smooth);
  t.Method("Rewind", &Animator::Rewind);
}

// The key is built aside and assigned at the end, so v keeps its old value when anything here
// throws.
void FieldCodec<AnimatorKey>::Read(const json& j, AnimatorKey& v, ResolveContext& ctx) {
  if (!j.is_object()) throw FieldError("expected a keyframe object, got " + j.dump());
  AnimatorKey k;
  bool hasTime = false;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    if (key != "time" && key != "position" && key != "rotation" && key != "scale" && key != "color")
      throw FieldError("unknown member '" + key + "'");
    try {
      if (key == "time") {
        FieldCodec<float>::Read(it.value(), k.time, ctx);
        hasTime = true;
      } else if (key == "position") {
        FieldCodec<Vec3>::Read(it.value(), k.position.emplace(), ctx);
      } else if (key == "rotation") {
        FieldCodec<float>::Read(it.value(), k.rotation.emplace(), ctx);
      } else if (key == "scale") {
        FieldCodec<Vec3>::Read(it.value(), k.scale.emplace(), ctx);
        if (it.value().size() == 2) k.scale->z = 1;  // [x, y] leaves depth alone
      } else {
        FieldCodec<Color>::Read(it.value(), k.color.emplace(), ctx);
      }
    } catch (const FieldError& e) {
      // The member's name goes in front, so that the message tells which channel of the keyframe
      // was bad.
      throw FieldError(key + ": " + e.what());
    }
  }
  if (!hasTime) throw FieldError("a keyframe needs a time");
  v = k;
}

json FieldCodec<AnimatorKey>::Write(const AnimatorKey& v) {
  json o = json::object();
  o["time"] = v.time;
  if (v.position) o["position"] = FieldCodec<Vec3>::Write(*v.position);
  if (v.rotation) o["rotation"] = *v.rotation;
  if (v.scale) o["scale"] = FieldCodec<Vec3>::Write(*v.scale);
  if (v.color) o["color"] = FieldCodec<Color>::Write(*v.color);
  return o;
}

namespace {

template <class T>
T Mix(const T& a, const T& b, float k) {
  return a + (b - a) * k;
}
template <>
Color Mix<Color>(const Color& a, const Color& b, float k) {
  return Color::Lerp(a, b, k);
}

// The channel's value at time t. Looping, the last keyframe blends into the
// first across the wrap so that a cycle has no jump.
template <class T>
std::optional<T> Channel(const std::vector<AnimatorKey>& keys,
                         std::optional<T> AnimatorKey::*member, float t, float cycle, bool loop,
                         bool smooth) {
  // With the keys in time order, prev ends as the latest key at or before t and next as the
  // earliest after it. Of two keys at the same time the later in the list becomes prev, which
  // makes a jump there.
  const AnimatorKey* first = nullptr;
  const AnimatorKey* prev = nullptr;
  const AnimatorKey* next = nullptr;
  const AnimatorKey* last = nullptr;
  for (const AnimatorKey& k : keys) {
    if (!(k.*member)) continue;
    if (!first) first = &k;
    last = &k;
    if (k.time <= t)
      prev = &k;
    else if (!next)
      next = &k;
  }
  if (!first) return std::nullopt;
  float t0, t1;
  if (prev && next) {
    t0 = prev->time;
    t1 = next->time;
  } else if (loop && first != last && cycle > 0) {
    // Between the last keyframe and the first one of the next cycle.
    if (!prev) t += cycle;
    // Keys at 0.5 and 1.5 in a cycle of 2: t = 0.25 has no prev and becomes 2.25, between t0 = 1.5
    // and t1 = 2.5, so k is 0.75.
    prev = last;
    next = first;
    t0 = last->time;
    t1 = first->time + cycle;
  } else {
    // Not looping, or with a single key, the nearest key's value is held outside the keyed span.
    return (prev ? prev : next)->*member;
  }
  // t0 equals t1 when the last key sits at the cycle's end and the first at 0; k = 1 then gives
  // the first key's value instead of dividing by zero.
  float k = t1 > t0 ? std::clamp((t - t0) / (t1 - t0), 0.0f, 1.0f) : 1.0f;
  // Flat at both ends: 0.25 becomes about 0.156, while 0.5 stays 0.5.
  if (smooth) k = k * k * (3 - 2 * k);
  return Mix(*(prev->*member), *(next->*member), k);
}

}  // namespace

// Takes the largest time rather than the last key's, since Update asks before Sample has sorted
// the list.
float Animator::cycleLength() const {
  if (duration > 0) return duration;
  float end = 0;
  for (const AnimatorKey& k : keyframes) end = std::max(end, k.time);
  return end;
}

// The time is neither wrapped nor clamped here; the next Update does that.
void Animator::SetTime(float t) {
  time_ = t;
  Sample(t);
}

// Reorders the public list itself. The sort is stable, so keys with equal times keep the order
// they were given in.
void Animator::Sample(float t) {
  if (!std::is_sorted(keyframes.begin(), keyframes.end(),
                      [](const AnimatorKey& a, const AnimatorKey& b) { return a.time < b.time; }))
    std::stable_sort(keyframes.begin(), keyframes.end(),
                     [](const AnimatorKey& a, const AnimatorKey& b) { return a.time < b.time; });
  const float cycle = cycleLength();
  Transform& tr = transform();
  if (auto p = Channel(keyframes, &AnimatorKey::position, t, cycle, loop, smooth))
    tr.SetLocalPosition(*p);
  if (auto r = Channel(keyframes, &AnimatorKey::rotation, t, cycle, loop, smooth))
    tr.SetLocalRotation(*r);
  if (auto s = Channel(keyframes, &AnimatorKey::scale, t, cycle, loop, smooth))
    tr.SetLocalScale(*s);
  if (auto c = Channel(keyframes, &AnimatorKey::color, t, cycle, loop, smooth))
    if (auto* sr = GetComponent<SpriteRenderer>()) sr->color = *c;
}

void Animator::Update() {
  const float cycle = cycleLength();
  if (keyframes.empty()) return;
  float t = time_ + Time::deltaTime * speed;
  if (cycle <= 0) {
    t = 0;
  } else if (loop) {
    // fmod keeps the sign of t, so playing backwards needs the shift: -0.25 in a cycle of 2
    // becomes 1.75.
    t = std::fmod(t, cycle);
    if (t < 0) t += cycle;
  } else {
    // Stopping exactly on cycle is what turns isPlaying() false.
    t = std::clamp(t, 0.0f, cycle);
  }
  SetTime(t);
}

}  // namespace ty
