#pragma once
// The persistent key/value store of integers, kept as one JSON object in
// <data-dir>/prefs.json, e.g. {"level": 2, "world2": 1}.
//
// Every change rewrites the file through a temporary file, fsync and rename,
// so a crash at any moment leaves either the old or the new file; the file it
// replaces stays beside it as prefs.json.bak, the last good copy.
//
// A file that is not such an object is moved aside to prefs.json.corrupt-N
// (numbers only grow; the oldest copies past kCorruptCopies are dropped) and
// the store starts from prefs.json.bak when that reads, else empty. A file
// that cannot be opened or read (permissions, a folder) is left where it is:
// the store runs on defaults and never writes over it.
//
// A stored "level" below 1 (never written by the game, and it would leave
// no level open) reads as 1.
#include <sys/types.h>
#include <map>
#include <string>

namespace ty {

class PreferencesStore {
 public:
  // Loads <dir>/prefs.json. An empty dir keeps the values in memory only.
  static constexpr int kCorruptCopies = 3;

  explicit PreferencesStore(std::string dir);

  int GetInt(const std::string& key, int defaultValue = 0) const;
  void SetInt(const std::string& key, int value);
  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();
  // Writes the file now; false (and an error logged) when it could not be
  // written, or when the file is one this store could not read.
  bool Save();

  const std::string& dir() const { return dir_; }
  const std::string& path() const { return path_; }
  std::string backupPath() const { return path_ + ".bak"; }
  const std::map<std::string, int>& values() const { return values_; }
  // True while the file on disk is the one this store last read or wrote.
  bool MatchesFile() const;

 private:
  struct FileId {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    long long mtimeNs = 0;
    bool operator==(const FileId&) const = default;
  };
  static FileId Identify(const std::string& path);
  void Load();
  void LeaveUnread(const std::string& why);
  void MoveAside(const std::string& why);
  // Moves the live file to the next free corrupt-N name; that name, or empty.
  std::string KeepCorruptCopy();
  void BackUpLiveFile();

  std::string dir_, path_;
  std::map<std::string, int> values_;
  FileId seen_;
  bool unread_ = false;  // the file is there but could not be read: never written
};

// What game code calls: the store of the running engine's data dir, loaded on
// first use and read again when the file has changed under it (another
// engine, another process).
class Preferences {
 public:
  static int GetInt(const std::string& key, int defaultValue = 0);
  static void SetInt(const std::string& key, int value);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  static void Save();
  static PreferencesStore& Store();
};

}  // namespace ty
