#pragma once
// Where the game's data (assets/, scenes/, prefabs/) lives. An installed game
// keeps it in share/truckyard beside its bin/ folder, a copied build keeps it
// next to the executable; the source tree compiled in is the developer's
// fallback, so a build runs straight from its build folder.
#include <string>
#include <vector>

namespace ty {

// The folders looked at, in order, for an executable in exeDir.
std::vector<std::string> DataRootCandidates(const std::string& exeDir);
// The first candidate that holds assets/, scenes/ and prefabs/; empty when none does.
std::string FirstDataRoot(const std::vector<std::string>& candidates);
// The data folder of this process (found once).
const std::string& DataRoot();

}  // namespace ty
