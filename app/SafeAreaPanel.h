#pragma once
// Stretches a UI panel over the screen's safe area: when created, and
// whenever the safe area changes while the panel is enabled.
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"

class SafeAreaPanel : public ty::Component {
  TY_COMPONENT(SafeAreaPanel, ty::Component)
 public:
  ty::Ref<ty::RectTransform> _panelRect;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // Sets the anchors to the safe area as fractions of the screen; the
  // offsets stay as designed.
  void RefreshPanel(ty::Rect safeArea);
};
