/*
 * Plays random input into the engine from a hook that runs before a frame. On about three frames
 * in ten it starts a gesture: the first event is injected at once and the rest, such as the lift
 * or the moves of a drag, wait in a list with the frame they are due. Choices come from one seeded
 * generator, so the order of the draws is part of what makes a run repeatable. Counters and name
 * sets gather what the summary prints.
 */
#include "engine/automation/Monkey.h"

#include <algorithm>

#include "engine/automation/Script.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/render/Screen.h"
#include "engine/ui/Input.h"

namespace ty {

namespace {
constexpr int kFingers = 3;
// Keys the game or the engine listen to, and a few they do not.
const char* const kKeys[] = {"Escape", "AC Back", "Left", "Right", "Up", "Down", "Space",
                             "Return", "A",       "D",    "W",     "S",  "P"};
}  // namespace

// The hook that was there before is kept and runs first, so a script's input for a frame goes in
// ahead of the monkey's.
Monkey::Monkey(Engine& engine, uint64_t seed) : engine_(engine), seed_(seed), rng_(seed) {
  prevBefore_ = engine_.beforeFrame;
  engine_.beforeFrame = [this] {
    if (prevBefore_) prevBefore_();
    BeforeFrame();
  };
}

Monkey::~Monkey() {
  engine_.beforeFrame = prevBefore_;
}

// Gives the lowest id not held, or -1 when all three fingers are down.
int Monkey::FreeFinger() const {
  for (int id = 0; id < kFingers; ++id)
    if (std::find(fingers_.begin(), fingers_.end(), id) == fingers_.end()) return id;
  return -1;
}

bool Monkey::PickTarget(Vec2& centre, Vec2& half) {
  std::vector<GameObject*> live;
  GameObject::ForEachLoaded([&](GameObject& g) {
    if (g.activeInHierarchy() && !g.IsPendingDestroy()) live.push_back(&g);
  });
  const float w = static_cast<float>(engine_.screen().width()),
              h = static_cast<float>(engine_.screen().height());
  // A few tries: some live objects cannot be pointed at (no camera, off screen).
  for (int attempt = 0; attempt < 8 && !live.empty(); ++attempt) {
    GameObject* g = live[std::uniform_int_distribution<size_t>(0, live.size() - 1)(rng_)];
    std::string why;
    // Failed tries still use up draws from the generator, and after eight of them the gesture is
    // dropped.
    if (!ScreenTargetOf(engine_, g, centre, half, why)) continue;
    if (centre.x < 0 || centre.y < 0 || centre.x > w || centre.y > h) continue;
    objects_.insert(g->name);
    return true;
  }
  return false;
}

Vec2 Monkey::Around(Vec2 centre, Vec2 half) {
  // Points reach 1.5 half sizes from the centre, so a drag can leave its object. The floor of 20
  // keeps small objects draggable: a half width of 10 still gives up to 30 either way.
  std::uniform_real_distribution<float> u(-1.5f, 1.5f);
  return {centre.x + u(rng_) * std::max(half.x, 20.0f),
          centre.y + u(rng_) * std::max(half.y, 20.0f)};
}

void Monkey::Start(Input& in, int64_t now) {
  // Out of 100: 0-14 a key, 15-19 a random point, 20-59 a tap, 60-79 a hold, 80-99 a drag. A
  // random point falls through to the tap branch, so it counts as both a point and a tap.
  const int kind = std::uniform_int_distribution<int>(0, 99)(rng_);
  std::uniform_int_distribution<int> frames(1, 40);
  if (kind < 15) {
    const std::string key =
        kKeys[std::uniform_int_distribution<size_t>(0, std::size(kKeys) - 1)(rng_)];
    in.InjectKey(key, true);
    later_.push_back({now + frames(rng_), [key](Input& i) { i.InjectKey(key, false); }});
    ++keys_;
    return;
  }
  const int id = FreeFinger();
  if (id < 0) return;
  Vec2 centre, half;
  if (kind < 20) {
    std::uniform_real_distribution<float> x(0, static_cast<float>(engine_.screen().width()));
    std::uniform_real_distribution<float> y(0, static_cast<float>(engine_.screen().height()));
    centre = {x(rng_), y(rng_)};
    half = {0, 0};
    ++points_;
  } else if (!PickTarget(centre, half)) {
    return;
  }
  fingers_.push_back(id);
  in.InjectPointerDown(id, centre);
  // The id stays taken until the lift is injected, so no second gesture can press a finger that is
  // still down.
  auto lift = [this, id](Input& i) {
    i.InjectPointerUp(id);
    std::erase(fingers_, id);
  };
  if (kind < 60) {  // a tap
    later_.push_back({now + 1, lift});
    ++taps_;
  } else if (kind < 80) {  // a hold
    later_.push_back({now + frames(rng_) * 3, lift});
    ++holds_;
  } else {  // a drag, one move a frame
    const int steps = frames(rng_);
    // The whole path is drawn now around the starting centre and does not follow an object that
    // moves. The lift comes one frame after the last move.
    for (int s = 1; s <= steps; ++s) {
      const Vec2 to = Around(centre, half);
      later_.push_back({now + s, [id, to](Input& i) { i.InjectPointerMove(id, to); }});
    }
    later_.push_back({now + steps + 1, lift});
    ++drags_;
  }
}

void Monkey::BeforeFrame() {
  Input& in = engine_.input();
  const int64_t now = frames_++;
  scenes_.insert(engine_.activeScene().name());
  // Due actions run in the order they were planned.
  std::vector<Later> due;
  for (auto it = later_.begin(); it != later_.end();) {
    if (it->frame <= now) {
      due.push_back(std::move(*it));
      it = later_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& d : due) d.act(in);
  // New gestures start after the due actions, so a finger lifted in this frame can be used again
  // at once.
  if (std::uniform_int_distribution<int>(0, 99)(rng_) < 30) Start(in, now);
}

std::string Monkey::Summary() const {
  std::string scenes;
  for (const auto& s : scenes_) scenes += (scenes.empty() ? "" : ", ") + s;
  return "monkey: seed " + std::to_string(seed_) + ", " + std::to_string(frames_) + " frames, " +
         std::to_string(taps_) + " taps, " + std::to_string(holds_) + " holds, " +
         std::to_string(drags_) + " drags, " + std::to_string(keys_) + " keys, " +
         std::to_string(points_) + " random points on " + std::to_string(objects_.size()) +
         " objects in scenes " + scenes;
}

}  // namespace ty
