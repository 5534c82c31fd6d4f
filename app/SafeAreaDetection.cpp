/*
 * Polls the safe area and calls the keyed listeners when it differs from the stored one. Awake
 * stores the starting area without a call, so listeners hear only of later changes.
 */
#include "app/SafeAreaDetection.h"

#include <algorithm>

#include "engine/render/Screen.h"

void SafeAreaListeners::Add(const void* key, SafeAreaChanged listener) {
  listeners_.emplace_back(key, std::move(listener));
}

void SafeAreaListeners::Remove(const void* key) {
  // Drops the first entry for the key only; a key added twice needs two removals.
  auto it = std::find_if(listeners_.begin(), listeners_.end(),
                         [key](const auto& entry) { return entry.first == key; });
  if (it != listeners_.end()) listeners_.erase(it);
}

void SafeAreaListeners::Invoke(ty::Rect safeArea) const {
  // A copy: a listener may add or remove listeners while it runs.
  auto listeners = listeners_;
  // A listener removed during this round is still called in it.
  for (auto& [key, fn] : listeners) fn(safeArea);
}

void SafeAreaDetection::Awake() {
  _safeArea = ty::Screen::Get().safeArea();
}

void SafeAreaDetection::Update() {
  ty::Rect now = ty::Screen::Get().safeArea();
  if (now == _safeArea) return;
  _safeArea = now;
  if (!OnSafeAreaChanged.empty()) OnSafeAreaChanged.Invoke(now);
}

TY_REGISTER(SafeAreaDetection) {
  t.Field("_safeArea", &SafeAreaDetection::_safeArea);
}
