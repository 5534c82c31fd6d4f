#pragma once
// A list of handlers that an ad or a form raises; handlers are added, never
// replaced, so two parties can watch the same ad.
#include <functional>
#include <vector>

namespace ty::ads {

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;
  void Add(Handler h) {
    if (h) handlers_.push_back(std::move(h));
  }
  Event& operator+=(Handler h) {
    Add(std::move(h));
    return *this;
  }
  // Handlers added while raising wait for the next raise.
  void Raise(Args... args) const {
    auto copy = handlers_;
    for (auto& h : copy) h(args...);
  }
  void Clear() { handlers_.clear(); }
  size_t count() const { return handlers_.size(); }

 private:
  std::vector<Handler> handlers_;
};

}  // namespace ty::ads
