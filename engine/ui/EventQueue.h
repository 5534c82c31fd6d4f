#pragma once
// SDL's event queue as the frame reads it. SDL_PollEvent pumps, adds a
// marker event and takes the lock on every call, even when nothing came;
// here a frame pumps once and reads in batches. Without a window the only
// events are the ones pushed in-process (counted as SDL adds them, so an
// idle frame only compares two numbers) and a quit from a signal, which
// pumping turns into an event: headless runs pump every few frames, when
// they also read the queue whatever the count says.
#include <SDL2/SDL.h>

#include <atomic>
#include <cstdint>

namespace ty {

class EventQueue {
 public:
  static constexpr uint32_t kHeadlessPumpFrames = 16;

  explicit EventQueue(bool headless);
  ~EventQueue();
  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;

  // Once per frame, before the events are read.
  void BeginFrame() {
    count_ = next_ = 0;
    if (headless_ && frame_++ % kHeadlessPumpFrames != 0) {
      const uint64_t added = added_.load(std::memory_order_acquire);
      more_ = added != read_;
      read_ = added;
    } else {
      Pump();
    }
  }
  // The next event of this frame; false when there is none left.
  bool Next(SDL_Event& e) {
    if (next_ == count_ && (!more_ || !Read())) return false;
    e = batch_[next_++];
    return true;
  }

 private:
  static int SDLCALL Added(void* self, SDL_Event* e);
  void Pump();
  bool Read();  // the next batch; false when the queue is empty

  const bool headless_;
  std::atomic<uint64_t> added_{0};  // seen by the watch, from any thread
  uint64_t read_ = 0;               // added_ as of the last read
  uint32_t frame_ = 0;
  bool more_ = false;  // the queue may hold events for this frame
  static constexpr int kBatch = 16;
  SDL_Event batch_[kBatch];
  int count_ = 0, next_ = 0;
};

}  // namespace ty
