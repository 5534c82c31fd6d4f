#pragma once
#include <string>
#include <string_view>

namespace ty {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

// Lines go to stderr as "[level] text" and, once a data dir is known, to
// <data-dir>/truckyard.log. Lines below the set level are dropped.
namespace Log {
void SetLevel(LogLevel level);
LogLevel GetLevel();
bool ParseLevel(std::string_view text, LogLevel& out);
// Opens (appending) the log file; an empty path closes it.
void SetFile(const std::string& path);
void Write(LogLevel level, std::string_view text);
// Whether a line of this level would be written: lets callers skip making it.
inline bool Enabled(LogLevel level) { return level >= GetLevel(); }
inline void Debug(std::string_view t) { Write(LogLevel::Debug, t); }
inline void Info(std::string_view t) { Write(LogLevel::Info, t); }
inline void Warning(std::string_view t) { Write(LogLevel::Warning, t); }
inline void Error(std::string_view t) { Write(LogLevel::Error, t); }
// Tests can watch what is logged; the sink sees every line that passes the level.
using Sink = void (*)(LogLevel, std::string_view, void* user);
void SetSink(Sink sink, void* user);
}  // namespace Log

}  // namespace ty
