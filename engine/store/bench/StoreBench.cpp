// One frame of 100 changed settings committed by the store, against the same 100 rows written by a bare
// SQLite loop in one transaction. The ratio is what the store's bookkeeping costs on top of SQLite.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/store/KeyValueStore.h"

namespace {

namespace fs = std::filesystem;

// Also the factor for items processed, so a reported item is one row: 50 iterations count as 5000
// items.
constexpr int kKeysPerFrame = 100;

std::vector<std::string> Keys() {
  std::vector<std::string> keys;
  for (int i = 0; i < kKeysPerFrame; ++i) keys.push_back("settings/key" + std::to_string(i));
  return keys;
}

// A directory for one run of one benchmark. The process id keeps simultaneous runs apart and the
// name keeps the benchmarks apart. It is emptied first because Google Benchmark may call a
// function several times while it settles on an iteration count.
class BenchDir {
 public:
  explicit BenchDir(const std::string& name)
      : path_(fs::temp_directory_path() / ("vk_bench_store_" + std::to_string(getpid()) + "_" + name)) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~BenchDir() {
    // The error_code overload does not throw when a file cannot be removed, and a destructor must
    // not throw.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

// The same file setup and statements the store uses, without the store.
class RawWriter {
 public:
  explicit RawWriter(const std::string& path) {
    sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_exec(db_,
                 "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
                 "CREATE TABLE IF NOT EXISTS kv(key BLOB NOT NULL PRIMARY KEY, type INTEGER NOT NULL, value);",
                 nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db_,
                       "INSERT INTO kv(key, type, value) VALUES(?1, 0, ?2) "
                       "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                       -1, &upsert_, nullptr);
  }
  ~RawWriter() {
    sqlite3_finalize(upsert_);
    sqlite3_close_v2(db_);
  }
  // The upsert compiles only when the database is open and the kv table exists, so this one
  // pointer answers for both.
  bool ok() const { return upsert_ != nullptr; }

  void Frame(const std::vector<std::string>& keys, int value) {
    sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (const std::string& key : keys) {
      // SQLITE_STATIC makes SQLite keep the pointer instead of copying the bytes, so the key must
      // stay alive and unchanged through the step. The caller's vector outlives the loop.
      sqlite3_bind_blob(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      sqlite3_bind_int(upsert_, 2, value);
      sqlite3_step(upsert_);
      // A stepped statement refuses new bindings until it is reset, so without this the second key
      // could not be bound.
      sqlite3_reset(upsert_);
    }
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
};

void StoreFrame(eng::KeyValueStore& store, const std::vector<std::string>& keys, int value) {
  for (const std::string& key : keys) store.SetInt(key, value);  // a new value each frame, so each is a write
  store.CommitFrame();
}

void BM_StoreFrame(benchmark::State& state) {
  // Declared before the store so that it is destroyed after it, when the database file is already
  // closed.
  BenchDir dir("store");
  auto store = eng::KeyValueStore::Open(dir.File("device.db"), {});
  if (!store) {
    state.SkipWithError("cannot open the store");
    return;
  }
  const auto keys = Keys();
  int value = 0;
  for (auto _ : state) StoreFrame(*store, keys, ++value);
  state.SetItemsProcessed(state.iterations() * kKeysPerFrame);
}
BENCHMARK(BM_StoreFrame);

void BM_RawSqliteFrame(benchmark::State& state) {
  BenchDir dir("raw");
  RawWriter raw(dir.File("raw.db"));
  if (!raw.ok()) {
    state.SkipWithError("cannot open the database");
    return;
  }
  const auto keys = Keys();
  int value = 0;
  // The first frame inserts 100 rows; later frames take the ON CONFLICT branch and update them.
  for (auto _ : state) raw.Frame(keys, ++value);
  state.SetItemsProcessed(state.iterations() * kKeysPerFrame);
}
BENCHMARK(BM_RawSqliteFrame);

// Both in turn under the same conditions; store_over_raw is the number to watch.
void BM_StoreOverRaw(benchmark::State& state) {
  BenchDir dir("ratio");
  auto store = eng::KeyValueStore::Open(dir.File("device.db"), {});
  RawWriter raw(dir.File("raw.db"));
  if (!store || !raw.ok()) {
    state.SkipWithError("cannot open the files");
    return;
  }
  const auto keys = Keys();
  using Clock = std::chrono::steady_clock;
  Clock::duration storeTime{}, rawTime{};
  int value = 0;
  for (auto _ : state) {
    ++value;
    auto t0 = Clock::now();
    // The two writers alternate within each iteration, so a slow spell of the machine tends to
    // fall on both.
    StoreFrame(*store, keys, value);
    auto t1 = Clock::now();
    raw.Frame(keys, value);
    auto t2 = Clock::now();
    storeTime += t1 - t0;
    rawTime += t2 - t1;
  }
  const double storeUs = std::chrono::duration<double, std::micro>(storeTime).count();
  const double rawUs = std::chrono::duration<double, std::micro>(rawTime).count();
  // kAvgIterations divides the total by the iteration count: 10000 us over 50 iterations shows as
  // 200.
  state.counters["store_us_per_frame"] = benchmark::Counter(storeUs, benchmark::Counter::kAvgIterations);
  state.counters["raw_us_per_frame"] = benchmark::Counter(rawUs, benchmark::Counter::kAvgIterations);
  // Both totals cover the same iterations, so their plain quotient is already the ratio per frame.
  state.counters["store_over_raw"] = rawUs > 0 ? storeUs / rawUs : 0.0;
}
BENCHMARK(BM_StoreOverRaw);

}  // namespace

BENCHMARK_MAIN();
