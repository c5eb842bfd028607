#include "engine/store/KeyValueStore.h"

#include <sqlite3.h>


#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <string_view>
#include <utility>
#include <variant>

namespace eng {

namespace {

namespace fs = std::filesystem;

// Marks the file as ours, so a database some other program left at the path is never mistaken for a store.
constexpr int kApplicationId = 0x564B5354;  // "VKST"
constexpr int kLayoutVersion = 1;
// Compared verbatim with what the file holds: any other layout is not ours to write into.
// Keys and text are BLOBs so arbitrary bytes round-trip untouched; `value` has no declared type, so SQLite
// keeps each value's storage class as written.
constexpr const char* kCreateTable =
    "CREATE TABLE kv(key BLOB NOT NULL PRIMARY KEY, type INTEGER NOT NULL, value)";

// A frame must not stall on a lock: fail fast, the changes stay pending. Opening, Save and closing may wait.
constexpr int kFrameBusyMs = 5;
constexpr int kPatientBusyMs = 1000;
// A preferences store, not a blob store; an entry this big would also never fit a SQLite row.
constexpr size_t kMaxEntryBytes = size_t{16} << 20;
// Above the log's size between two automatic checkpoints (1000 pages): the log file keeps its pages, so
// each frame overwrites them instead of growing the file again after every checkpoint.
constexpr const char* kJournalSizeLimit = "PRAGMA journal_size_limit = 8388608";

enum Kind : int { kInt = 0, kFloat = 1, kString = 2 };  // stored in `type`; also the variant index
using Value = std::variant<int, float, std::string>;

bool SameValue(const Value& a, const Value& b) {
  if (a.index() != b.index()) return false;
  if (a.index() == kFloat) {
    // Bitwise, so NaN equals itself and -0 differs from +0: what would be written is what matters.
    float fa = std::get<float>(a), fb = std::get<float>(b);
    return std::memcmp(&fa, &fb, sizeof fa) == 0;
  }
  return a == b;
}

bool MeansUnreadable(int rc) {
  switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
      return true;
    default:
      return false;
  }
}

class Stmt {
 public:
  Stmt() = default;
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  ~Stmt() { sqlite3_finalize(stmt_); }

  int Prepare(sqlite3* db, const char* sql) {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
  }
  void Finalize() {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
  }
  sqlite3_stmt* get() const { return stmt_; }
  // Runs a statement that returns no rows and leaves it ready for the next use.
  int Run() {
    int rc = sqlite3_step(stmt_);
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    return rc == SQLITE_DONE || rc == SQLITE_ROW ? SQLITE_OK : rc;
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

int QueryInt(sqlite3* db, const char* sql, int64_t* out) {
  Stmt s;
  int rc = s.Prepare(db, sql);
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_step(s.get());
  if (rc == SQLITE_ROW) {
    *out = sqlite3_column_int64(s.get(), 0);
    return SQLITE_OK;
  }
  return rc == SQLITE_DONE ? SQLITE_EMPTY : rc;
}

int QueryText(sqlite3* db, const char* sql, std::string* out) {
  Stmt s;
  int rc = s.Prepare(db, sql);
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_step(s.get());
  if (rc == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(s.get(), 0);
    *out = text ? reinterpret_cast<const char*>(text) : "";
    return SQLITE_OK;
  }
  return rc == SQLITE_DONE ? SQLITE_EMPTY : rc;
}

std::string Bytes(sqlite3_stmt* s, int column) {
  const void* data = sqlite3_column_blob(s, column);
  int size = sqlite3_column_bytes(s, column);
  return data && size > 0 ? std::string(static_cast<const char*>(data), static_cast<size_t>(size)) : std::string();
}

// The side files SQLite keeps next to a database; they belong to it and move with it.
constexpr const char* kSideSuffixes[] = {"-wal", "-journal", "-shm"};

bool AnyExists(const std::string& base) {
  std::error_code ec;
  if (fs::exists(base, ec) || ec) return true;
  for (const char* suffix : kSideSuffixes) {
    if (fs::exists(base + suffix, ec) || ec) return true;
  }
  return false;
}

// True for an empty file (a store killed while being created) or one that starts with SQLite's header.
bool HasDatabaseHeader(const std::string& path) {
  static constexpr char kHeader[] = "SQLite format 3";  // 16 bytes with the terminating zero
  std::ifstream in(path, std::ios::binary);
  if (!in) return true;  // let the open report why it cannot read the file
  char head[sizeof(kHeader)] = {};
  in.read(head, sizeof(head));
  if (in.gcount() == 0) return true;
  return in.gcount() == static_cast<std::streamsize>(sizeof(head)) && std::memcmp(head, kHeader, sizeof(head)) == 0;
}

// Renames the file (and its side files) to the first free "<path>.unreadable-<N>".
bool SetAside(const std::string& path, std::string* newPath, std::string* error) {
  std::string target;
  for (int n = 1; n <= 100000; ++n) {
    std::string candidate = path + ".unreadable-" + std::to_string(n);
    if (!AnyExists(candidate)) {
      target = candidate;
      break;
    }
  }
  if (target.empty()) {
    *error = "no free name to keep the unreadable store " + path + " aside";
    return false;
  }
  std::error_code ec;
  fs::rename(path, target, ec);
  if (ec) {
    *error = "cannot rename the unreadable store " + path + " aside: " + ec.message();
    return false;
  }
  // A leftover journal or WAL would be replayed into the fresh store, so it has to go with the file.
  for (const char* suffix : kSideSuffixes) {
    std::string side = path + suffix;
    if (!fs::exists(side, ec)) continue;
    fs::rename(side, target + suffix, ec);
    if (ec) {
      *error = "cannot move " + side + " aside: " + ec.message();
      return false;
    }
  }
  *newPath = target;
  return true;
}

}  // namespace

struct KeyValueStore::Impl {
  enum class Outcome { kOk, kUnreadable, kFailed };

  std::string path;
  Reporter report;
  sqlite3* db = nullptr;
  bool wal = false;
  Sharing sharing = Sharing::Shared;

  std::unordered_map<std::string, Value> values;
  std::unordered_set<std::string> dirty;  // keys whose value in `values` (or absence) is not in the file yet
  bool clearAll = false;                  // DeleteAll since the last commit
  // Rows in the file that could not be read; kept untouched unless the game writes or deletes the key.
  std::unordered_set<std::string> unreadableRows;

  bool unsynced = false;  // committed frames the disk may not have yet (WAL with synchronous=NORMAL)
  std::unordered_set<std::string> running;  // MarkRunning
  int heldFrames = 0;                       // frames of running values alone held back in a row
  int failedCommits = 0;  // in a row
  int framesToSkip = 0;   // back-off after failures, so a broken disk does not cost every frame
  std::string lastFailure;

  Stmt begin, commit, rollback, upsert, erase, eraseAll, syncFull, syncNormal;

  ~Impl() { Close(); }

  void Report(const std::string& line) const {
    if (report) report(line);
  }

  std::string Error(int rc) const { return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc); }

  void Close() {
    for (Stmt* s : {&begin, &commit, &rollback, &upsert, &erase, &eraseAll, &syncFull, &syncNormal}) s->Finalize();
    if (db) sqlite3_close_v2(db);
    db = nullptr;
  }

  Outcome Fail(Outcome outcome, std::string* reason, const std::string& why) {
    *reason = why;
    // Nothing may touch a file that is being set aside, not even the checkpoint on close.
    if (db) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    Close();
    values.clear();
    unreadableRows.clear();
    return outcome;
  }

  Outcome FailSql(int rc, std::string* reason, const std::string& doing) {
    return Fail(MeansUnreadable(rc) ? Outcome::kUnreadable : Outcome::kFailed, reason, doing + ": " + Error(rc));
  }

  // Opens `file` (":memory:" for none), checks it is a store of ours and loads every key.
  Outcome OpenDatabase(const std::string& file, bool fileExisted, std::string* reason) {
    // SQLite takes a file shorter than its header for a new, empty database and would write over it.
    if (fileExisted && !HasDatabaseHeader(file)) {
      return Fail(Outcome::kUnreadable, reason, "the file is not a database");
    }
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
      // An existing file SQLite cannot open at all (no permission) is as unreadable as a corrupt one.
      bool unreadable = fileExisted && (rc & 0xff) == SQLITE_CANTOPEN;
      return Fail(unreadable ? Outcome::kUnreadable : Outcome::kFailed, reason, "cannot open " + file + ": " + Error(rc));
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kPatientBusyMs);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);  // until the file is known to be ours
    // Before the first read, so the log's index lives in this process's memory rather than in a shared
    // file: a frame's commit then takes no file locks at all.
    if (sharing == Sharing::Exclusive && file != ":memory:") {
      if ((rc = sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr)) != SQLITE_OK) {
        return FailSql(rc, reason, "locking the file");
      }
    }
    if (sqlite3_db_readonly(db, "main") == 1) {
      return Fail(fileExisted ? Outcome::kUnreadable : Outcome::kFailed, reason, "the file is read-only");
    }

    // Everything up to the load only reads, so a file found not to be ours leaves with its bytes intact.
    int64_t appId = 0, layout = 0, objects = 0;
    if ((rc = QueryInt(db, "PRAGMA application_id", &appId)) != SQLITE_OK) return FailSql(rc, reason, "reading the header");
    if ((rc = QueryInt(db, "PRAGMA user_version", &layout)) != SQLITE_OK) return FailSql(rc, reason, "reading the header");
    if ((rc = QueryInt(db, "SELECT count(*) FROM sqlite_schema", &objects)) != SQLITE_OK) {
      return FailSql(rc, reason, "reading the layout");
    }
    bool fresh = appId == 0 && layout == 0 && objects == 0;
    if (!fresh) {
      if (appId != kApplicationId) return Fail(Outcome::kUnreadable, reason, "it is a database of some other program");
      if (layout != kLayoutVersion) {
        return Fail(Outcome::kUnreadable, reason,
                    "it has layout " + std::to_string(layout) + ", this build reads " + std::to_string(kLayoutVersion));
      }
      std::string tableSql;
      rc = QueryText(db, "SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = 'kv'", &tableSql);
      if (rc != SQLITE_OK && rc != SQLITE_EMPTY) return FailSql(rc, reason, "reading the layout");
      // The table and its key index, nothing else (no triggers or views that our writes would set off).
      if (rc == SQLITE_EMPTY || tableSql != kCreateTable || objects != 2) {
        return Fail(Outcome::kUnreadable, reason, "its tables are not those of a store");
      }
      std::string check;
      rc = QueryText(db, "PRAGMA quick_check(1)", &check);
      if (rc != SQLITE_OK) return FailSql(rc, reason, "checking the file");
      if (check != "ok") return Fail(Outcome::kUnreadable, reason, "it is damaged (" + check + ")");
      if ((rc = LoadRows()) != SQLITE_OK) return FailSql(rc, reason, "reading the values");
    }

    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    // WAL with synchronous=NORMAL: a killed process loses nothing it committed and the file is always some
    // frame's end; a power cut may lose the last frames, which Save() covers. Rollback journal where the
    // file system cannot do WAL, then synchronous=FULL to keep the same promise.
    std::string mode;
    if (file != ":memory:") {
      if ((rc = QueryText(db, "PRAGMA journal_mode = WAL", &mode)) != SQLITE_OK) return FailSql(rc, reason, "setting up the journal");
      wal = mode == "wal";
      rc = sqlite3_exec(db, wal ? "PRAGMA synchronous = NORMAL" : "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
      if (rc != SQLITE_OK) return FailSql(rc, reason, "setting up the journal");
      sqlite3_exec(db, kJournalSizeLimit, nullptr, nullptr, nullptr);
    }
    if (fresh) {
      std::string create = "BEGIN IMMEDIATE; ";
      create.append(kCreateTable);
      create.append("; PRAGMA application_id = ").append(std::to_string(kApplicationId));
      create.append("; PRAGMA user_version = ").append(std::to_string(kLayoutVersion));
      create.append("; COMMIT;");
      if ((rc = sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK) {
        return FailSql(rc, reason, "creating the store");
      }
    }
    if ((rc = begin.Prepare(db, "BEGIN IMMEDIATE")) != SQLITE_OK || (rc = commit.Prepare(db, "COMMIT")) != SQLITE_OK ||
        (rc = rollback.Prepare(db, "ROLLBACK")) != SQLITE_OK ||
        (rc = upsert.Prepare(db,
                             "INSERT INTO kv(key, type, value) VALUES(?1, ?2, ?3) "
                             "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value")) != SQLITE_OK ||
        (rc = erase.Prepare(db, "DELETE FROM kv WHERE key = ?1")) != SQLITE_OK ||
        (rc = eraseAll.Prepare(db, "DELETE FROM kv")) != SQLITE_OK ||
        (rc = syncFull.Prepare(db, "PRAGMA synchronous = FULL")) != SQLITE_OK ||
        (rc = syncNormal.Prepare(db, "PRAGMA synchronous = NORMAL")) != SQLITE_OK) {
      return FailSql(rc, reason, "preparing the statements");
    }
    sqlite3_busy_timeout(db, kFrameBusyMs);
    return Outcome::kOk;
  }

  int LoadRows() {
    Stmt s;
    int rc = s.Prepare(db, "SELECT key, type, value FROM kv ORDER BY key");
    if (rc != SQLITE_OK) return rc;
    size_t bad = 0;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
      std::string key = Bytes(s.get(), 0);
      int64_t kind = sqlite3_column_int64(s.get(), 1);
      int storage = sqlite3_column_type(s.get(), 2);
      bool ok = false;
      if (kind == kInt && storage == SQLITE_INTEGER) {
        int64_t v = sqlite3_column_int64(s.get(), 2);
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
          values[key] = static_cast<int>(v);
          ok = true;
        }
      } else if (kind == kFloat && (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)) {
        double v = sqlite3_column_double(s.get(), 2);
        if (!std::isfinite(v) || std::fabs(v) <= FLT_MAX) {
          values[key] = static_cast<float>(v);
          ok = true;
        }
      } else if (kind == kFloat && storage == SQLITE_NULL) {
        values[key] = std::numeric_limits<float>::quiet_NaN();  // SQLite keeps NaN as NULL
        ok = true;
      } else if (kind == kString && (storage == SQLITE_BLOB || storage == SQLITE_TEXT)) {
        values[key] = Bytes(s.get(), 2);
        ok = true;
      }
      if (!ok) {
        ++bad;
        values.erase(key);
        unreadableRows.insert(std::move(key));
      }
    }
    if (rc != SQLITE_DONE) return rc;
    if (bad > 0) Report("store: " + std::to_string(bad) + " value(s) in " + path + " could not be read; left as they are");
    return SQLITE_OK;
  }

  int WriteKey(const std::string& key) {
    auto it = values.find(key);
    if (it == values.end()) {
      sqlite3_bind_blob64(erase.get(), 1, key.data(), key.size(), SQLITE_STATIC);
      return erase.Run();
    }
    sqlite3_stmt* s = upsert.get();
    sqlite3_bind_blob64(s, 1, key.data(), key.size(), SQLITE_STATIC);
    sqlite3_bind_int(s, 2, static_cast<int>(it->second.index()));
    const Value& v = it->second;
    if (v.index() == kInt) {
      sqlite3_bind_int(s, 3, std::get<int>(v));
    } else if (v.index() == kFloat) {
      float f = std::get<float>(v);
      if (std::isnan(f)) {
        sqlite3_bind_null(s, 3);
      } else {
        sqlite3_bind_double(s, 3, f);
      }
    } else {
      const std::string& text = std::get<std::string>(v);
      sqlite3_bind_blob64(s, 3, text.data(), text.size(), SQLITE_STATIC);
    }
    return upsert.Run();
  }

  // Writes every pending change in one transaction. On failure nothing is written and everything stays pending.
  bool Commit(bool durable) {
    if (!db) {
      dirty.clear();
      clearAll = false;
      return true;
    }
    if (dirty.empty() && !clearAll) {
      // Frames committed earlier may still be only in the OS cache; a checkpoint syncs the WAL first.
      if (durable && unsynced && sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) == SQLITE_OK) {
        unsynced = false;
      }
      return true;
    }
    if (!durable && !clearAll && heldFrames + 1 < kRunningFrames && OnlyRunning()) {
      ++heldFrames;
      return true;
    }
    if (!durable && framesToSkip > 0) {
      --framesToSkip;
      return false;
    }
    bool syncNow = durable && wal;
    if (syncNow) syncFull.Run();
    if (durable) sqlite3_busy_timeout(db, kPatientBusyMs);

    int rc = begin.Run();
    if (rc == SQLITE_OK && clearAll) rc = eraseAll.Run();
    for (auto it = dirty.begin(); rc == SQLITE_OK && it != dirty.end(); ++it) rc = WriteKey(*it);
    if (rc == SQLITE_OK) rc = commit.Run();
    std::string failure = rc == SQLITE_OK ? "" : Error(rc);
    if (rc != SQLITE_OK && !sqlite3_get_autocommit(db)) rollback.Run();

    if (syncNow) syncNormal.Run();
    if (durable) sqlite3_busy_timeout(db, kFrameBusyMs);

    if (rc != SQLITE_OK) {
      ++failedCommits;
      framesToSkip = (1 << std::min(failedCommits - 1, 6)) - 1;
      // Once per kind of failure: this can repeat every frame.
      if (failure != lastFailure) {
        Report("store: could not save " + std::to_string(dirty.size() + (clearAll ? 1 : 0)) + " change(s) to " + path +
               " (" + failure + "); keeping them and trying again");
        lastFailure = failure;
      }
      return false;
    }
    if (failedCommits > 0) {
      Report("store: saved " + path + " again after " + std::to_string(failedCommits) + " failed tries");
    }
    if (clearAll) unreadableRows.clear();
    for (const std::string& key : dirty) unreadableRows.erase(key);
    dirty.clear();
    clearAll = false;
    failedCommits = 0;
    framesToSkip = 0;
    heldFrames = 0;
    lastFailure.clear();
    unsynced = wal && !durable;
    return true;
  }

  bool OnlyRunning() const {
    if (running.empty()) return false;
    for (const std::string& key : dirty) {
      if (running.count(key) == 0) return false;
    }
    return true;
  }

  void Set(const std::string& key, Value value) {
    size_t bytes = key.size() + (value.index() == kString ? std::get<std::string>(value).size() : 0);
    if (bytes > kMaxEntryBytes) {
      Report("store: not storing key of " + std::to_string(key.size()) + " bytes: " + std::to_string(bytes) +
             " bytes is over the " + std::to_string(kMaxEntryBytes) + " an entry may hold");
      return;
    }
    auto it = values.find(key);
    if (it != values.end()) {
      if (SameValue(it->second, value)) return;  // games re-set their settings every frame; no write for that
      it->second = std::move(value);
    } else {
      values.emplace(key, std::move(value));
    }
    dirty.insert(key);
  }

  template <typename T>
  const T* Find(const std::string& key) const {
    auto it = values.find(key);
    return it == values.end() ? nullptr : std::get_if<T>(&it->second);
  }
};

KeyValueStore::KeyValueStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

KeyValueStore::~KeyValueStore() {
  size_t pending = PendingWrites();
  if (pending > 0 && !impl_->Commit(true)) {
    impl_->Report("store: " + std::to_string(pending) + " change(s) to " + impl_->path + " could not be saved and are lost");
  }
}

std::unique_ptr<KeyValueStore> KeyValueStore::Open(const std::string& path, Reporter report, std::string* error,
                                                   Sharing sharing) {
  std::string ignored;
  std::string& err = error ? *error : ignored;
  if (path.empty()) {
    err = "no store path given";
    return nullptr;
  }
  std::error_code ec;
  fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) {
    fs::create_directories(parent, ec);
    if (ec) {
      err = "cannot create the folder " + parent.string() + ": " + ec.message();
      return nullptr;
    }
  }
  fs::file_status status = fs::status(path, ec);
  if (ec && status.type() != fs::file_type::not_found) {
    err = "cannot look at " + path + ": " + ec.message();
    return nullptr;
  }
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    err = path + " is not a file";
    return nullptr;
  }
  bool existed = fs::exists(status);
  // SQLite gives names starting with ':' (":memory:") a meaning of their own.
  std::string file = path[0] == ':' ? "./" + path : path;

  auto impl = std::make_unique<Impl>();
  impl->path = path;
  impl->report = std::move(report);
  impl->sharing = sharing;
  std::string reason;
  Impl::Outcome outcome = impl->OpenDatabase(file, existed, &reason);
  if (outcome == Impl::Outcome::kUnreadable) {
    std::string aside, why;
    if (!SetAside(path, &aside, &why)) {
      err = path + " cannot be read as a store (" + reason + ") and " + why;
      return nullptr;
    }
    impl->Report("store: " + path + " cannot be read as a store (" + reason + "); kept it as " + aside +
                 " and started a fresh store");
    outcome = impl->OpenDatabase(file, false, &reason);
  }
  if (outcome != Impl::Outcome::kOk) {
    err = reason;
    return nullptr;
  }
  return std::unique_ptr<KeyValueStore>(new KeyValueStore(std::move(impl)));
}

std::unique_ptr<KeyValueStore> KeyValueStore::OpenInMemory(Reporter report) {
  auto impl = std::make_unique<Impl>();
  impl->report = std::move(report);
  std::string reason;
  // Without SQLite (out of memory) the map alone still behaves the same for this run.
  if (impl->OpenDatabase(":memory:", false, &reason) != Impl::Outcome::kOk) {
    impl->Report("store: in-memory store without SQLite (" + reason + ")");
  }
  return std::unique_ptr<KeyValueStore>(new KeyValueStore(std::move(impl)));
}

int KeyValueStore::GetInt(const std::string& key, int defaultValue) const {
  const int* v = impl_->Find<int>(key);
  return v ? *v : defaultValue;
}

float KeyValueStore::GetFloat(const std::string& key, float defaultValue) const {
  const float* v = impl_->Find<float>(key);
  return v ? *v : defaultValue;
}

std::string KeyValueStore::GetString(const std::string& key, const std::string& defaultValue) const {
  const std::string* v = impl_->Find<std::string>(key);
  return v ? *v : defaultValue;
}

void KeyValueStore::SetInt(const std::string& key, int value) { impl_->Set(key, value); }
void KeyValueStore::SetFloat(const std::string& key, float value) { impl_->Set(key, value); }
void KeyValueStore::SetString(const std::string& key, const std::string& value) { impl_->Set(key, value); }

bool KeyValueStore::HasKey(const std::string& key) const { return impl_->values.count(key) > 0; }

void KeyValueStore::DeleteKey(const std::string& key) {
  if (impl_->values.erase(key) > 0 || impl_->unreadableRows.count(key) > 0) impl_->dirty.insert(key);
}

void KeyValueStore::DeleteAll() {
  impl_->values.clear();
  impl_->dirty.clear();
  impl_->clearAll = true;
}

void KeyValueStore::CommitFrame() { impl_->Commit(false); }
void KeyValueStore::MarkRunning(const std::string& key) { impl_->running.insert(key); }
void KeyValueStore::Save() { impl_->Commit(true); }

size_t KeyValueStore::PendingWrites() const { return impl_->dirty.size() + (impl_->clearAll ? 1 : 0); }
size_t KeyValueStore::KeyCount() const { return impl_->values.size(); }
const std::string& KeyValueStore::Path() const { return impl_->path; }

namespace {

uint32_t Crc32(std::string_view a, std::string_view b) {
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (std::string_view part : {a, std::string_view("\0", 1), b}) {
    for (unsigned char ch : part) crc = table[(crc ^ ch) & 0xFF] ^ (crc >> 8);
  }
  return crc ^ 0xFFFFFFFFu;
}

std::string CheckedRecord(const std::string& key, const std::string& value) {
  char sum[9];
  std::snprintf(sum, sizeof sum, "%08x", Crc32(key, value));
  return std::string(sum, 8) + ":" + value;
}

// The value of a sound record; nothing for anything else.
std::optional<std::string> OpenRecord(const std::string& key, const std::string& record) {
  if (record.size() < 9 || record[8] != ':') return std::nullopt;
  uint32_t sum = 0;
  for (int i = 0; i < 8; ++i) {
    const char c = record[i];
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return std::nullopt;
    sum = sum << 4 | static_cast<uint32_t>(digit);
  }
  std::string value = record.substr(9);
  if (Crc32(key, value) != sum) return std::nullopt;
  return value;
}

}  // namespace

void KeyValueStore::SetCheckedString(const std::string& key, const std::string& value) {
  SetString(key, CheckedRecord(key, value));
}

void KeyValueStore::SetCheckedInt(const std::string& key, int value) { SetCheckedString(key, std::to_string(value)); }

std::optional<std::string> KeyValueStore::GetCheckedString(const std::string& key) {
  const auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return std::nullopt;
  if (const std::string* record = std::get_if<std::string>(&it->second)) {
    if (auto value = OpenRecord(key, *record)) return value;
  }
  SetRecordAside(key);
  return std::nullopt;
}

void KeyValueStore::SetRecordAside(const std::string& key) {
  const auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return;
  int n = 1;
  while (impl_->values.count(key + ".damaged-" + std::to_string(n)) > 0) ++n;
  const std::string aside = key + ".damaged-" + std::to_string(n);
  impl_->Set(aside, it->second);
  DeleteKey(key);
  impl_->Report("store: the record '" + key + "' failed its check; kept it as '" + aside + "' and did not use it");
}

KeyValueStore::Kind KeyValueStore::KindOf(const std::string& key) const {
  const auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return Kind::None;
  if (std::holds_alternative<int>(it->second)) return Kind::Int;
  if (std::holds_alternative<float>(it->second)) return Kind::Float;
  return Kind::Text;
}

std::optional<std::string> KeyValueStore::GetCheckedOrOlderString(const std::string& key) {
  const auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return std::nullopt;
  if (const std::string* record = std::get_if<std::string>(&it->second)) {
    const bool checkedShape = record->size() >= 9 && (*record)[8] == ':' &&
                              std::all_of(record->begin(), record->begin() + 8, [](char c) {
                                return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
                              });
    if (!checkedShape) return *record;
  }
  return GetCheckedString(key);
}

std::optional<int> KeyValueStore::GetCheckedInt(const std::string& key) {
  const std::optional<std::string> text = GetCheckedString(key);
  if (!text) return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (error != std::errc() || end != text->data() + text->size() || text->empty()) {
    SetRecordAside(key);  // sound as text, but no number: never made by SetCheckedInt
    return std::nullopt;
  }
  return value;
}

}  // namespace eng
