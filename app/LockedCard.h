#pragma once
// A locked world or level card answers a press: its padlock (the card's
// first child, see app::LockOverlay) wiggles and a soft "not yet" sounds.
// While the card's own button is live (the card is open) the button takes
// the press instead, so this stays quiet.
#include <string>

#include "engine/core/Object.h"
#include "engine/ui/PointerHandler.h"

class LockedCard : public ty::Component, public ty::PointerHandler {
  TY_COMPONENT(LockedCard, ty::Component)
 public:
  std::string sound = "locked";
  int wiggles = 0;  // presses answered, for scripts and tests

  void OnPointerDown(const ty::PointerEvent& e) override;
};
