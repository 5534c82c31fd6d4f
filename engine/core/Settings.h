#pragma once
#include <cstdint>
#include <map>
#include <string>

namespace ty {

// Platform settings ("section.key" = value), filled from defaults and from
// --set on the command line.
class Settings {
 public:
  void Set(const std::string& key, const std::string& value) {
    values_[key] = value;
    version_ = ++changes_;
  }
  bool Has(const std::string& key) const { return values_.count(key) != 0; }
  std::string GetString(const std::string& key, const std::string& def = "") const;
  int GetInt(const std::string& key, int def = 0) const;
  double GetFloat(const std::string& key, double def = 0) const;
  bool GetBool(const std::string& key, bool def = false) const;
  void Clear() {
    values_.clear();
    version_ = ++changes_;
  }
  // Changes whenever a value may have (numbered across all settings, so a
  // copy never passes for a change-free original): readers that ask every
  // frame keep what they read until then.
  uint64_t version() const { return version_; }
  const std::map<std::string, std::string>& All() const { return values_; }

 private:
  std::map<std::string, std::string> values_;
  uint64_t version_ = 0;
  static inline uint64_t changes_ = 0;
};

}  // namespace ty
