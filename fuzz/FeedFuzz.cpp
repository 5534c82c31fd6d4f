// Fuzzes the icon feed parser: any text parses without a crash, and a
// well-formed feed built from the input cuts into exactly its entries.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "crosspromo/IconAd.h"
#include "engine/core/Log.h"

namespace {

struct Entry {
  int id;
  bool active;
  std::string bundle;
};

// Printable text without "}" (which a feed entry must not hold).
std::string Text(const std::string& bytes) {
  std::string out;
  for (unsigned char b : bytes) {
    char c = static_cast<char>(0x20 + b % 95);
    out += c == '}' ? '_' : c;
  }
  return out;
}

[[noreturn]] void Broken(const std::string& feed, const std::string& what) {
  std::fprintf(stderr, "well-formed feed misread (%s): %s\n", what.c_str(), feed.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    ty::Log::SetLevel(ty::LogLevel::Error);
    return true;
  }();
  (void)quiet;
  const std::string input(reinterpret_cast<const char*>(data), size);
  (void)ty::ParseIconFeed(input);

  // The input, cut at every "|", gives the entries' bundle ids.
  std::vector<Entry> entries;
  size_t start = 0;
  for (size_t i = 0; i <= input.size() && entries.size() < 64; ++i)
    if (i == input.size() || input[i] == '|') {
      const int n = static_cast<int>(entries.size());
      entries.push_back({n * 37 - 5, n % 3 != 1, Text(input.substr(start, i - start))});
      start = i + 1;
    }
  std::string feed = "[";
  for (size_t i = 0; i < entries.size(); ++i) {
    nlohmann::json o = {{"id", entries[i].id},
                        {"bundle_id", entries[i].bundle},
                        {"active", entries[i].active},
                        {"image_link", "http://127.0.0.1/" + std::to_string(i)}};
    feed += (i ? "," : "") + o.dump();
  }
  feed += "]";
  const ty::IconFeed parsed = ty::ParseIconFeed(feed);
  if (!parsed.complete) Broken(feed, "not complete");
  if (parsed.ads.size() != entries.size())
    Broken(feed, std::to_string(parsed.ads.size()) + " entries");
  for (size_t i = 0; i < entries.size(); ++i) {
    const ty::IconAd& a = parsed.ads[i];
    if (a.id != entries[i].id || a.active != entries[i].active || a.bundle_id != entries[i].bundle)
      Broken(feed, "entry " + std::to_string(i));
  }
  return 0;
}
