#include "engine/ui/EventQueue.h"

namespace ty {

EventQueue::EventQueue(bool headless) : headless_(headless) {
  if (headless_) SDL_AddEventWatch(&EventQueue::Added, this);
}

EventQueue::~EventQueue() {
  if (headless_) SDL_DelEventWatch(&EventQueue::Added, this);
}

int SDLCALL EventQueue::Added(void* self, SDL_Event*) {
  static_cast<EventQueue*>(self)->added_.fetch_add(1, std::memory_order_release);
  return 1;
}

void EventQueue::Pump() {
  SDL_PumpEvents();
  // Headless, this read also takes what the count missed: an event whose
  // watch ran on another thread just before the count was read, or a watch
  // that SDL dropped when its event loop was restarted.
  read_ = added_.load(std::memory_order_acquire);
  more_ = true;
}

bool EventQueue::Read() {
  const int n = SDL_PeepEvents(batch_, kBatch, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
  count_ = n > 0 ? n : 0;
  next_ = 0;
  // A short batch emptied the queue; what handling these adds waits for the
  // next frame, as it did behind SDL_PollEvent's marker.
  more_ = count_ == kBatch;
  return count_ > 0;
}

}  // namespace ty
