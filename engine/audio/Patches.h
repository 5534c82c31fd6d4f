#pragma once
// The table of named sound patches (engine/audio/Patches.cpp).
#include <vector>

#include "engine/audio/Synth.h"

namespace ty::synth {

struct Patch {
  const char* name;
  double seconds;
  bool loops;
  float peak;               // loudest sample, as a fraction of full scale
  void (*render)(Buffer&);  // fills a buffer of exactly `seconds`
};

const std::vector<Patch>& Patches();

}  // namespace ty::synth
