/*
 * Decides when to ask for a rating, shows the dialog and remembers the answer in a JSON file in
 * the data dir. Nearly every operation starts with Touch, which loads the state, fills in a new
 * install or launch and saves if that changed anything. Callers then alter their fresh copy and
 * save it again, so the file, not memory, holds the truth. ShowIfDue opens the dialog when Due
 * agrees, its buttons call Answer, and Finish closes it and tells the caller. Rating goes on
 * through Device::OpenURL and thus the parental gate.
 */
#include "platform/services/RatingPrompt.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "platform/services/Device.h"
#include "platform/services/ServiceUI.h"

namespace ty {

TY_REGISTER(RatingPromptDialog) {
  t.Method("RateYes", &RatingPromptDialog::RateYes);
  t.Method("RateLater", &RatingPromptDialog::RateLater);
  t.Method("RateNo", &RatingPromptDialog::RateNo);
}

namespace {

constexpr int kSortingOrder = 20000;  // under the parental gate
// Seconds in a day, as a double so that settings may use fractions: 0.5 days is 43200 seconds.
constexpr double kDay = 24 * 60 * 60;

Ref<RatingPromptDialog> gDialog;
// The data dir whose launch this process has counted.
std::string gLaunchCountedFor;
// A separate flag, because the data dir is an empty string without an engine and could not tell
// "not counted" from "counted there".
bool gLaunchCounted = false;

json ToJson(const RatingPrompt::State& s) {
  json j = json::object();
  j["installTime"] = RatingPrompt::TimeText(s.installTime);
  j["launches"] = s.launches;
  j["events"] = s.events;
  j["answer"] = s.answer;
  // Zero stands for no reminder and is written as null, which FromJson turns back into zero.
  j["remindAfter"] = s.remindAfter ? json(RatingPrompt::TimeText(s.remindAfter)) : json(nullptr);
  return j;
}

// Takes a number as seconds since 1970, or any text ParseTime accepts, so the file can be edited
// by hand.
bool ReadTime(const json& j, std::time_t& out) {
  if (j.is_number()) {
    out = static_cast<std::time_t>(j.get<double>());
    return true;
  }
  return j.is_string() && RatingPrompt::ParseTime(j.get<std::string>(), out);
}

// installTime is required, the other fields may be missing. On failure why is set, but s may
// already be partly filled and must not be used.
bool FromJson(const json& j, RatingPrompt::State& s, std::string& why) {
  if (!j.is_object()) {
    why = "not a JSON object";
    return false;
  }
  if (!j.contains("installTime") || !ReadTime(j["installTime"], s.installTime)) {
    why = "no readable installTime";
    return false;
  }
  // A missing key passes and leaves the value as it was; a present one must be an integer, so 3.0
  // is refused.
  auto count = [&](const char* key, int& v) {
    if (!j.contains(key)) return true;
    if (!j[key].is_number_integer()) return false;
    v = j[key].get<int>();
    return true;
  };
  if (!count("launches", s.launches) || !count("events", s.events)) {
    why = "launches and events must be whole numbers";
    return false;
  }
  if (j.contains("answer") && j["answer"].is_string()) s.answer = j["answer"].get<std::string>();
  // "Later" is not an answer in this sense: it is kept as remindAfter, and answer stays empty.
  if (s.answer != "" && s.answer != "rate" && s.answer != "no") {
    why = "unknown answer \"" + s.answer + "\"";
    return false;
  }
  s.remindAfter = 0;
  if (j.contains("remindAfter") && !j["remindAfter"].is_null() &&
      !ReadTime(j["remindAfter"], s.remindAfter)) {
    why = "unreadable remindAfter";
    return false;
  }
  return true;
}

// False means there is no usable state, whether the file is missing or broken. A broken one is
// moved aside first, since the next Save would otherwise replace it.
bool Load(RatingPrompt::State& s) {
  const std::string path = RatingPrompt::StatePath();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream text;
  text << in.rdbuf();
  json j = json::parse(text.str(), nullptr, false);
  // The reason for a failed parse; FromJson overwrites it when the JSON is valid but its content
  // is not.
  std::string why = "not valid JSON";
  if (!j.is_discarded() && FromJson(j, s, why)) return true;
  std::error_code ec;
  std::filesystem::rename(path, path + ".corrupt", ec);
  Log::Error("rating state " + path + " is broken (" + why + "); starting afresh");
  // Drops whatever FromJson had filled in before it failed.
  s = {};
  return false;
}

// Writes a temporary file and renames it over the real one. The rename replaces the file in one
// step, so a run that stops midway leaves the old state in place.
void Save(const RatingPrompt::State& s) {
  const std::string path = RatingPrompt::StatePath();
  if (path.empty()) return;
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << ToJson(s).dump(2) << "\n";
    if (!out) {
      Log::Error("cannot write " + tmp);
      return;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) Log::Error("cannot write " + path + ": " + ec.message());
}

// Loads the state, starting the install clock and counting this launch when
// they are new; writes what changed.
RatingPrompt::State Touch() {
  RatingPrompt::State s;
  bool changed = false;
  if (!Load(s)) {
    s = {};
    s.installTime = RatingPrompt::Now();
    changed = true;
  }
  Engine* e = Engine::Current();
  const std::string dir = e ? e->dataDir() : std::string();
  // Counts once per process and data dir, however often Touch runs. Only the last dir is
  // remembered: going from A to B and back to A counts A twice.
  if (!gLaunchCounted || gLaunchCountedFor != dir) {
    gLaunchCounted = true;
    gLaunchCountedFor = dir;
    ++s.launches;
    changed = true;
  }
  // Skipped when nothing is new, so repeated checks only read the file.
  if (changed && e) Save(s);
  return s;
}

// The callback is moved out and gDialog cleared before closing, so onClosed runs last and already
// sees Showing() as false. The caller must not use d afterwards.
void Finish(RatingPromptDialog* d) {
  std::function<void()> onClosed = std::move(d->onClosed);
  d->onClosed = nullptr;
  gDialog.reset();
  ServiceUI::Close(d->gameObject());
  if (onClosed) onClosed();
}

void RemindLater() {
  RatingPrompt::State s = Touch();
  // With remindDays at 2 this is now plus 172800 seconds; the cast drops any fraction of a second.
  s.remindAfter = RatingPrompt::Now() +
                  static_cast<std::time_t>(RatingPrompt::CurrentRules().remindDays * kDay);
  Save(s);
}

void SetAnswer(const std::string& answer) {
  // Loads again rather than taking a state from the caller: the gate may have been open for a
  // while, and counts saved meanwhile must survive.
  RatingPrompt::State s = Touch();
  s.answer = answer;
  Save(s);
}

GameObject* BuildDialog() {
  using namespace ServiceUI;
  GameObject* root = MakeDialog("RatingPrompt", kSortingOrder);
  if (!root) return nullptr;
  root->AddComponent<RatingPromptDialog>();
  AddPicture(MakeRect(root, "RatingDim", Stretched()), "", Color{0.08f, 0.06f, 0.16f, 0.6f});
  GameObject* panel = MakeRect(root, "RatingPanel", Centered({0, 10}, {1150, 767}));
  AddPicture(panel, "menu/panel");
  GameObject* stars = MakeRect(panel, "RatingStars", Centered({0, 235}, {720, 140}));
  for (int i = 0; i < 5; ++i) {
    // The middle star is larger and 8 units higher; the five centres run from -270 to 270 in steps
    // of 135.
    const float size = i == 2 ? 135.f : 110.f;
    GameObject* star =
        MakeRect(stars, "Star" + std::to_string(i + 1),
                 Centered({static_cast<float>(i - 2) * 135.f, i == 2 ? 8.f : 0.f}, {size, size}));
    AddPicture(star, "menu/star")->raycastTarget = false;
    Pulse(star, 1.12f, 0.6f, 0.12f * static_cast<float>(i));
  }
  AddLabel(MakeRect(panel, "RatingTitle", Centered({0, 105}, {1000, 80})),
           "Do you enjoy Truckyard?", 56, true);
  AddLabel(MakeRect(panel, "RatingHint", Centered({0, 30}, {1000, 70})),
           "A rating helps us make more games for little ones.", 36);
  struct Choice {
    const char* name;
    const char* picture;
    const char* label;
    float x, size;
    RatingPrompt::Choice choice;
  };
  const Choice choices[] = {
      {"RateNo", "menu/no", "No, thanks", -340, 180, RatingPrompt::Choice::No},
      {"RateLater", "menu/back", "Later", 0, 180, RatingPrompt::Choice::Later},
      {"RateYes", "menu/rate", "Rate", 340, 220, RatingPrompt::Choice::Rate},
  };
  for (const Choice& c : choices) {
    GameObject* b = MakeRect(panel, c.name, Centered({c.x, -140}, {c.size, c.size}));
    // Copied by value, because the choices array is gone by the time a button is tapped.
    const RatingPrompt::Choice choice = c.choice;
    AddButton(b, c.picture, [choice] { RatingPrompt::Answer(choice); });
    AddLabel(MakeRect(panel, std::string(c.name) + "Label", Centered({c.x, -282}, {320, 60})),
             c.label, 36);
    if (choice == RatingPrompt::Choice::Rate) Pulse(b, 1.06f, 0.8f);
  }
  return root;
}

}  // namespace

std::string RatingPrompt::StatePath() {
  Engine* e = Engine::Current();
  return e ? e->dataDir() + "/rating.json" : std::string();
}

std::string RatingPrompt::TimeText(std::time_t t) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

// Accepts plain digits as seconds, a date alone as midnight UTC, or a full date and time with or
// without a closing Z. out is set only on success.
bool RatingPrompt::ParseTime(const std::string& text, std::time_t& out) {
  if (text.empty()) return false;
  if (std::all_of(text.begin(), text.end(), [](unsigned char ch) { return std::isdigit(ch); })) {
    out = static_cast<std::time_t>(std::stoll(text));
    return true;
  }
  std::tm tm{};
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  char tail = 0;
  const int n =
      std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail);
  // The length check turns away a date with something after it: "2024-05-01T" also reads three
  // numbers but has 11 characters.
  const bool dateOnly = n == 3 && text.size() == 10;
  // A seventh item is the character after the seconds. "Z" passes, while an offset such as
  // "+02:00" gives '+' and is refused.
  const bool full = n == 6 || (n == 7 && tail == 'Z' && text.back() == 'Z');
  if (!dateOnly && !full) return false;
  // 60 seconds allows for a leap second. The day is not matched to its month; timegm carries the
  // excess over, so 2023-02-30 becomes 2 March.
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) return false;
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  // timegm reads the fields as UTC, as TimeText writes them, so a saved time comes back the same
  // in any time zone.
  out = timegm(&tm);
  return true;
}

// The install time, the reminder and the due check all take their time from here, so setting
// rating.now moves them together.
std::time_t RatingPrompt::Now() {
  if (Engine* e = Engine::Current(); e && e->settings().Has("rating.now")) {
    const std::string text = e->settings().GetString("rating.now");
    std::time_t t = 0;
    if (ParseTime(text, t)) return t;
    Log::Error("rating.now: cannot read \"" + text + "\" as a date; using the clock");
  }
  return std::time(nullptr);
}

RatingPrompt::Rules RatingPrompt::CurrentRules() {
  Rules r;
  if (Engine* e = Engine::Current()) {
    const Settings& s = e->settings();
    // The rule's own default is passed as the fallback, so an unset setting leaves it unchanged.
    r.days = s.GetFloat("rating.days", r.days);
    r.launches = s.GetInt("rating.launches", r.launches);
    r.events = s.GetInt("rating.events", r.events);
    r.remindDays = s.GetFloat("rating.remindDays", r.remindDays);
  }
  return r;
}

// All conditions must hold, and each limit is inclusive: with days at 3, an install 259199 seconds
// old is not due and one 259200 seconds old is. Any stored answer ends the asking for good.
bool RatingPrompt::Due(const State& s, const Rules& r, std::time_t now) {
  if (!s.answer.empty()) return false;
  if (static_cast<double>(now - s.installTime) < r.days * kDay) return false;
  if (s.launches < r.launches || s.events < r.events) return false;
  return s.remindAfter == 0 || now >= s.remindAfter;
}

RatingPrompt::State RatingPrompt::Current() {
  return Touch();
}

// Asking can write the file, since Touch may record a new install or launch.
bool RatingPrompt::IsDue() {
  return Due(Touch(), CurrentRules(), Now());
}

void RatingPrompt::NoteLaunch() {
  Touch();
}

// Makes the next Touch count a launch again, as a new process would.
void RatingPrompt::ForgetLaunch() {
  gLaunchCounted = false;
  gLaunchCountedFor.clear();
}

void RatingPrompt::CountEvent() {
  State s = Touch();
  ++s.events;
  Save(s);
}

void RatingPrompt::CustomEvent() {
  // Counted before the check, so the event that reaches the limit can bring up the prompt itself.
  CountEvent();
  ShowIfDue();
}

bool RatingPrompt::Showing() {
  return gDialog.get() != nullptr;
}

// When this returns false, onClosed is dropped without being called, so the caller must carry on
// by itself.
bool RatingPrompt::ShowIfDue(std::function<void()> onClosed) {
  if (Showing() || !IsDue()) return false;
  GameObject* root = BuildDialog();
  if (!root) return false;
  auto* d = root->GetComponent<RatingPromptDialog>();
  d->onClosed = std::move(onClosed);
  gDialog = Ref<RatingPromptDialog>(d);
  ServiceUI::Open(root);
  Log::Info("Rating prompt shown");
  return true;
}

void RatingPrompt::Answer(Choice choice) {
  RatingPromptDialog* d = gDialog.get();
  // Without an open prompt there is nothing to answer, so a second tap after closing changes
  // nothing.
  if (!d) return;
  switch (choice) {
    case Choice::Rate: {
      Log::Info("Rating prompt: rate");
      // Closed before the gate opens, so onClosed runs while the outcome is still unknown.
      Finish(d);
      // Only a link that was handed over counts as rated; if the gate is closed, the prompt comes
      // back after the reminder time.
      Device::OpenURL("market://details?id=" + Device::StoreIdentifier(), [](bool opened) {
        if (opened)
          SetAnswer("rate");
        else
          RemindLater();
      });
      // Finish has already run for d, so the shared call at the end must not be reached.
      return;
    }
    case Choice::Later:
      Log::Info("Rating prompt: later");
      // Saved before Finish, so onClosed already finds the reminder in the state.
      RemindLater();
      break;
    case Choice::No:
      Log::Info("Rating prompt: no");
      SetAnswer("no");
      break;
  }
  Finish(d);
}

}  // namespace ty
