/*
 * Reads typed values from stored text, falling back to the caller's default when the key is absent
 * or the text doesn't parse.
 */
#include "engine/core/Settings.h"

#include <cstdlib>

namespace ty {

std::string Settings::GetString(const std::string& key, const std::string& def) const {
  auto it = values_.find(key);
  return it == values_.end() ? def : it->second;
}

int Settings::GetInt(const std::string& key, int def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  char* end = nullptr;
  long v = std::strtol(it->second.c_str(), &end, 10);
  // The whole text must be used: "12" gives 12, "12px" the default. Empty text needs its own test,
  // as parsing it also stops at the terminator.
  return (end && *end == 0 && !it->second.empty()) ? static_cast<int>(v) : def;
}

double Settings::GetFloat(const std::string& key, double def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  char* end = nullptr;
  double v = std::strtod(it->second.c_str(), &end);
  return (end && *end == 0 && !it->second.empty()) ? v : def;
}

bool Settings::GetBool(const std::string& key, bool def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  const std::string& v = it->second;
  // Matching is case-sensitive, so "True" gives the default.
  if (v == "1" || v == "true" || v == "yes" || v == "on") return true;
  if (v == "0" || v == "false" || v == "no" || v == "off") return false;
  return def;
}

}  // namespace ty
