/*
 * Turns the command line into options and sorts the --set pairs for the engine. The parser walks
 * the arguments once, accepting a value either after '=' or as the next argument, and stops at the
 * first error with a message. Sorting is a separate, later step because it asks the type registry
 * whether the part before the dot is a component type.
 */
#include "engine/automation/Options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"

namespace ty {

namespace {

// The whole text must be one finite number: "1.5" passes, while "1.5s", "inf" and "1e999" do not.
// errno is cleared first because strtod sets it on a range error but does not reset it.
bool ParseNumber(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  out = std::strtod(text.c_str(), &end);
  return errno == 0 && end && *end == '\0' && std::isfinite(out);
}

// Digits alone are allowed, so signs are refused. Nine digits at most keep the value within int,
// 999999999 being below 2147483647, so atoi cannot overflow.
bool ParseCount(const std::string& text, int& out) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9) return false;
  out = std::atoi(text.c_str());
  return true;
}

}  // namespace

const char* UsageLine() {
  return "usage: truckyard [--scene NAME] [--data-dir DIR] [--headless] [--realtime] [--frame-time S] "
         "[--frames N | --seconds S] [--script FILE] [--monkey SEED] [--screenshot FILE] [--size WxH] "
         "[--set KEY=VALUE]... "
         "[--log-level debug|info|warning|error] [--scenes-dir DIR] [--prefabs-dir DIR]";
}

// On false, options read before the bad one are already stored in o.
bool ParseArgs(const std::vector<std::string>& args, AppOptions& o, std::string& error) {
  bool sawFrames = false, sawSeconds = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string opt = args[i];
    std::optional<std::string> inlineValue;
    // Splitting at the first '=' turns "--set=a.b=c=d" into "--set" and "a.b=c=d". An empty inline
    // value still counts as given, so "--scene=" is refused for being empty and does not take the
    // next argument.
    if (opt.rfind("--", 0) == 0) {
      if (auto eq = opt.find('='); eq != std::string::npos) {
        inlineValue = opt.substr(eq + 1);
        opt = opt.substr(0, eq);
      }
    }
    auto flag = [&]() {
      if (inlineValue) {
        error = opt + " takes no value";
        return false;
      }
      return true;
    };
    std::string value;
    // Taking the next argument moves i past it. It is taken whatever it looks like, so "--scene
    // --headless" asks for a scene named "--headless".
    auto need = [&](const char* what) {
      if (inlineValue) {
        value = *inlineValue;
        return true;
      }
      if (i + 1 >= args.size()) {
        error = opt + " needs " + what;
        return false;
      }
      value = args[++i];
      return true;
    };
    auto bad = [&](const char* what) {
      error = opt + " needs " + what + ", got \"" + value + "\"";
      return false;
    };

    if (opt == "--help" || opt == "-h") {
      if (!flag()) return false;
      o.help = true;
    } else if (opt == "--headless") {
      if (!flag()) return false;
      o.headless = true;
    } else if (opt == "--realtime") {
      if (!flag()) return false;
      o.realtime = true;
    } else if (opt == "--scene") {
      if (!need("a scene name")) return false;
      if (value.empty()) return bad("a scene name");
      o.scene = value;
    } else if (opt == "--data-dir" || opt == "--scenes-dir" || opt == "--prefabs-dir") {
      if (!need("a folder")) return false;
      if (value.empty()) return bad("a folder");
      (opt == "--data-dir" ? o.dataDir : opt == "--scenes-dir" ? o.scenesDir : o.prefabsDir) = value;
    } else if (opt == "--frame-time") {
      if (!need("a number of seconds")) return false;
      double s = 0;
      // Zero is refused along with negative steps, since time would then stand still.
      if (!ParseNumber(value, s) || s <= 0 || s > 1) return bad("a number of seconds above 0 and at most 1");
      o.frameTime = s;
    } else if (opt == "--frames") {
      if (!need("a number of frames")) return false;
      if (!ParseCount(value, o.frames)) return bad("a whole number of frames");
      sawFrames = true;
    } else if (opt == "--seconds") {
      if (!need("a number of seconds")) return false;
      if (!ParseNumber(value, o.seconds) || o.seconds < 0) return bad("a number of seconds");
      sawSeconds = true;
    } else if (opt == "--script" || opt == "--screenshot") {
      if (!need("a file")) return false;
      if (value.empty()) return bad("a file");
      (opt == "--script" ? o.script : o.screenshot) = value;
    } else if (opt == "--monkey") {
      if (!need("a seed")) return false;
      int seed = 0;
      // Seeds are whole numbers from 0 up, which leaves -1 free to mean no monkey.
      if (!ParseCount(value, seed)) return bad("a whole number");
      o.monkey = seed;
    } else if (opt == "--size") {
      if (!need("a size like 1280x720")) return false;
      // "1280x720" splits at index 4 into 1280 and 720. A second 'x' lands in the height and fails
      // there as a non-digit.
      auto x = value.find('x');
      int w = 0, h = 0;
      if (x == std::string::npos || !ParseCount(value.substr(0, x), w) || !ParseCount(value.substr(x + 1), h) ||
          w < 16 || h < 16 || w > 16384 || h > 16384)
        return bad("a size like 1280x720");
      o.width = w;
      o.height = h;
    } else if (opt == "--set") {
      if (!need("KEY=VALUE")) return false;
      // The first '=' ends the key, so the value may be empty or hold more of them.
      auto eq = value.find('=');
      if (eq == std::string::npos || eq == 0) return bad("KEY=VALUE");
      std::string key = value.substr(0, eq);
      auto dot = key.find('.');
      // Both sides of the first dot must have text: ".speed" and "Truck." are refused, while
      // "a.b.c" passes as "a" and "b.c".
      if (dot == std::string::npos || dot == 0 || dot + 1 == key.size())
        return bad("a key like Type.field or section.key");
      o.sets.emplace_back(key, value.substr(eq + 1));
    } else if (opt == "--log-level") {
      if (!need("a level")) return false;
      LogLevel level;
      if (!Log::ParseLevel(value, level)) return bad("debug, info, warning or error");
      o.logLevel = level;
    } else if (opt.rfind("-", 0) == 0) {
      error = "unknown option " + opt;
      return false;
    } else {
      error = "unexpected argument \"" + opt + "\"";
      return false;
    }
  }
  // Tested after the loop so that the order of the two options does not matter.
  if (sawFrames && sawSeconds) {
    error = "--frames and --seconds cannot be used together";
    return false;
  }
  return true;
}

// Expects keys that contain a dot, as ParseArgs ensures. A type name the registry does not know
// makes the pair a setting, not an error. On false, pairs sorted before the bad one stay in the
// outputs.
bool SplitSets(const AppOptions& options, EngineConfig& config,
               std::vector<std::pair<std::string, std::string>>& settings, std::string& error) {
  for (const auto& [key, value] : options.sets) {
    const auto dot = key.find('.');
    const std::string type = key.substr(0, dot), field = key.substr(dot + 1);
    if (const TypeInfo* t = TypeRegistry::Get().Find(type)) {
      if (!t->FindField(field)) {
        error = "--set " + key + ": " + type + " has no field " + field;
        return false;
      }
      // The override keeps the full key; the split parts serve just for the check.
      config.fieldOverrides.emplace_back(key, value);
    } else {
      settings.emplace_back(key, value);
    }
  }
  return true;
}

}  // namespace ty
