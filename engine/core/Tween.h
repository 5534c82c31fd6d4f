#pragma once
// Tweens: animate a value from its current state to an end value over a
// duration, with an easing, loops and a completion callback. A tween is tied
// to a target object and dies with it.
//
// INTERFACE FIXED; the implementation lives in Tween.cpp.
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"

namespace ty {

enum class Ease {
  Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic,
  InSine, OutSine, InOutSine, InBack, OutBack, InOutBack, OutBounce, OutElastic
};
enum class LoopType { Restart, Yoyo };

float Evaluate(Ease ease, float t);  // t in 0..1

template <class T>
inline T TweenLerp(const T& a, const T& b, float t) { return a + (b - a) * t; }
template <>
inline Color TweenLerp<Color>(const Color& a, const Color& b, float t) { return Color::Lerp(a, b, t); }

struct TweenState;  // owned by the manager

// A handle to a running tween. Setters return the handle for chaining; a
// handle to a finished or killed tween does nothing.
class Tween {
 public:
  Tween() = default;
  explicit Tween(const std::shared_ptr<TweenState>& s) : state_(s), raw_(s.get()) {}
  Tween& SetEase(Ease e);
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);  // -1: endless
  Tween& SetDelay(float seconds);
  Tween& SetRealTime(bool realTime = true);  // advance by real instead of game time
  Tween& OnComplete(std::function<void()> fn);
  void Kill(bool complete = false);  // complete: jump to the end value and run OnComplete
  bool IsActive() const;

 private:
  std::weak_ptr<TweenState> state_;
  // The state itself, read only while state_ says it is there: IsActive is
  // asked every frame, and needs no reference taken.
  TweenState* raw_ = nullptr;
};

struct TweenState {
  Ref<GameObject> target;
  float duration = 0, elapsed = 0, delay = 0;
  Ease ease = Ease::OutQuad;
  int loops = 1;  // -1 endless
  int loopsDone = 0;
  LoopType loopType = LoopType::Restart;
  bool realTime = false, started = false, killed = false;
  std::function<void()> onStart;           // captures the start value
  std::function<void(float eased)> apply;  // writes the value for eased progress
  std::function<void()> onComplete;

  // Bookkeeping kept by the manager. A tween's clock starts in the frame it is
  // created: that frame's time step, which elapsed before it, adds nothing.
  bool hasTarget = true;        // false: a free tween that nothing can take away
  Ref<Component> component;     // with hasComponent, the tween also dies with this component
  bool hasComponent = false;
  int64_t createdFrame = 0;
  bool completed = false;
  double clock = 0;  // delay, then elapsed, in double so that long tweens end on the right frame
};

class TweenManager {
 public:
  // Advances every tween; tweens whose target is gone are dropped silently.
  void Advance(float gameDt, float realDt);
  size_t ActiveCount() const { return tweens_.size(); }
  void KillAll() {
    for (auto& s : tweens_) s->killed = true;  // an Advance in progress must skip them too
    if (advancing_) std::move(tweens_.begin(), tweens_.end(), std::back_inserter(dropped_));
    tweens_.clear();
  }
  // Kills the tweens of one target object.
  void Kill(const GameObject* target, bool complete = false);

  // The general form: the start value is read when the tween starts.
  template <class T>
  Tween To(GameObject* target, std::function<T()> getter, std::function<void(const T&)> setter,
           T endValue, float duration) {
    auto s = std::make_shared<TweenState>();
    s->target = Ref<GameObject>(target);
    s->hasTarget = target != nullptr;
    s->createdFrame = Time::frameCount;
    s->duration = duration;
    auto start = std::make_shared<T>();
    s->onStart = [getter, start] { *start = getter(); };
    s->apply = [setter, start, endValue](float k) { setter(TweenLerp(*start, endValue, k)); };
    tweens_.push_back(s);
    return Tween(s);
  }
  // Tied to a component (an image, a sprite renderer): it also dies when that
  // component is removed from its object.
  template <class T>
  Tween To(Component* target, std::function<T()> getter, std::function<void(const T&)> setter,
           T endValue, float duration) {
    Tween t = To<T>(target ? target->gameObject() : nullptr, std::move(getter), std::move(setter),
                    endValue, duration);
    if (target) {
      tweens_.back()->component = Ref<Component>(target);
      tweens_.back()->hasComponent = true;
    }
    return t;
  }
  // A free tween, tied to nothing.
  template <class T>
  Tween To(std::nullptr_t, std::function<T()> getter, std::function<void(const T&)> setter,
           T endValue, float duration) {
    return To<T>(static_cast<GameObject*>(nullptr), std::move(getter), std::move(setter), endValue,
                 duration);
  }

 private:
  std::vector<std::shared_ptr<TweenState>> tweens_;
  // A pass holds the tweens by plain pointers: those taken out of the list
  // while it runs wait in dropped_ until it ends.
  std::vector<TweenState*> pass_;
  std::vector<std::shared_ptr<TweenState>> dropped_;
  bool advancing_ = false;
};

// Transform tweens (default ease OutQuad, as the usual tween libraries do).
Tween TweenPosition(Transform& t, Vec3 to, float duration);
Tween TweenLocalPosition(Transform& t, Vec3 to, float duration);
Tween TweenScale(Transform& t, Vec3 to, float duration);
Tween TweenRotation(Transform& t, float toDegrees, float duration);  // world angle
Tween TweenLocalRotation(Transform& t, float toDegrees, float duration);

}  // namespace ty
