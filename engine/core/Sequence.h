#pragma once
// Timed sequences as C++20 coroutines. A sequence runs at once up to its first
// wait when it is started, then resumes in the frame step after its wait ends.
// Sequences are owned by a component and end with it.
//
//   ty::Sequence Blink() { co_await ty::WaitSeconds(0.2); Show(); }
//   StartCoroutine(Blink());
#include <coroutine>
#include <functional>
#include <memory>

namespace ty {

class Sequence {
 public:
  enum class Wait { None, Frame, GameTime, RealTime, Until, Child };

  struct promise_type {
    Wait wait = Wait::None;
    double until = 0;
    std::function<bool()> condition;
    std::unique_ptr<Sequence> child;

    Sequence get_return_object() {
      return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : h_(h) {}
  Sequence(Sequence&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
  Sequence& operator=(Sequence&& o) noexcept;
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence();

  bool Done() const { return !h_ || h_.done(); }
  // Resumes the sequence if its wait is over. Returns true when it has finished.
  bool Advance();

  // Awaiting a sequence from another waits until it has finished.
  bool await_ready() const { return Done(); }
  void await_suspend(Handle parent);
  void await_resume() const {}

 private:
  bool Ready() const;
  Handle h_ = nullptr;
};

struct WaitSeconds {  // game time
  double seconds;
  explicit WaitSeconds(double s) : seconds(s) {}
  bool await_ready() const { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const {}
};

struct WaitRealSeconds {
  double seconds;
  explicit WaitRealSeconds(double s) : seconds(s) {}
  bool await_ready() const { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const {}
};

struct WaitFrame {  // resumes in the next frame, wherever it was awaited
  bool await_ready() const { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const {}
};

struct WaitUntil {
  std::function<bool()> condition;
  explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
  bool await_ready() const { return condition(); }
  void await_suspend(Sequence::Handle h) const {
    h.promise().wait = Sequence::Wait::Until;
    h.promise().condition = condition;
  }
  void await_resume() const {}
};

}  // namespace ty
