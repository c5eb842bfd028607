#pragma once
// The device's persistent key-value store (player preferences, settings, small save data).
//
// Every key loaded at open lives in memory; reads never touch the disk. Writes go to memory at once
// and are written to the file together, in one transaction, by the next CommitFrame, so a crash at
// any moment leaves the file as it was at the end of some frame.
//
// Not thread-safe: the runtime owns one store and uses it from the main thread.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace eng {

class KeyValueStore {
 public:
  using Reporter = std::function<void(const std::string&)>;  // error/warning lines go here (the runtime's log)

  // Shared: other connections may read the file (and write it between frames) while it is open.
  // Exclusive: the file is locked from opening to closing, so no other connection can open it; a
  // frame's commit then costs no file locking.
  enum class Sharing { Shared, Exclusive };

  // Opens or creates the store file at `path` (parent folders created). A file that exists but cannot be
  // read as a store (corrupt, not a database, a different layout) is reported through `report` and renamed
  // aside to "<path>.unreadable-<N>" (never deleted or overwritten), then a fresh store is created at `path`.
  // Returns nullptr only when no store can be created at all (e.g. folder not writable, file in use by
  // another process, I/O error), with `*error` set; the file is then left as it was.
  static std::unique_ptr<KeyValueStore> Open(const std::string& path, Reporter report, std::string* error = nullptr,
                                             Sharing sharing = Sharing::Shared);
  // Same behaviour without a file; never returns nullptr. Path() is empty.
  static std::unique_ptr<KeyValueStore> OpenInMemory(Reporter report = {});

  ~KeyValueStore();  // commits pending writes
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  // A key holding another type (or no value) gives the default.
  int GetInt(const std::string& key, int defaultValue = 0) const;
  float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
  std::string GetString(const std::string& key, const std::string& defaultValue = "") const;

  // Setting a key replaces its value and its type.
  void SetInt(const std::string& key, int value);
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, const std::string& value);

  // Records the game cannot afford to misread (the save text, gold) carry a CRC-32 of their key and
  // value, checked on every read: SQLite checks the structure of its pages, not the bytes of a value,
  // so a flipped byte inside a record would otherwise read back as a different value. Stored as text
  // "<8 hex digits>:<value>".
  void SetCheckedString(const std::string& key, const std::string& value);
  void SetCheckedInt(const std::string& key, int value);
  // The value; nothing when the key is absent or its record fails the check. A failing record is
  // reported, moved to "<key>.damaged-<N>" (kept for a look, never read as a value) and its key
  // cleared, so the caller starts from its default instead of a wrong value.
  std::optional<std::string> GetCheckedString(const std::string& key);
  std::optional<int> GetCheckedInt(const std::string& key);

  // What a key holds, for readers that take over records written before they were checked.
  enum class Kind { None, Int, Float, Text };
  Kind KindOf(const std::string& key) const;
  // The value of a checked record; a text record without the check's shape (written before the
  // key was checked) is given as it stands.
  std::optional<std::string> GetCheckedOrOlderString(const std::string& key);

  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();

  // Writes made since the last commit are committed together, in one transaction. A commit that fails
  // is reported and its changes stay pending for the next call.
  void CommitFrame();  // the runtime calls this at the end of every frame
  // A key the game rewrites every frame (a running timer). A frame whose only changes are to such
  // keys is committed with the next frame that changes any other key, or as the kRunningFrames-th
  // such frame in a row, whichever comes first; Save() and closing commit at once. The file still
  // holds the state at the end of some frame: a process killed meanwhile loses at most that many
  // frames of running values, and never a change to any other key.
  static constexpr int kRunningFrames = 15;
  void MarkRunning(const std::string& key);
  // The game's explicit save: CommitFrame, and also waits until the file is on the disk (survives power loss).
  void Save();

  // Changed keys not yet committed (a pending DeleteAll counts as one).
  size_t PendingWrites() const;
  size_t KeyCount() const;
  const std::string& Path() const;

 private:
  struct Impl;
  explicit KeyValueStore(std::unique_ptr<Impl> impl);
  // Moves a record that failed its check out of the way and says so.
  void SetRecordAside(const std::string& key);
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
