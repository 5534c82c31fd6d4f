#include "platform/Preferences.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace ty {

namespace {

constexpr const char* kFileName = "prefs.json";

std::string Errno() {
  return std::strerror(errno);
}

bool WriteAll(std::FILE* f, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), f) == text.size();
}

// Parses the file's text; false with a reason when it is not an object of
// integers.
bool Parse(const std::string& text, std::map<std::string, int>& out, std::string& why) {
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    why = "not valid JSON";
    return false;
  }
  if (!j.is_object()) {
    why = "not a JSON object";
    return false;
  }
  std::map<std::string, int> values;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const auto& v = it.value();
    bool fits = false;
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
  seen_ = Identify(path_);
  if (!seen_.exists) return;
  std::string text;
  int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    MoveAside("cannot be opened (" + Errno() + ")");
    return;
  }
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      std::string err = Errno();
      ::close(fd);
      MoveAside("cannot be read (" + err + ")");
      return;
    }
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  std::string why;
  if (!Parse(text, values_, why)) MoveAside("is " + why);
}

void PreferencesStore::MoveAside(const std::string& why) {
  values_.clear();
  const std::string aside = path_ + ".corrupt";
  std::error_code ec;
  std::filesystem::remove_all(aside, ec);
  if (std::rename(path_.c_str(), aside.c_str()) != 0) {
    Log::Error("preferences " + path_ + " " + why + " and cannot be moved aside (" + Errno() +
               "); starting empty");
  } else {
    Log::Error("preferences " + path_ + " " + why + "; moved to " + aside + ", starting empty");
  }
  seen_ = Identify(path_);
}

int PreferencesStore::GetInt(const std::string& key, int defaultValue) const {
  auto it = values_.find(key);
  return it == values_.end() ? defaultValue : it->second;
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

bool PreferencesStore::Save() {
  if (path_.empty()) return true;
  nlohmann::json j = nlohmann::json::object();
  for (auto& [k, v] : values_) j[k] = v;
  const std::string text = j.dump() + "\n";
  // The new content goes to a temporary file that is made durable before it
  // replaces the old one; the folder is synced so that the rename itself lasts.
  const std::string tmp = path_ + ".tmp";
  auto fail = [&](const std::string& what, int err) {
    Log::Error("cannot write preferences " + path_ + ": " + what + ": " + std::strerror(err));
    ::unlink(tmp.c_str());
    return false;
  };
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return fail("open " + tmp, errno);
  bool ok = WriteAll(f, text) && std::fflush(f) == 0 && ::fsync(::fileno(f)) == 0;
  int err = errno;
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) return fail("write " + tmp, err);
  if (std::rename(tmp.c_str(), path_.c_str()) != 0) return fail("rename " + tmp, errno);
  int dirFd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  seen_ = Identify(path_);
  return true;
}

// ---- Facade -----------------------------------------------------------------------

PreferencesStore& Preferences::Store() {
  static std::unique_ptr<PreferencesStore> store;
  Engine* e = Engine::Current();
  std::string dir = e ? e->dataDir() : std::string();
  if (!e && !store) Log::Error("preferences used with no engine running; they will not be kept");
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
