/*
 * Steps coroutines forward by polling. Awaiting something records in the promise what to wait for,
 * and Advance tests that record and resumes the body once it is met. A nested sequence is owned by
 * its parent's promise and advanced through it.
 */
#include "engine/core/Sequence.h"

#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace ty {

namespace {
constexpr double kTimeEpsilon = 1e-9;  // frame times summed in doubles drift by a hair
}

// The exception ends the sequence here, so a waiting parent carries on as if the child had
// finished normally.
void Sequence::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("sequence failed: ") + e.what());
  } catch (...) {
    Log::Error("sequence failed");
  }
}

Sequence& Sequence::operator=(Sequence&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = o.h_;
    o.h_ = nullptr;
  }
  return *this;
}

Sequence::~Sequence() {
  if (h_) h_.destroy();
}

bool Sequence::Ready() const {
  auto& p = h_.promise();
  switch (p.wait) {
    case Wait::None: return true;
    // Strictly greater: a wait begun in frame 10 ends in frame 11 at the earliest.
    case Wait::Frame: return static_cast<double>(Time::frameCount) > p.until;
    case Wait::GameTime: return Time::time + kTimeEpsilon >= p.until;
    case Wait::RealTime: return Time::realtimeSinceStartup + kTimeEpsilon >= p.until;
    case Wait::Until: return p.condition && p.condition();
    case Wait::Child: return false;
  }
  return true;
}

bool Sequence::Advance() {
  if (Done()) return true;
  auto& p = h_.promise();
  if (p.wait == Wait::Child) {
    // The parent resumes in the same call in which its child finishes.
    if (!p.child || p.child->Advance()) {
      p.child.reset();
      p.wait = Wait::None;
      h_.resume();
    }
    return Done();
  }
  if (!Ready()) return false;
  // Cleared before resuming, because the body may set its next wait during resume.
  p.wait = Wait::None;
  p.condition = nullptr;
  h_.resume();
  return Done();
}

void Sequence::await_suspend(Handle parent) {
  parent.promise().wait = Wait::Child;
  // Moving leaves the awaited object empty, so the frame has one owner and is destroyed with the
  // parent.
  parent.promise().child = std::make_unique<Sequence>(std::move(*this));
}

void WaitSeconds::await_suspend(Sequence::Handle h) const {
  h.promise().wait = Sequence::Wait::GameTime;
  h.promise().until = Time::time + seconds;
}

void WaitFrame::await_suspend(Sequence::Handle h) const {
  h.promise().wait = Sequence::Wait::Frame;
  h.promise().until = static_cast<double>(Time::frameCount);
}

void WaitRealSeconds::await_suspend(Sequence::Handle h) const {
  h.promise().wait = Sequence::Wait::RealTime;
  h.promise().until = Time::realtimeSinceStartup + seconds;
}

}  // namespace ty
