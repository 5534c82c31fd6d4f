#pragma once
// The fire truck's water jet, switched on and off by the level's buttons:
// the jet "FireStopP", the two spray effects under "SteamSpray" and the
// water sound on "Water". One mechanism (WaterJet); each jet class is a row
// of the table in WaterJet.cpp.
#include <array>

#include "engine/core/Family.h"

namespace ty {
class ParticleSystem;
}

// How a row starts and stops the two spray effects.
enum class SprayStart {
  Play,      // play and stop the systems
  Emission,  // switch their emission (the system is started if it is not running)
};

struct WaterJetRow {
  const char* name;
  const char* log = nullptr;    // written at the start of WaterPlay and WaterStop
  bool jetBeforeSpray = false;  // WaterPlay starts the jet before the spray
  bool sound = true;            // the water sound follows the jet
  SprayStart spray = SprayStart::Play;
};

// The spray effects on children 0 and 1 of "SteamSpray" (null where one is
// missing, with an error line).
std::array<ty::ParticleSystem*, 2> SteamSprays();

class WaterJet : public ty::Component {
  TY_COMPONENT(WaterJet, ty::Component)
 public:
  using Row = WaterJetRow;
  ~WaterJet() override = 0;  // only the jet classes are made

  void WaterPlay();
  void WaterStop();

  const Row& row() const { return row_; }
  void Start() override;

 protected:
  explicit WaterJet(const Row& row) : row_(row) {}

 private:
  void Spray(bool on);
  const Row& row_;
};

TY_FAMILY_CLASS(WaterControl, WaterJet)
TY_FAMILY_CLASS(World2Level5WaterControl, WaterJet)
TY_FAMILY_CLASS(World3Level1WaterControl, WaterJet)
