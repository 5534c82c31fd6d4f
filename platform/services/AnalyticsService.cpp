/*
 * Turns each event call into one JSON object and appends it as a line to the running engine's log.
 * The senders fill the object's fields, progression events through a shared helper, and hand it to
 * Append, which checks for an engine and the setting, adds the time and writes. The log is opened
 * and closed for each event, so no state but the session flag and the set of reported paths lives
 * between calls. ReadLog goes the other way and parses the lines back.
 */
#include "platform/services/AnalyticsService.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <set>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace ty {

namespace {

using Line = nlohmann::ordered_json;

bool gInitialized = false;

std::string NowText() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t secs = system_clock::to_time_t(now);
  // The remainder keeps only the part below a second: 1700000000123 ms leaves 123, printed as
  // ".123".
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[96];
  // tm_year counts from 1900 and tm_mon from 0, hence the two corrections.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
  return buf;
}

void Append(Line line) {
  Engine* e = Engine::Current();
  if (!e) {
    Log::Error("analytics: no engine is running; event dropped: " + line.dump());
    return;
  }
  if (!e->settings().GetBool("analytics.enabled", true)) return;
  // Added last on purpose: ordered_json keeps insertion order, so the time ends the line as in the
  // shapes the header shows.
  line["time"] = NowText();
  // Texts from the game may hold anything; a bad byte must not lose the event.
  const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  const std::string path = AnalyticsService::LogPath();
  // Append mode creates a missing file and never cuts an existing one, so earlier sessions stay.
  std::FILE* f = std::fopen(path.c_str(), "ab");
  bool ok =
      f && std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fputc('\n', f) != EOF;
  // fclose flushes what is still buffered, so a full disk may show up only here; its result counts
  // as part of the write.
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) {
    // One complaint per file is enough; the game carries on without analytics.
    static std::set<std::string> reported;
    // insert().second is true only the first time a path is added, which is what limits the
    // complaints.
    if (reported.insert(path).second) Log::Error("analytics: cannot write " + path);
  }
}

void SendProgression(ProgressionStatus status, std::vector<std::string> names, int score) {
  Line line;
  line["kind"] = "progression";
  line["status"] = AnalyticsService::StatusName(status);
  line["names"] = std::move(names);
  line["score"] = score;
  Append(std::move(line));
}

}  // namespace

void AnalyticsService::Initialize() {
  if (!gInitialized) Log::Debug("analytics: session started");
  gInitialized = true;
}

bool AnalyticsService::IsInitialized() {
  return gInitialized;
}

const char* AnalyticsService::StatusName(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start:
      return "start";
    case ProgressionStatus::Complete:
      return "complete";
    case ProgressionStatus::Fail:
      return "fail";
  }
  // Reached only by a value outside the enum; the caller still gets a usable string.
  return "start";
}

void AnalyticsService::Progression(ProgressionStatus status, const std::string& name, int score) {
  SendProgression(status, {name}, score);
}

void AnalyticsService::Progression(ProgressionStatus status, const std::string& name,
                                   const std::string& name2, int score) {
  SendProgression(status, {name, name2}, score);
}

void AnalyticsService::Design(const std::string& id) {
  Line line;
  line["kind"] = "design";
  line["id"] = id;
  Append(std::move(line));
}

void AnalyticsService::Ad(const std::string& action, const std::string& type,
                          const std::string& network, const std::string& placement) {
  Line line;
  line["kind"] = "ad";
  line["action"] = action;
  line["type"] = type;
  line["network"] = network;
  line["placement"] = placement;
  Append(std::move(line));
}

void AnalyticsService::EndSession() {
  Line line;
  line["kind"] = "session_end";
  Append(std::move(line));
  gInitialized = false;
}

std::string AnalyticsService::LogPath() {
  Engine* e = Engine::Current();
  return e ? e->dataDir() + "/analytics.jsonl" : std::string();
}

std::vector<nlohmann::json> AnalyticsService::ReadLog(const std::string& kind) {
  std::vector<nlohmann::json> out;
  // Without an engine the path is empty, the open fails and the loop never runs, so the result is
  // an empty list.
  std::ifstream in(LogPath());
  std::string text;
  while (std::getline(in, text)) {
    // With exceptions off, a line that does not parse comes back as a discarded value, so one
    // cut-off line costs only itself.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) continue;
    if (!kind.empty() && j.value("kind", "") != kind) continue;
    out.push_back(std::move(j));
  }
  return out;
}

}  // namespace ty
