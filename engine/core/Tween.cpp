/*
 * Runs tweens: each Advance gives the live tweens a time step, and each turns its clock into
 * progress, eases it and writes the value through a stored function. The manager holds the states
 * and the handles refer to them weakly, so setters and Kill on a finished tween do nothing. A
 * tween begins, which reads its start value, before any value is written, and it writes its end
 * value before its completion callback runs. Callbacks may make, kill or advance tweens, so passes
 * work on lists of their own and finished states are freed only when the outermost pass ends.
 */
#include "engine/core/Tween.h"

#include <cmath>

#include "engine/core/Engine.h"

namespace ty {

namespace {

// Float frame steps summed over a long tween fall short of the duration by a
// hair; without slack the end would slip by a frame.
double Slack(double duration) {
  // Grows with the duration, as the summed error does: a 2 second tween gets 3e-6 seconds.
  return 1e-6 * (1.0 + duration);
}

// Four arcs of one parabola, each shifted to meet the last at 1. At t = 1/2.75 the first gives
// 7.5625 / 7.5625 = 1, and the second starts there with 0.25 + 0.75 = 1.
float OutBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// Each tie counts only when its flag is set, so a free tween, with neither, is always alive.
bool TargetAlive(const TweenState& s) {
  if (s.hasTarget) {
    GameObject* g = s.target.get();
    if (!g || g->IsPendingDestroy()) return false;
  }
  if (s.hasComponent) {
    Component* c = s.component.get();
    if (!c || !c->gameObject() || c->gameObject()->IsRemoved(c)) return false;
  }
  return true;
}

// Progress at the end of the last loop: a yoyo with an even number of legs ends
// where it began.
float FinalProgress(const TweenState& s) {
  return (s.loopType == LoopType::Yoyo && s.loops > 0 && s.loops % 2 == 0) ? 0.0f : 1.0f;
}

void Begin(TweenState& s) {
  // Set before the callback, so that a completing Kill from inside it does not begin the tween a
  // second time.
  s.started = true;
  if (s.onStart) s.onStart();
}

void Finish(TweenState& s) {
  if (s.apply) s.apply(Evaluate(s.ease, FinalProgress(s)));
  // Set before the callback runs, so a Kill from inside it finds the tween no longer live and
  // cannot finish it twice.
  s.completed = true;
  if (s.onComplete) {
    auto fn = s.onComplete;  // the callback may replace it or kill the tween
    fn();
  }
}

void Step(TweenState& s, double dt) {
  if (s.killed || s.completed) return;
  if (!TargetAlive(s)) {
    s.killed = true;
    return;
  }
  // Keeps the object alive while its value is written, whatever the callbacks do.
  std::shared_ptr<GameObject> keep = s.target.weak().lock();
  // Only the clock stands still: without a delay the tween still begins in this frame and writes
  // its start value.
  if (s.createdFrame == Time::frameCount) dt = 0;
  s.clock += dt;
  if (!s.started) {
    if (s.clock + Slack(s.delay) < s.delay) return;
    // Time beyond the delay counts towards the tween: with a delay of 0.5 and a clock of 0.52 it
    // starts 0.02 in.
    s.clock = std::max(0.0, s.clock - s.delay);
    Begin(s);
    if (s.killed || s.completed) return;
  }
  const double duration = s.duration;
  if (duration <= 0) {
    if (s.loops < 0) {  // endless and instant: it sits at its end value
      s.elapsed = 0;
      if (s.apply) s.apply(Evaluate(s.ease, 1));
      return;
    }
    s.loopsDone = std::max(0, s.loops - 1);
    Finish(s);
    return;
  }
  // Takes off whole loops but leaves the last one for the check below. With duration 1, 3 loops
  // and a clock of 2.5, it stops at clock 0.5 with 2 loops done. The duration is above zero here,
  // so even an endless tween leaves this loop.
  while (s.clock + Slack(duration) >= duration && (s.loops < 0 || s.loopsDone + 1 < s.loops)) {
    s.clock = std::max(0.0, s.clock - duration);
    ++s.loopsDone;
  }
  s.elapsed = static_cast<float>(s.clock);
  if (s.loops >= 0 && s.clock + Slack(duration) >= duration) {
    s.elapsed = s.duration;
    Finish(s);
    return;
  }
  float t = static_cast<float>(std::clamp(s.clock / duration, 0.0, 1.0));
  // Odd legs run backwards through the same curve, since progress is turned round before it is
  // eased.
  if (s.loopType == LoopType::Yoyo && s.loopsDone % 2 == 1) t = 1 - t;
  if (s.apply) s.apply(Evaluate(s.ease, t));
}

TweenManager* Manager() {
  Engine* e = Engine::Current();
  return e ? &e->tweens() : nullptr;
}

}  // namespace

float Evaluate(Ease ease, float t) {
  // Only the input is held to 0..1. The Back and Elastic curves overshoot on purpose: InBack gives
  // about -0.09 at t = 0.5.
  t = std::clamp(t, 0.0f, 1.0f);
  constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return t * (2 - t);
    case Ease::InOutQuad:
      return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic:
      return 1 - std::pow(1 - t, 3.0f);
    case Ease::InOutCubic:
      return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::InSine:
      return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine:
      return std::sin(t * kPi / 2);
    case Ease::InOutSine:
      return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InBack:
      return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack:
      return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
    case Ease::InOutBack:
      return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c2 + 1) * 2 * t - c2)) / 2
                      : (std::pow(2 * t - 2, 2.0f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
    case Ease::OutBounce:
      return OutBounce(t);
    case Ease::OutElastic: {
      if (t <= 0) return 0;
      // The formula alone would end at about 1.0005, not exactly on the end value.
      if (t >= 1) return 1;
      constexpr float c4 = 2 * kPi / 3;
      return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
    }
  }
  return t;
}

// ---- Tween handle -------------------------------------------------------------

namespace {
std::shared_ptr<TweenState> Live(const std::weak_ptr<TweenState>& w) {
  auto s = w.lock();
  return (s && !s->killed && !s->completed) ? s : nullptr;
}
}  // namespace

Tween& Tween::SetEase(Ease e) {
  if (auto s = Live(state_)) s->ease = e;
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  if (auto s = Live(state_)) {
    // Any negative count means endless, and zero becomes one loop.
    s->loops = loops < 0 ? -1 : std::max(1, loops);
    s->loopType = type;
  }
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  // Once the tween has started, its delay is already taken off the clock, so a new one is ignored.
  if (auto s = Live(state_); s && !s->started) s->delay = std::max(0.0f, seconds);
  return *this;
}

Tween& Tween::SetRealTime(bool realTime) {
  if (auto s = Live(state_)) s->realTime = realTime;
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
  if (auto s = Live(state_)) s->onComplete = std::move(fn);
  return *this;
}

void Tween::Kill(bool complete) {
  auto s = Live(state_);
  if (!s) return;
  // Without completion, or with the target gone, neither the end value is written nor the callback
  // run.
  if (!complete || !TargetAlive(*s)) {
    s->killed = true;
    return;
  }
  std::shared_ptr<GameObject> keep = s->target.weak().lock();
  // A tween still waiting out its delay has not read its start value, which the final write needs.
  if (!s->started) Begin(*s);
  if (s->killed || s->completed) return;
  s->loopsDone = s->loops < 0 ? s->loopsDone : std::max(0, s->loops - 1);
  s->elapsed = s->duration;
  Finish(*s);
}

bool Tween::IsActive() const {
  return !state_.expired() && !raw_->killed && !raw_->completed;
}

// ---- Manager --------------------------------------------------------------------

void TweenManager::Advance(float gameDt, float realDt) {
  if (tweens_.empty()) return;
  // Tweens made by callbacks during this pass wait for the next frame. The
  // pass list is kept for the next frame, unless a callback advances again.
  std::vector<TweenState*> nested;
  std::vector<TweenState*>& pass = advancing_ ? nested : pass_;
  const bool outer = !advancing_;
  advancing_ = true;
  for (const auto& s : tweens_) pass.push_back(s.get());
  for (TweenState* s : pass) Step(*s, s->realTime ? realDt : gameDt);
  pass.clear();
  // The finished ones go, the others keep their order.
  size_t kept = 0;
  // Walks the list as it is now, with tweens that callbacks added and without those that KillAll
  // took out.
  for (size_t i = 0; i < tweens_.size(); ++i) {
    if (tweens_[i]->killed || tweens_[i]->completed) {
      // Moved aside rather than freed, because an outer pass may still hold this state by plain
      // pointer.
      dropped_.push_back(std::move(tweens_[i]));
      continue;
    }
    if (kept != i) tweens_[kept] = std::move(tweens_[i]);
    ++kept;
  }
  tweens_.resize(kept);
  if (outer) {
    advancing_ = false;
    dropped_.clear();
  }
}

void TweenManager::Kill(const GameObject* target, bool complete) {
  // A copy, because completion callbacks may add to or clear the list during the loop.
  std::vector<std::shared_ptr<TweenState>> all = tweens_;
  for (auto& s : all)
    if (s->hasTarget && s->target.get() == target) Tween(s).Kill(complete);
}

// ---- Transform tweens -----------------------------------------------------------

namespace {
// Shared by the helpers below; without a current engine it returns an empty handle, on which every
// call does nothing.
template <class T>
Tween TransformTween(Transform& t, T to, float duration, T (*get)(Transform&),
                     void (*set)(Transform&, const T&)) {
  TweenManager* m = Manager();
  if (!m) return Tween();
  GameObject* g = t.gameObject();
  // The object, not the transform, is captured: the manager checks that it is
  // still alive before either function runs.
  return m->To<T>(
      g, [g, get] { return get(g->transform()); }, [g, set](const T& v) { set(g->transform(), v); },
      to, duration);
}
}  // namespace

Tween TweenPosition(Transform& t, Vec3 to, float duration) {
  return TransformTween<Vec3>(
      t, to, duration, [](Transform& x) { return x.position(); },
      [](Transform& x, const Vec3& v) { x.SetPosition(v); });
}

Tween TweenLocalPosition(Transform& t, Vec3 to, float duration) {
  return TransformTween<Vec3>(
      t, to, duration, [](Transform& x) { return x.localPosition(); },
      [](Transform& x, const Vec3& v) { x.SetLocalPosition(v); });
}

Tween TweenScale(Transform& t, Vec3 to, float duration) {
  return TransformTween<Vec3>(
      t, to, duration, [](Transform& x) { return x.localScale(); },
      [](Transform& x, const Vec3& v) { x.SetLocalScale(v); });
}

Tween TweenRotation(Transform& t, float toDegrees, float duration) {
  return TransformTween<float>(
      t, toDegrees, duration, [](Transform& x) { return x.rotation(); },
      [](Transform& x, const float& v) { x.SetRotation(v); });
}

Tween TweenLocalRotation(Transform& t, float toDegrees, float duration) {
  return TransformTween<float>(
      t, toDegrees, duration, [](Transform& x) { return x.localRotation(); },
      [](Transform& x, const float& v) { x.SetLocalRotation(v); });
}

}  // namespace ty
