#pragma once
#include <map>
#include <string>

namespace ty {

// Platform settings ("section.key" = value), filled from defaults and from
// --set on the command line.
class Settings {
 public:
  void Set(const std::string& key, const std::string& value) { values_[key] = value; }
  bool Has(const std::string& key) const { return values_.count(key) != 0; }
  std::string GetString(const std::string& key, const std::string& def = "") const;
  int GetInt(const std::string& key, int def = 0) const;
  double GetFloat(const std::string& key, double def = 0) const;
  bool GetBool(const std::string& key, bool def = false) const;
  void Clear() { values_.clear(); }
  const std::map<std::string, std::string>& All() const { return values_; }

 private:
  std::map<std::string, std::string> values_;
};

}  // namespace ty
