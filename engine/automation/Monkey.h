#pragma once
// A seeded monkey for soak runs (--monkey SEED): every few frames it taps,
// holds, drags or presses a key on a live object picked at random (any
// active object that can be pointed at on screen, UI or world), now and
// then on a random point, with up to three fingers at once. The same seed on
// the same build gives the same run. At the end it says what it did.
#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace ty {

class Engine;
class Input;

class Monkey {
 public:
  Monkey(Engine& engine, uint64_t seed);
  ~Monkey();
  Monkey(const Monkey&) = delete;
  Monkey& operator=(const Monkey&) = delete;

  // "monkey: seed S, F frames, T taps, H holds, D drags, K keys, P points on
  // N objects in scenes A, B".
  std::string Summary() const;

 private:
  struct Later {
    int64_t frame;
    std::function<void(Input&)> act;
  };
  void BeforeFrame();
  void Start(Input& in, int64_t now);
  bool PickTarget(Vec2& centre, Vec2& half);
  int FreeFinger() const;
  Vec2 Around(Vec2 centre, Vec2 half);

  Engine& engine_;
  uint64_t seed_;
  std::mt19937_64 rng_;
  std::vector<Later> later_;
  std::vector<int> fingers_;  // held now
  int64_t frames_ = 0;
  int taps_ = 0, holds_ = 0, drags_ = 0, keys_ = 0, points_ = 0;
  std::set<std::string> objects_, scenes_;
  std::function<void()> prevBefore_;
};

}  // namespace ty
