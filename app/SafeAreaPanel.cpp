/*
 * Keeps a panel's anchors on the safe area: Awake applies the current one, and a listener held in
 * the process-wide list between OnEnable and OnDisable applies later changes.
 */
#include "app/SafeAreaPanel.h"

#include "app/SafeAreaDetection.h"
#include "engine/core/Log.h"
#include "engine/render/Screen.h"

void SafeAreaPanel::Awake() {
  _panelRect = GetComponent<ty::RectTransform>();
  if (!_panelRect) ty::Log::Error("SafeAreaPanel on " + name() + " needs a RectTransform");
  RefreshPanel(ty::Screen::Get().safeArea());
}

void SafeAreaPanel::OnEnable() {
  SafeAreaDetection::OnSafeAreaChanged.Add(this, [this](ty::Rect area) { RefreshPanel(area); });
}

void SafeAreaPanel::OnDisable() {
  // The listener captures this, so it must not outlive the panel in the static list.
  SafeAreaDetection::OnSafeAreaChanged.Remove(this);
}

void SafeAreaPanel::RefreshPanel(ty::Rect safeArea) {
  ty::RectTransform* rect = _panelRect.get();
  if (!rect) return;
  const ty::Screen& screen = ty::Screen::Get();
  const float w = static_cast<float>(screen.width());
  const float h = static_cast<float>(screen.height());
  if (w <= 0 || h <= 0) return;
  // On a screen 2000 wide, an area at x 100 with width 1800 gives anchors 0.05 and 0.95.
  rect->anchorMin = {safeArea.x / w, safeArea.y / h};
  rect->anchorMax = {(safeArea.x + safeArea.w) / w, (safeArea.y + safeArea.h) / h};
}

TY_REGISTER(SafeAreaPanel) {
  t.Field("_panelRect", &SafeAreaPanel::_panelRect);
}
