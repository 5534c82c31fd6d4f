/*
 * Keeps named integers in memory and mirrors them to a JSON file in the data folder. Loading
 * either fills the map, leaves an unreadable file alone and blocks saving, or moves a malformed
 * file aside and tries the backup. Each change through SetInt, DeleteAll or a successful DeleteKey
 * rewrites the whole file through a temporary one. The identity in seen_ ties the map to the file:
 * the Preferences facade compares it on every call and builds a new store when the file or folder
 * has changed.
 */
#include "platform/Preferences.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace ty {

namespace {

constexpr const char* kFileName = "prefs.json";

// Call this right after the failing call, before another one can change errno.
std::string Errno() {
  return std::strerror(errno);
}

// Stored values the game never writes, read as the least it does.
struct Floor {
  const char* key;
  int least;
};
constexpr Floor kFloors[] = {{"level", 1}};

// The whole file; false with a reason when it cannot be opened or read.
bool ReadText(const std::string& path, std::string& text, std::string& why) {
  text.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    why = "cannot be opened (" + Errno() + ")";
    return false;
  }
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    // A signal interrupted the read before any data came; it is simply tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // The reason is built before close, which could overwrite errno.
      why = "cannot be read (" + Errno() + ")";
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

bool WriteAll(std::FILE* f, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), f) == text.size();
}

// Parses the file's text; false with a reason when it is not an object of
// integers.
bool Parse(const std::string& text, std::map<std::string, int>& out, std::string& why) {
  // The last argument turns exceptions off, so bad text comes back as a discarded value.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    why = "not valid JSON";
    return false;
  }
  if (!j.is_object()) {
    why = "not a JSON object";
    return false;
  }
  // Values gather here first, so a failure halfway leaves out untouched.
  std::map<std::string, int> values;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const auto& v = it.value();
    bool fits = false;
    // The library also counts unsigned numbers as integers, so they get their own branch and are
    // compared as unsigned. 3000000000 exceeds 2147483647 and 1.5 is no integer; either one
    // rejects the whole file.
    if (v.is_number_integer() && !v.is_number_unsigned()) {
      auto n = v.get<int64_t>();
      fits = n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max();
    } else if (v.is_number_unsigned()) {
      fits = v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max());
    }
    if (!fits) {
      why = "value of \"" + it.key() + "\" is not an integer: " + v.dump();
      return false;
    }
    values[it.key()] = v.get<int>();
  }
  out = std::move(values);
  return true;
}

}  // namespace

PreferencesStore::PreferencesStore(std::string dir) : dir_(std::move(dir)) {
  // An empty folder leaves path_ empty: the store then lives in memory only, and Save reports
  // success without writing.
  if (!dir_.empty()) path_ = dir_ + "/" + kFileName;
  Load();
}

PreferencesStore::FileId PreferencesStore::Identify(const std::string& path) {
  FileId id;
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return id;
  id.exists = true;
  id.dev = st.st_dev;
  id.ino = st.st_ino;
  id.size = st.st_size;
  id.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return id;
}

bool PreferencesStore::MatchesFile() const {
  return path_.empty() || Identify(path_) == seen_;
}

void PreferencesStore::Load() {
  values_.clear();
  unread_ = false;
  // Taken before reading, so that a file replaced during the read no longer matches and is loaded
  // again by the facade.
  seen_ = Identify(path_);
  if (!seen_.exists) return;
  std::string text, err;
  if (!ReadText(path_, text, err)) {
    LeaveUnread(err);
    return;
  }
  std::string why;
  if (!Parse(text, values_, why)) MoveAside("is " + why);
}

void PreferencesStore::LeaveUnread(const std::string& why) {
  values_.clear();
  // Makes Save refuse, so the defaults never overwrite a file whose content could not be read.
  unread_ = true;
  Log::Error("preferences " + path_ + " " + why +
             "; left as it is, running on defaults without saving");
}

std::string PreferencesStore::KeepCorruptCopy() {
  namespace fs = std::filesystem;
  const std::string stem = fs::path(path_).filename().string() + ".corrupt-";
  std::vector<long> numbers;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir_, ec)) {
    const std::string n = entry.path().filename().string();
    if (n.compare(0, stem.size(), stem) != 0) continue;
    const std::string digits = n.substr(stem.size());
    // Nine digits at most keep the number within the range of long, so std::stol cannot throw.
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
      continue;
    numbers.push_back(std::stol(digits));
  }
  std::sort(numbers.begin(), numbers.end());
  // One above the highest number, not the first gap: with copies 3 and 7 the next is 8. The order
  // is numeric, so 10 counts as newer than 9.
  const long next = numbers.empty() ? 1 : numbers.back() + 1;
  const std::string aside = path_ + ".corrupt-" + std::to_string(next);
  if (std::rename(path_.c_str(), aside.c_str()) != 0) return "";
  // The new copy and the newest others stay; older ones go.
  const size_t keepOld = kCorruptCopies > 0 ? static_cast<size_t>(kCorruptCopies - 1) : 0;
  // Runs from the oldest up. If keepOld were 2 and the numbers 3, 5 and 7, only 3 would go (0 + 2
  // < 3, but 1 + 2 is not).
  for (size_t i = 0; i + keepOld < numbers.size(); ++i)
    fs::remove_all(path_ + ".corrupt-" + std::to_string(numbers[i]), ec);
  return aside;
}

void PreferencesStore::MoveAside(const std::string& why) {
  values_.clear();
  const std::string aside = KeepCorruptCopy();
  std::string line = "preferences " + path_ + " " + why;
  line += aside.empty() ? " and cannot be moved aside (" + Errno() + ")" : "; moved to " + aside;
  std::string text, err, backWhy;
  if (ReadText(backupPath(), text, err) && Parse(text, values_, backWhy)) {
    line += ", going on from the last good copy " + backupPath();
  } else {
    values_.clear();
    line += ", starting empty";
  }
  Log::Error(line);
  // Records the state after the move, so that the facade keeps this store, and the values taken
  // from the backup, instead of loading again on the next call.
  seen_ = Identify(path_);
}

int PreferencesStore::GetInt(const std::string& key, int defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  // The floor applies to reading only: a stored level of 0 reads as 1 but stays 0 in the map. A
  // missing key has already returned the caller's default, which is not raised.
  for (const Floor& f : kFloors)
    if (key == f.key && it->second < f.least) return f.least;
  return it->second;
}

bool PreferencesStore::HasKey(const std::string& key) const {
  return values_.count(key) != 0;
}

void PreferencesStore::SetInt(const std::string& key, int value) {
  values_[key] = value;
  Save();
}

void PreferencesStore::DeleteKey(const std::string& key) {
  if (values_.erase(key)) Save();
}

void PreferencesStore::DeleteAll() {
  values_.clear();
  Save();
}

void PreferencesStore::BackUpLiveFile() {
  // Only a file this store read or wrote is known good. A hard link costs no
  // copy; it replaces the old backup in one rename.
  if (!seen_.exists || !(Identify(path_) == seen_)) return;
  const std::string bak = backupPath(), link = bak + ".tmp";
  ::unlink(link.c_str());
  // The link keeps the old content because Save replaces path_ by a rename and never writes into
  // the existing file. Any leftover link was removed above, since link fails on an existing name.
  if (::link(path_.c_str(), link.c_str()) != 0) return;
  if (std::rename(link.c_str(), bak.c_str()) != 0) ::unlink(link.c_str());
}

bool PreferencesStore::Save() {
  if (path_.empty()) return true;
  if (unread_) return false;  // logged when it was found
  nlohmann::json j = nlohmann::json::object();
  for (auto& [k, v] : values_) j[k] = v;
  const std::string text = j.dump() + "\n";
  // The new content goes to a temporary file that is made durable before it
  // replaces the old one; the folder is synced so that the rename itself lasts.
  const std::string tmp = path_ + ".tmp";
  // The error number is passed in as a value because logging and unlink may change errno.
  auto fail = [&](const std::string& what, int err) {
    Log::Error("cannot write preferences " + path_ + ": " + what + ": " + std::strerror(err));
    ::unlink(tmp.c_str());
    return false;
  };
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return fail("open " + tmp, errno);
  // Each step runs only if the one before succeeded: fflush empties the stdio buffer into the
  // kernel, and only then can fsync bring all of it to disk.
  bool ok = WriteAll(f, text) && std::fflush(f) == 0 && ::fsync(::fileno(f)) == 0;
  int err = errno;
  // An error on closing counts only if nothing failed earlier, so the first cause is the one
  // logged.
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) return fail("write " + tmp, err);
  // Must come before the rename, while path_ still names the previous content.
  BackUpLiveFile();
  if (std::rename(tmp.c_str(), path_.c_str()) != 0) return fail("rename " + tmp, errno);
  int dirFd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  // Without this the facade would take the store's own write for a foreign change and load the
  // file again.
  seen_ = Identify(path_);
  return true;
}

// ---- Facade -----------------------------------------------------------------------

PreferencesStore& Preferences::Store() {
  static std::unique_ptr<PreferencesStore> store;
  Engine* e = Engine::Current();
  std::string dir = e ? e->dataDir() : std::string();
  if (!e && !store) Log::Error("preferences used with no engine running; they will not be kept");
  // A rebuilt store replaces the old one, so a reference from an earlier call must not be kept.
  // With no engine the folder is empty and the values stay in memory.
  if (!store || store->dir() != dir || !store->MatchesFile())
    store = std::make_unique<PreferencesStore>(dir);
  return *store;
}

int Preferences::GetInt(const std::string& key, int defaultValue) {
  return Store().GetInt(key, defaultValue);
}
void Preferences::SetInt(const std::string& key, int value) {
  Store().SetInt(key, value);
}
bool Preferences::HasKey(const std::string& key) {
  return Store().HasKey(key);
}
void Preferences::DeleteKey(const std::string& key) {
  Store().DeleteKey(key);
}
void Preferences::DeleteAll() {
  Store().DeleteAll();
}
void Preferences::Save() {
  Store().Save();
}

}  // namespace ty
