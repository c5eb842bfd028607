/*
 * Exercises a key-value store kept in a SQLite file, from typed reads and writes through frame
 * commits to damaged, locked and impossible files. The usual path is to open a store inside a
 * TempDir, change keys, commit or close, then open the same path again and compare what the typed
 * getters return. Inner blocks matter: the end of one closes the store, so that the next opening
 * has to read the file. A second store or a raw SQLite connection on the same path shows what has
 * really been committed, or puts the file in a state the store would not make. The store's
 * messages gather in a Reports object, and a run that should be quiet checks that it is empty.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "StoreTestSupport.h"
#include "engine/store/KeyValueStore.h"

namespace eng {
namespace {

using storetest::RawDb;
using storetest::ReadBytes;
using storetest::Reports;
using storetest::TempDir;
using storetest::WriteBytes;
namespace fs = std::filesystem;

using Value = std::variant<int, float, std::string>;

// Defaults no case stores, so a getter that falls back is told apart from one that found the value.
constexpr int kIntDefault = -424242;
constexpr float kFloatDefault = -4242.5f;
const std::string kStringDefault = "<no value>";

// The variant holds one alternative at a time, so just one of the three setters runs.
void Set(KeyValueStore& store, const std::string& key, const Value& value) {
  if (const int* i = std::get_if<int>(&value)) store.SetInt(key, *i);
  if (const float* f = std::get_if<float>(&value)) store.SetFloat(key, *f);
  if (const std::string* s = std::get_if<std::string>(&value)) store.SetString(key, *s);
}

// Compares bits, so 0.0f and -0.0f differ although == calls them equal. NaN is the exception: any
// two count as the same, since == would never match them and their payload bits are not part of
// the promise.
bool SameFloat(float a, float b) {
  return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

std::string Describe(const Value& v) {
  if (const int* i = std::get_if<int>(&v)) return "int " + std::to_string(*i);
  if (const float* f = std::get_if<float>(&v)) return "float " + std::to_string(*f);
  const std::string& s = std::get<std::string>(v);
  // Only the first 40 bytes are shown, so that a failure on the 300000-byte entry stays legible.
  return "text of " + std::to_string(s.size()) + " bytes: " + s.substr(0, 40);
}

// The key's own getter returns the value; the getters of the other types give their defaults.
void ExpectHolds(const KeyValueStore& store, const std::string& key, const Value& expected) {
  SCOPED_TRACE("key '" + key.substr(0, 40) + "' should hold " + Describe(expected));
  EXPECT_TRUE(store.HasKey(key));
  int i = store.GetInt(key, kIntDefault);
  float f = store.GetFloat(key, kFloatDefault);
  std::string s = store.GetString(key, kStringDefault);
  // A stored text "123" must give kIntDefault here, not 123: the getters do not convert between
  // types.
  EXPECT_EQ(i, std::holds_alternative<int>(expected) ? std::get<int>(expected) : kIntDefault);
  float wantF = std::holds_alternative<float>(expected) ? std::get<float>(expected) : kFloatDefault;
  EXPECT_TRUE(SameFloat(f, wantF)) << "got " << f << ", want " << wantF;
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts in full, and some of them
  // run to megabytes.
  EXPECT_TRUE(s == (std::holds_alternative<std::string>(expected) ? std::get<std::string>(expected) : kStringDefault))
      << "got text of " << s.size() << " bytes";
}

void ExpectAbsent(const KeyValueStore& store, const std::string& key) {
  SCOPED_TRACE("key '" + key.substr(0, 40) + "' should be absent");
  // HasKey and the getters are asked separately, so a deleted key that still serves its old value
  // is caught.
  EXPECT_FALSE(store.HasKey(key));
  EXPECT_EQ(store.GetInt(key, kIntDefault), kIntDefault);
  EXPECT_TRUE(SameFloat(store.GetFloat(key, kFloatDefault), kFloatDefault));
  EXPECT_EQ(store.GetString(key, kStringDefault), kStringDefault);
}

// Uses EXPECT because gtest's ASSERT macros return without a value and do not compile in a
// function that returns one. The result may therefore be null, and callers assert on it before
// using it.
std::unique_ptr<KeyValueStore> OpenOrFail(const std::string& path, const Reports& reports) {
  std::string error;
  auto store = KeyValueStore::Open(path, reports.fn(), &error);
  EXPECT_NE(store, nullptr) << error;
  return store;
}

struct Entry {
  std::string key;
  Value value;
};

// Values picked for what a careless conversion would lose: both ends of int, the sign of zero,
// infinities, the smallest denormal, NaN, an empty text, and texts that look like numbers. The
// 300000-byte text is larger than any SQLite page, so it has to spill over several.
std::vector<Entry> TypedEntries() {
  return {
      {"int.zero", 0},
      {"int.negative", -17},
      {"int.max", std::numeric_limits<int>::max()},
      {"int.min", std::numeric_limits<int>::min()},
      {"float.plain", 1.5f},
      {"float.pi", 3.14159265f},
      {"float.negative_zero", -0.0f},
      {"float.infinity", std::numeric_limits<float>::infinity()},
      {"float.minus_infinity", -std::numeric_limits<float>::infinity()},
      {"float.smallest_denormal", std::numeric_limits<float>::denorm_min()},
      {"float.max", FLT_MAX},
      {"float.lowest", std::numeric_limits<float>::lowest()},
      {"float.nan", std::numeric_limits<float>::quiet_NaN()},
      {"text.empty", std::string()},
      {"text.plain", std::string("hello")},
      {"text.digits", std::string("123")},
      {"text.float_like", std::string("1.5")},
      {"text.long", std::string(300000, 'z')},
  };
}

TEST(KeyValueStoreTypes, EachTypeRoundTripsThroughMemoryCommitAndReopen) {
  TempDir dir;
  const std::string path = dir.File("prefs/device.db");  // the folder does not exist yet
  const std::vector<Entry> entries = TypedEntries();
  Reports reports;
  {
    auto store = OpenOrFail(path, reports);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->Path(), path);
    // Nothing is stored yet, so this proves the getters really hand back the defaults that later
    // checks rely on.
    for (const auto& e : entries) ExpectAbsent(*store, e.key);
    for (const auto& e : entries) Set(*store, e.key, e.value);
    // Pending writes are counted per key, and all 18 entries have different names.
    EXPECT_EQ(store->PendingWrites(), entries.size());
    for (const auto& e : entries) ExpectHolds(*store, e.key, e.value);  // before any commit
    store->CommitFrame();
    EXPECT_EQ(store->PendingWrites(), 0u);
    for (const auto& e : entries) ExpectHolds(*store, e.key, e.value);
  }
  // The first store is gone, so from here every value has to come from the file.
  auto reopened = OpenOrFail(path, reports);
  ASSERT_NE(reopened, nullptr);
  // The count catches stray rows, which the check of each entry below would miss.
  EXPECT_EQ(reopened->KeyCount(), entries.size());
  for (const auto& e : entries) ExpectHolds(*reopened, e.key, e.value);
  EXPECT_TRUE(reports.lines->empty()) << reports.All();
}

TEST(KeyValueStoreTypes, InMemoryStoreKeepsTheSameRules) {
  // There is no file behind this one, yet writes still count as pending until CommitFrame brings
  // the count to 0.
  auto store = KeyValueStore::OpenInMemory();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->Path(), "");
  const std::vector<Entry> entries = TypedEntries();
  for (const auto& e : entries) Set(*store, e.key, e.value);
  EXPECT_EQ(store->PendingWrites(), entries.size());
  store->CommitFrame();
  EXPECT_EQ(store->PendingWrites(), 0u);
  for (const auto& e : entries) ExpectHolds(*store, e.key, e.value);
  // The clear shows in reads at once, with no commit after it.
  store->DeleteAll();
  for (const auto& e : entries) ExpectAbsent(*store, e.key);
}

TEST(KeyValueStoreTypes, LastWriteDecidesTheType) {
  TempDir dir;
  const std::string path = dir.File("device.db");
  // Each value differs in type from the one before. ExpectHolds asks all three getters every time,
  // so a leftover of the previous type would show up.
  const std::vector<Value> writes = {5, std::string("five"), 5.0f, std::string(""), -3};
  Reports reports;
  {
    auto store = OpenOrFail(path, reports);
    ASSERT_NE(store, nullptr);
    for (const auto& v : writes) {
      Set(*store, "k", v);
      ExpectHolds(*store, "k", v);
      EXPECT_EQ(store->PendingWrites(), 1u);  // one key, however often it changes in a frame
    }
    store->CommitFrame();
    // And across commits: a text committed over an int must not read back as the int.
    store->SetString("k", "committed text");
    store->CommitFrame();
  }
  auto reopened = OpenOrFail(path, reports);
  ASSERT_NE(reopened, nullptr);
  // Closing came after the second commit, so the file must hold the text alone, with neither the
  // -3 nor its type left over.
  ExpectHolds(*reopened, "k", std::string("committed text"));
}

// A set counts as a write only when type or bits change. So 0.0f then -0.0f is one write although
// they compare equal, and NaN over NaN is none although they compare unequal. The int 5 and the
// float 5.0f are different values.
TEST(KeyValueStoreTypes, RewritingTheSameValueIsNoWrite) {
  struct Case {
    const char* name;
    Value first, second;
    // Expected count after the second set and before its commit; the first value is already
    // committed by then.
    size_t pending;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"same int", 5, 5, 0},
      {"other int", 5, 6, 1},
      {"int then equal float", 5, 5.0f, 1},
      {"nan again", nan, nan, 0},
      {"zero then negative zero", 0.0f, -0.0f, 1},
      {"same text", std::string("a"), std::string("a"), 0},
      {"empty text then zero", std::string(""), 0, 1},
  };
  TempDir dir;
  Reports reports;
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case gets its own file, case0.db to case6.db, so that "k" starts out absent each time.
    const std::string path = dir.File("case" + std::to_string(n++) + ".db");
    {
      auto store = OpenOrFail(path, reports);
      ASSERT_NE(store, nullptr);
      Set(*store, "k", c.first);
      store->CommitFrame();
      Set(*store, "k", c.second);
      EXPECT_EQ(store->PendingWrites(), c.pending);
      store->CommitFrame();
    }
    auto reopened = OpenOrFail(path, reports);
    ASSERT_NE(reopened, nullptr);
    // Holds for the skipped writes too: where nothing was pending, the first value already equals
    // the second.
    ExpectHolds(*reopened, "k", c.second);
  }
}

TEST(KeyValueStoreDelete, DeleteKeyRemovesOnlyThatKey) {
  TempDir dir;
  const std::string path = dir.File("device.db");
  Reports reports;
  {
    auto store = OpenOrFail(path, reports);
    ASSERT_NE(store, nullptr);
    store->SetInt("a", 1);
    store->SetFloat("b", 2.0f);
    store->SetString("c", "three");
    store->CommitFrame();
    store->DeleteKey("b");
    store->DeleteKey("never-set");
    // Only "b" counts. Deleting a key that never existed leaves nothing to write.
    EXPECT_EQ(store->PendingWrites(), 1u);
    ExpectAbsent(*store, "b");
    // Deleted and set again within a frame: the set wins.
    store->DeleteKey("c");
    // The set replaces the pending delete of the same key. If both were kept and the delete ran
    // last, "c" would be missing after the reopen.
    store->SetString("c", "again");
    store->CommitFrame();
  }
  auto reopened = OpenOrFail(path, reports);
  ASSERT_NE(reopened, nullptr);
  ExpectHolds(*reopened, "a", 1);
  ExpectAbsent(*reopened, "b");
  ExpectHolds(*reopened, "c", std::string("again"));
  // "a" and "c" remain; the deleted row is gone from the file rather than kept as a marker that
  // still counts.
  EXPECT_EQ(reopened->KeyCount(), 2u);
}

TEST(KeyValueStoreDelete, DeleteAllClearsFileAndPendingButNotLaterWrites) {
  TempDir dir;
  const std::string path = dir.File("device.db");
  Reports reports;
  {
    auto store = OpenOrFail(path, reports);
    ASSERT_NE(store, nullptr);
    for (int i = 0; i < 50; ++i) store->SetInt("old" + std::to_string(i), i);
    store->CommitFrame();
    // Set but not committed, so the clear has to cover pending changes as well as the 50 rows in
    // the file.
    store->SetInt("pending", 1);
    store->DeleteAll();
    EXPECT_EQ(store->KeyCount(), 0u);
    ExpectAbsent(*store, "old7");
    ExpectAbsent(*store, "pending");
    store->SetString("after", "kept");  // same frame, after the clear
    // The clear counts as one write and "after" as the other; the dropped "pending" no longer
    // counts. At commit the clear has to run first, or it would wipe "after" too.
    EXPECT_EQ(store->PendingWrites(), 2u);
    store->CommitFrame();
  }
  auto reopened = OpenOrFail(path, reports);
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->KeyCount(), 1u);
  ExpectHolds(*reopened, "after", std::string("kept"));
  ExpectAbsent(*reopened, "old7");
  ExpectAbsent(*reopened, "pending");
}

TEST(KeyValueStoreCommit, WritesReachTheFileOnlyAtCommit) {
  TempDir dir;
  const std::string path = dir.File("device.db");
  Reports reports;
  // Stays open through both looks at the file, so a store opened with the default sharing must let
  // a second one in.
  auto writer = OpenOrFail(path, reports);
  ASSERT_NE(writer, nullptr);
  writer->SetInt("a", 1);
  writer->SetInt("gone", 9);
  writer->CommitFrame();

  writer->SetInt("a", 2);
  writer->SetString("b", "new");
  writer->DeleteKey("gone");
  // One update, one insert and one delete: a deletion waits for the commit like any other change.
  EXPECT_EQ(writer->PendingWrites(), 3u);
  {
    auto onDisk = OpenOrFail(path, reports);  // a second connection sees only what was committed
    ASSERT_NE(onDisk, nullptr);
    ExpectHolds(*onDisk, "a", 1);
    ExpectAbsent(*onDisk, "b");
    // The writer has already dropped this key in its own view, but the file keeps the 9 until the
    // commit.
    ExpectHolds(*onDisk, "gone", 9);
  }
  writer->CommitFrame();
  {
    auto onDisk = OpenOrFail(path, reports);
    ASSERT_NE(onDisk, nullptr);
    ExpectHolds(*onDisk, "a", 2);
    ExpectHolds(*onDisk, "b", std::string("new"));
    ExpectAbsent(*onDisk, "gone");
  }
  EXPECT_TRUE(reports.lines->empty()) << reports.All();
}

TEST(KeyValueStoreCommit, ClosingCommitsWhatIsPending) {
  TempDir dir;
  const std::string path = dir.File("device.db");
  Reports reports;
  {
    auto store = OpenOrFail(path, reports);
    ASSERT_NE(store, nullptr);
    store->SetInt("unsaved", 77);
    // No CommitFrame or Save follows, so only the store's destructor can bring these two keys to
    // the file.
    store->SetString("also", "this");
  }
  auto reopened = OpenOrFail(path, reports);
  ASSERT_NE(reopened, nullptr);
  ExpectHolds(*reopened, "unsaved", 77);
  ExpectHolds(*reopened, "also", std::string("this"));
}

TEST(KeyValueStoreCommit, SaveCommitsLikeAFrame) {
  TempDir dir;
  const std::string path = dir.File("device.db");
  Reports reports;
  auto store = OpenOrFail(path, reports);
  ASSERT_NE(store, nullptr);
  store->SetInt("checkpoint", 3);
  store->Save();
  EXPECT_EQ(store->PendingWrites(), 0u);
  // The first store is still open, so the value must have been written by Save and not by closing.
  auto onDisk = OpenOrFail(path, reports);
  ASSERT_NE(onDisk, nullptr);
  ExpectHolds(*onDisk, "checkpoint", 3);
  // A Save with nothing pending after unsynced frames must not disturb anything either.
  store->SetInt("frame", 1);
  store->CommitFrame();
  store->Save();
  EXPECT_EQ(store->PendingWrites(), 0u);
  EXPECT_TRUE(reports.lines->empty()) << reports.All();
}

// A key rewritten every frame does not cost a commit each frame; any other change, Save and closing
// take it along at once.
TEST(KeyValueStoreCommit, RunningValuesAloneWaitButGoWithAnyOtherChange) {
  TempDir dir;
  const std::string path = dir.File("device.db");
  Reports reports;
  auto store = OpenOrFail(path, reports);
  ASSERT_NE(store, nullptr);
  // Opens a fresh store on every call, so the answer comes from the file and not from the writer's
  // memory. -1 means the key is not there and -2 that the file did not open, which keeps the two
  // apart in a failure.
  auto onDisk = [&](const std::string& key) {
    auto other = OpenOrFail(path, reports);
    return other ? other->GetInt(key, -1) : -2;
  };
  // Only marked keys are held back; "gold" below is not marked and goes out with its own frame.
  store->MarkRunning("life");
  int life = 0;
  // Makes one frame fewer than the limit. If kRunningFrames were 4, this would be 3 held-back
  // commits, and the commit after the loop would be the fourth, which must write.
  for (int frame = 1; frame < KeyValueStore::kRunningFrames; ++frame) {
    store->SetInt("life", ++life);
    store->CommitFrame();
  }
  EXPECT_EQ(onDisk("life"), -1) << "running values alone are held back";
  // One key is waiting, however many frames have changed it.
  EXPECT_EQ(store->PendingWrites(), 1u);
  store->SetInt("life", ++life);
  store->CommitFrame();
  EXPECT_EQ(onDisk("life"), life) << "but not for longer than kRunningFrames frames";

  struct Case {
    const char* what;
    // The cases share one store and run in this order: the first creates "gold", the second
    // deletes it, and closing has to be last because it leaves the pointer null.
    std::function<void()> then;  // what follows a held-back frame
  } cases[] = {
      {"another key changes", [&] {
         store->SetInt("gold", 5);
         store->CommitFrame();
       }},
      {"a key is deleted", [&] {
         store->DeleteKey("gold");
         store->CommitFrame();
       }},
      {"the game saves", [&] { store->Save(); }},
      {"the store closes", [&] { store.reset(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    store->SetInt("life", ++life);
    store->CommitFrame();
    // The file still has the value the previous step wrote. With 10 in the file, life becomes 11,
    // the commit holds it back and 10 is read; after the case's action the file must say 11.
    EXPECT_EQ(onDisk("life"), life - 1);
    c.then();
    EXPECT_EQ(onDisk("life"), life);
  }
  // The first case committed 5 and the second removed it, so the default comes back.
  EXPECT_EQ(onDisk("gold"), -1);
  EXPECT_TRUE(reports.lines->empty()) << reports.All();
}

TEST(KeyValueStoreCommit, ManyKeysSurviveReopen) {
  TempDir dir;
  const std::string path = dir.File("device.db");
  Reports reports;
  {
    auto store = OpenOrFail(path, reports);
    ASSERT_NE(store, nullptr);
    for (int frame = 0; frame < 10; ++frame) {
      // Every frame rewrites the same 300 keys, so the last one, frame 9, decides: "k7" ends as
      // 9007 and the row count stays 300.
      for (int i = 0; i < 300; ++i) store->SetInt("k" + std::to_string(i), frame * 1000 + i);
      store->CommitFrame();
    }
  }
  auto reopened = OpenOrFail(path, reports);
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->KeyCount(), 300u);
  for (int i = 0; i < 300; ++i) EXPECT_EQ(reopened->GetInt("k" + std::to_string(i), -1), 9000 + i);
}

// Texts that break naive SQL, quoting, case folding or text encodings.
std::vector<std::string> TrickyTexts() {
  // Besides the SQL fragments, "key", "Key" and "key " differ only in case or a trailing space,
  // the empty text is a valid key, and one entry is not valid UTF-8. The last, at 70000 bytes, is
  // longer than the largest SQLite page.
  return {
      "'); DROP TABLE kv;--",
      "\"; DELETE FROM kv WHERE 1=1; --",
      "Robert'); DROP TABLE Students;--",
      "' OR '1'='1",
      "%_*?[]",
      "",
      " ",
      "key",
      "Key",
      "key ",
      "ключ настроек",
      "日本語のキー",
      "zombie \xF0\x9F\xA7\x9F horde",
      "tab\tnew\nline\rcarriage",
      "\xFF\xFE\xC0\x80 not valid UTF-8",
      "back\\slash",
      std::string(70000, 'k'),
  };
}

TEST(KeyValueStoreText, SqlLookingAndUtf8KeysAndValuesRoundTrip) {
  TempDir dir;
  const std::string path = dir.File("device.db");
  const std::vector<std::string> texts = TrickyTexts();
  Reports reports;
  {
    auto store = OpenOrFail(path, reports);
    ASSERT_NE(store, nullptr);
    // Each text is used once as a key and once as a value, shifted by one place. The modulo wraps
    // around, so the 70000-byte key holds the first text.
    for (size_t i = 0; i < texts.size(); ++i) store->SetString(texts[i], texts[(i + 1) % texts.size()]);
    store->CommitFrame();
  }
  auto reopened = OpenOrFail(path, reports);
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->KeyCount(), texts.size());  // no two keys collapsed into one
  for (size_t i = 0; i < texts.size(); ++i) {
    ExpectHolds(*reopened, texts[i], texts[(i + 1) % texts.size()]);
  }
  // The table those texts aim at is still there and still takes writes.
  reopened->SetInt("after", 1);
  reopened->CommitFrame();
  // A commit that failed would leave "after" pending, so 0 means the table took the row.
  EXPECT_EQ(reopened->PendingWrites(), 0u);
  EXPECT_TRUE(reports.lines->empty()) << reports.All();
}

TEST(KeyValueStoreText, OversizedEntryIsRefusedWithoutBlockingOthers) {
  TempDir dir;
  const std::string path = dir.File("device.db");
  Reports reports;
  const std::string big(4u << 20, 'b');
  // One byte over 16 MiB, 16777217 bytes, must be refused, while the 4 MiB value above must be
  // stored.
  const std::string tooBig((16u << 20) + 1, 'x');
  {
    auto store = OpenOrFail(path, reports);
    ASSERT_NE(store, nullptr);
    store->SetString("big", big);
    store->SetString("slot", "old");
    store->CommitFrame();
    store->SetString("slot", tooBig);
    store->SetString(tooBig, "value");
    // Two refusals, once for an oversized value and once for an oversized key, and each is
    // reported.
    EXPECT_EQ(reports.CountContaining("not storing"), 2u) << reports.All();
    // Refusing the new value keeps the old one; the key is neither emptied nor removed.
    ExpectHolds(*store, "slot", std::string("old"));
    EXPECT_FALSE(store->HasKey(tooBig));
    // Nothing of a refused entry may stay pending, or the next commit would carry it along and
    // "other" could fail with it.
    EXPECT_EQ(store->PendingWrites(), 0u);
    store->SetInt("other", 5);
    store->CommitFrame();
    EXPECT_EQ(store->PendingWrites(), 0u);
  }
  auto reopened = OpenOrFail(path, reports);
  ASSERT_NE(reopened, nullptr);
  ExpectHolds(*reopened, "big", big);
  ExpectHolds(*reopened, "slot", std::string("old"));
  ExpectHolds(*reopened, "other", 5);
}

// ---- files that are not a readable store ----------------------------------------------------------------

std::string RandomBytes(size_t n, unsigned seed) {
  // A fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 rng(seed);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(rng() & 0xff);
  return bytes;
}

// A real store, closed, with enough rows to span many pages.
void MakeStore(const std::string& path) {
  // Writes no commit of its own: the destructor at the end of this function puts the rows in the
  // file, so callers get a finished, closed store.
  auto store = KeyValueStore::Open(path, {});
  ASSERT_NE(store, nullptr);
  // 200 rows of 1000 bytes make about 200000 bytes, some 49 pages of 4096, which leaves room to
  // cut or overwrite part of the file.
  for (int i = 0; i < 200; ++i) store->SetString("row" + std::to_string(i), std::string(1000, static_cast<char>('a' + i % 26)));
  store->SetInt("volume", 8);
}

TEST(KeyValueStoreUnreadable, FileIsKeptAsideIntactAndAFreshStoreOpens) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
  };
  const Case cases[] = {
      {"random bytes", [](const std::string& p) { WriteBytes(p, RandomBytes(3 * 4096, 7)); }},
      {"text file", [](const std::string& p) { WriteBytes(p, "volume=0.8\nname=player one\n"); }},
      {"one byte", [](const std::string& p) { WriteBytes(p, "x"); }},
      {"database of another program",
       [](const std::string& p) {
         RawDb db(p);
         // The table has the store's name but no type column, so the name alone must not pass for
         // a store.
         db.Exec("CREATE TABLE kv(key TEXT PRIMARY KEY, value TEXT); INSERT INTO kv VALUES('volume', '0.8');");
       }},
      {"our table without our mark",
       [](const std::string& p) {
         RawDb db(p);
         // Name and columns are right and the row is sound; only the mark is missing, and that
         // must be enough to set the file aside.
         db.Exec("CREATE TABLE kv(key BLOB NOT NULL PRIMARY KEY, type INTEGER NOT NULL, value);"
                 "INSERT INTO kv VALUES(CAST('volume' AS BLOB), 0, 8);");
       }},
      {"store of a newer layout",
       [](const std::string& p) {
         MakeStore(p);
         // All rows are intact here. The version number alone must keep the store from reading or
         // changing a file it may not understand.
         RawDb(p).Exec("PRAGMA user_version = 2");
       }},
      {"store with a trigger added",
       [](const std::string& p) {
         MakeStore(p);
         // This trigger would empty the table on the store's own inserts, so anything extra in the
         // schema has to count as unreadable.
         RawDb(p).Exec("CREATE TRIGGER wipe AFTER INSERT ON kv BEGIN DELETE FROM kv; END;");
       }},
      {"truncated store",
       [](const std::string& p) {
         MakeStore(p);
         // The front half keeps SQLite's header, so looking at the start of the file is not enough
         // to notice the damage.
         fs::resize_file(p, fs::file_size(p) / 2);
       }},
      {"store with a page overwritten",
       [](const std::string& p) {
         MakeStore(p);
         std::string bytes = ReadBytes(p);
         // Makes sure the overwritten range lies well inside the file before the memset touches
         // it.
         ASSERT_GT(bytes.size(), 8u * 4096);
         // Replaces bytes 16384 to 20479, the fifth block of 4096, and leaves the header and the
         // file size as they were.
         std::memset(bytes.data() + 4 * 4096, 0xA5, 4096);
         WriteBytes(p, bytes);
       }},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for every case, so the first free number is 1 each time.
    TempDir dir;
    const std::string path = dir.File("device" + std::to_string(n++) + ".db");
    c.make(path);
    // Taken before the store sees the file, so that the copy set aside can be compared byte for
    // byte.
    const std::string before = ReadBytes(path);
    ASSERT_FALSE(before.empty());

    Reports reports;
    {
      auto store = OpenOrFail(path, reports);
      ASSERT_NE(store, nullptr);
      EXPECT_EQ(reports.CountContaining(path + ".unreadable-1"), 1u) << reports.All();
      EXPECT_EQ(ReadBytes(path + ".unreadable-1"), before);
      EXPECT_EQ(store->KeyCount(), 0u);
      store->SetInt("fresh", 1);
      store->CommitFrame();
    }
    // Drops the message about setting the file aside, so the check below covers the second opening
    // alone, which must be silent.
    reports.lines->clear();
    auto reopened = OpenOrFail(path, reports);
    ASSERT_NE(reopened, nullptr);
    ExpectHolds(*reopened, "fresh", 1);
    EXPECT_TRUE(reports.lines->empty()) << reports.All();
    // Opening the fresh store again must not set it aside in turn.
    EXPECT_TRUE(dir.NamesContaining(".unreadable-2").empty());
    EXPECT_EQ(ReadBytes(path + ".unreadable-1"), before);
  }
}

// A leftover write-ahead log would be replayed into the fresh store: it goes aside with its file.
TEST(KeyValueStoreUnreadable, ASideFileGoesAsideWithTheStore) {
  TempDir dir;
  const std::string path = dir.File("device.db");
  WriteBytes(path, RandomBytes(2 * 4096, 11));
  // Another seed than the main file's, so the two cannot be mistaken for each other in the checks.
  const std::string wal = RandomBytes(4096, 12);
  WriteBytes(path + "-wal", wal);
  Reports reports;
  {
    auto store = OpenOrFail(path, reports);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->KeyCount(), 0u);
    store->SetInt("fresh", 1);
    store->CommitFrame();
  }
  // The -wal ending stays last, after the number. That is the name SQLite would look for beside
  // the moved database, so the pair still belongs together.
  EXPECT_EQ(ReadBytes(path + ".unreadable-1-wal"), wal);
  EXPECT_NE(ReadBytes(path + "-wal"), wal) << "the old log is not left beside the fresh store";
  auto reopened = OpenOrFail(path, reports);
  ASSERT_NE(reopened, nullptr);
  ExpectHolds(*reopened, "fresh", 1);
}

TEST(KeyValueStoreUnreadable, EarlierSetAsideFilesAreNeverOverwritten) {
  TempDir dir;
  const std::string path = dir.File("device.db");
  WriteBytes(path + ".unreadable-1", "first");
  // Number 2 is taken by a log alone, with no main file. If "third" moved to that number, SQLite
  // would treat a stranger's log as its own, so the store has to look at the side files too: 1 is
  // taken, 2 is taken, 3 is free.
  WriteBytes(path + ".unreadable-2-wal", "second's journal");
  WriteBytes(path, "third");
  Reports reports;
  auto store = OpenOrFail(path, reports);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(ReadBytes(path + ".unreadable-1"), "first");
  EXPECT_EQ(ReadBytes(path + ".unreadable-2-wal"), "second's journal");
  // The number was skipped altogether, not half used.
  EXPECT_FALSE(fs::exists(path + ".unreadable-2"));
  EXPECT_EQ(ReadBytes(path + ".unreadable-3"), "third");
  EXPECT_EQ(reports.CountContaining(".unreadable-3"), 1u) << reports.All();
}

TEST(KeyValueStoreUnreadable, EmptyFileBecomesTheStoreInPlace) {
  TempDir dir;
  const std::string path = dir.File("device.db");
  // SQLite takes a file of zero bytes for a new database, so there is nothing here worth keeping
  // aside.
  WriteBytes(path, "");
  Reports reports;
  {
    auto store = OpenOrFail(path, reports);
    ASSERT_NE(store, nullptr);
    store->SetInt("a", 1);
  }
  auto reopened = OpenOrFail(path, reports);
  ASSERT_NE(reopened, nullptr);
  ExpectHolds(*reopened, "a", 1);
  EXPECT_TRUE(reports.lines->empty()) << reports.All();
  EXPECT_TRUE(dir.NamesContaining("unreadable").empty());
}

TEST(KeyValueStoreUnreadable, UnreadableRowsAreLeftInTheFile) {
  struct Case {
    const char* name;
    const char* type;
    const char* value;
    bool readable;
    // Looked at only when readable is true; the 0 in the other rows is filler.
    Value expected;
  };
  // The type column holds 0 for int, 1 for float and 2 for text. 1099511627776 is 2 to the 40th,
  // too large for a 32-bit int, and 1e300 is beyond the largest float, near 3.4e38. An integer 3
  // in a float row converts exactly, so that row can be read.
  const Case cases[] = {
      {"unknown type", "7", "1", false, 0},
      {"int holding text", "0", "'12'", false, 0},
      {"int out of range", "0", "1099511627776", false, 0},
      {"float out of range", "1", "1e300", false, 0},
      {"text holding a number", "2", "5", false, 0},
      {"text stored as TEXT by a tool", "2", "'abc'", true, std::string("abc")},
      {"float stored as an integer", "1", "3", true, 3.0f},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.File("device" + std::to_string(n++) + ".db");
    {
      auto store = KeyValueStore::Open(path, {});
      ASSERT_NE(store, nullptr);
      store->SetInt("good", 1);
    }
    // Stays open beside the store to the end of the case, so that the row can be counted behind
    // the store's back.
    RawDb raw(path);
    // Store keys are blobs, and in SQLite a text never equals a blob. Without the cast this row
    // would have another key than the "odd" the store asks for.
    raw.Exec(std::string("INSERT INTO kv VALUES(CAST('odd' AS BLOB), ") + c.type + ", " + c.value + ")");
    const std::string countOdd = "SELECT count(*) FROM kv WHERE key = CAST('odd' AS BLOB)";

    Reports reports;
    auto store = OpenOrFail(path, reports);
    ASSERT_NE(store, nullptr);
    // One bad row does not make the file unreadable: the sound row next to it still loads.
    ExpectHolds(*store, "good", 1);
    if (c.readable) {
      ExpectHolds(*store, "odd", c.expected);
      EXPECT_TRUE(reports.lines->empty()) << reports.All();
      continue;
    }
    // The store acts as if the key were absent, although its row is still in the file.
    EXPECT_FALSE(store->HasKey("odd"));
    EXPECT_EQ(reports.CountContaining("could not be read"), 1u) << reports.All();
    store->SetInt("other", 2);
    store->CommitFrame();
    EXPECT_EQ(raw.QueryInt(countOdd), 1);  // other commits leave it alone
    store->DeleteKey("odd");               // but the game may still get rid of it
    // A key that was never set adds no pending write when deleted, but this one must. So the store
    // has to remember which keys have rows it could not read.
    EXPECT_EQ(store->PendingWrites(), 1u);
    store->CommitFrame();
    EXPECT_EQ(raw.QueryInt(countOdd), 0);
  }
}

// ---- records that carry their own check ------------------------------------------------------------------

TEST(KeyValueStoreChecked, RecordsRoundTripThroughReopen) {
  TempDir dir;
  const std::string path = dir.File("device.db");
  {
    auto store = KeyValueStore::Open(path, {});
    ASSERT_NE(store, nullptr);
    store->SetCheckedString("save", "name=Ann;pos=1,2,3");
    // An empty record is a value and must come back as "", not as the nullopt that stands for an
    // absent key.
    store->SetCheckedString("empty", "");
    store->SetCheckedInt("gold", -120);
    // The lowest int has no positive counterpart, so a parser that reads the digits first and
    // negates afterwards would fail on it.
    store->SetCheckedInt("least", std::numeric_limits<int>::min());
  }
  Reports reports;
  auto store = OpenOrFail(path, reports);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetCheckedString("save"), "name=Ann;pos=1,2,3");
  EXPECT_EQ(store->GetCheckedString("empty"), "");
  EXPECT_EQ(store->GetCheckedInt("gold"), -120);
  EXPECT_EQ(store->GetCheckedInt("least"), std::numeric_limits<int>::min());
  EXPECT_EQ(store->GetCheckedInt("absent"), std::nullopt);
  // Asking for the absent key is no damage and must not be reported.
  EXPECT_TRUE(reports.lines->empty()) << reports.All();
}

// A byte changed in the file behind the store's back - which SQLite's own checks let through - is
// caught on read: the record is kept aside, reported and not used; the other records stand.
TEST(KeyValueStoreChecked, ADamagedRecordIsSetAsideReportedAndNotUsed) {
  struct Case {
    const char* name;
    const char* update;  // SQL run on the row of "save"; @v is its value as text
  };
  // A record is eight characters of check, a colon, then the value. SQL's substr counts from 1, so
  // the check is 1 to 8, the colon 9 and the value starts at 10. The swapped record is sound in
  // itself, so the check has to cover the key as well as the value.
  const Case cases[] = {
      {"a letter of the value", "value = replace(@v, 'Ann', 'Anm')"},
      {"a digit of the check", "value = (CASE WHEN substr(@v, 1, 1) = '0' THEN '1' ELSE '0' END) || substr(@v, 2)"},
      {"the separator", "value = substr(@v, 1, 8) || ';' || substr(@v, 10)"},
      {"cut short", "value = substr(@v, 1, length(@v) - 1)"},
      {"the check gone", "value = substr(@v, 10)"},
      {"another key's sound record", "value = (SELECT value FROM kv WHERE key = CAST('other' AS BLOB))"},
      {"a number instead of text", "type = 0, value = 5"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.File("device" + std::to_string(n++) + ".db");
    {
      auto store = KeyValueStore::Open(path, {});
      ASSERT_NE(store, nullptr);
      store->SetCheckedString("save", "name=Ann;gold=120");
      store->SetCheckedString("other", "name=Bob;gold=7");
    }
    {
      RawDb raw(path);
      std::string update = c.update;
      // Every @v becomes an expression for the column. The replacement contains no @v itself, so
      // the search runs out and the loop ends.
      for (size_t at; (at = update.find("@v")) != std::string::npos;) update.replace(at, 2, "CAST(value AS TEXT)");
      raw.Exec("UPDATE kv SET " + update + " WHERE key = CAST('save' AS BLOB)");
    }
    {
      Reports reports;
      auto store = OpenOrFail(path, reports);
      ASSERT_NE(store, nullptr);
      ASSERT_TRUE(store->HasKey("save")) << "the damaged row must still read as a plain value";
      // Reading is what finds the damage, and it also changes the store: the record moves from
      // "save" to "save.damaged-1", as the next two checks show.
      EXPECT_EQ(store->GetCheckedString("save"), std::nullopt);
      EXPECT_FALSE(store->HasKey("save"));
      EXPECT_TRUE(store->HasKey("save.damaged-1"));
      EXPECT_EQ(reports.CountContaining("'save' failed its check"), 1u) << reports.All();
      EXPECT_EQ(store->GetCheckedString("other"), "name=Bob;gold=7");
      EXPECT_EQ(store->GetCheckedString("save"), std::nullopt);  // now simply absent
      // The second read found no record, so it adds no message to the first.
      EXPECT_EQ(reports.lines->size(), 1u) << reports.All();
    }
    // No commit was asked for above, so the move to the new key must have reached the file by the
    // time the store closed.
    auto reopened = KeyValueStore::Open(path, {});
    ASSERT_NE(reopened, nullptr);
    EXPECT_FALSE(reopened->HasKey("save"));
    EXPECT_TRUE(reopened->HasKey("save.damaged-1")) << "the damaged record is kept in the file";
  }
}

TEST(KeyValueStoreChecked, EachDamageGetsItsOwnPlaceAndTextIsNoNumber) {
  auto store = KeyValueStore::OpenInMemory();
  store->SetString("gold", "00000000:12");  // a check that does not match
  EXPECT_EQ(store->GetCheckedInt("gold"), std::nullopt);
  // The first damage was moved away, so the key is free again and a second damaged record can take
  // its place.
  store->SetString("gold", "garbage");
  EXPECT_EQ(store->GetCheckedInt("gold"), std::nullopt);
  // The numbers count up per damage, and each text is kept exactly as it was found.
  EXPECT_EQ(store->GetString("gold.damaged-1"), "00000000:12");
  EXPECT_EQ(store->GetString("gold.damaged-2"), "garbage");
  // Sound as text but no number: not what SetCheckedInt writes, so not a value either.
  store->SetCheckedString("gold", "12 coins");
  // The text starts with 12, but the whole of it has to be a number, or it is set aside like a
  // failed check.
  EXPECT_EQ(store->GetCheckedInt("gold"), std::nullopt);
  EXPECT_TRUE(store->HasKey("gold.damaged-3"));
  // After three damages the key still takes a new record and reads it back.
  store->SetCheckedInt("gold", 40);
  EXPECT_EQ(store->GetCheckedInt("gold"), 40);
}

// ---- when there can be no store ---------------------------------------------------------------------------

TEST(KeyValueStoreOpen, PlacesThatCannotHoldAStoreGiveNullAndAreLeftAlone) {
  TempDir dir;
  WriteBytes(dir.File("plain-file"), "not a folder");
  // The folder has something in it, so that a store which cleared or replaced it would be noticed.
  fs::create_directories(dir.File("a-folder/inside"));
  struct Case {
    const char* name;
    std::string path;
  };
  const Case cases[] = {
      {"parent is a file", dir.File("plain-file/device.db")},
      {"path is a folder", dir.File("a-folder")},
      {"empty path", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reports reports;
    std::string error;
    EXPECT_EQ(KeyValueStore::Open(c.path, reports.fn(), &error), nullptr);
    EXPECT_FALSE(error.empty());
    // The error pointer is optional, and the null result must not depend on it.
    EXPECT_EQ(KeyValueStore::Open(c.path, reports.fn()), nullptr);  // no error slot: still no crash
  }
  EXPECT_EQ(ReadBytes(dir.File("plain-file")), "not a folder");
  EXPECT_TRUE(fs::is_directory(dir.File("a-folder/inside")));
  // A folder in the way is not a damaged store, so it must not be renamed like one.
  EXPECT_TRUE(dir.NamesContaining("unreadable").empty());
}

TEST(KeyValueStoreOpen, FileLockedByAnotherProgramIsNotSetAside) {
  TempDir dir;
  const std::string path = dir.File("device.db");
  {
    auto store = KeyValueStore::Open(path, {});
    ASSERT_NE(store, nullptr);
    store->SetInt("kept", 42);
  }
  {
    RawDb other(path);
    // SQLite leaves WAL mode only when no other connection has the file open, so the block above
    // must have closed its store first.
    other.Exec("PRAGMA journal_mode = DELETE");  // so its exclusive lock keeps readers out too
    other.Exec("BEGIN EXCLUSIVE");
    Reports reports;
    std::string error;
    // A file that is busy may be perfectly sound. Moving it aside would take it away from the
    // program that is using it, so opening just fails and says why.
    EXPECT_EQ(KeyValueStore::Open(path, reports.fn(), &error), nullptr);
    EXPECT_NE(error.find("locked"), std::string::npos) << error;
    EXPECT_TRUE(dir.NamesContaining("unreadable").empty());
    // Ends the lock, so that the opening below shows the file came through with its data.
    other.Exec("COMMIT");
  }
  Reports reports;
  auto store = OpenOrFail(path, reports);
  ASSERT_NE(store, nullptr);
  ExpectHolds(*store, "kept", 42);
}

// A device's store holds its file from opening to closing: a second opener is refused (nothing set aside)
// while the holder goes on committing, and finds every committed frame once it is closed.
TEST(KeyValueStoreOpen, AnExclusiveStoreKeepsOtherOpenersOutUntilItCloses) {
  using Sharing = KeyValueStore::Sharing;
  for (Sharing second : {Sharing::Shared, Sharing::Exclusive}) {
    SCOPED_TRACE(second == Sharing::Shared ? "shared second opener" : "exclusive second opener");
    TempDir dir;
    const std::string path = dir.File("device.db");
    Reports reports;
    auto holder = KeyValueStore::Open(path, reports.fn(), nullptr, Sharing::Exclusive);
    ASSERT_NE(holder, nullptr);
    holder->SetInt("frame", 1);
    holder->CommitFrame();
    std::string error;
    // Refused whichever way the second opener wants to share: what the holder asked for decides.
    EXPECT_EQ(KeyValueStore::Open(path, reports.fn(), &error, second), nullptr);
    EXPECT_NE(error.find("locked"), std::string::npos) << error;
    EXPECT_TRUE(dir.NamesContaining("unreadable").empty());
    // The failed attempt must not have loosened the holder's lock or broken its connection, so it
    // commits once more.
    holder->SetInt("frame", 2);
    holder->SetString("text", "two");
    holder->CommitFrame();
    EXPECT_EQ(holder->PendingWrites(), 0u);
    // Closing gives up the file; only after this can the second opener succeed.
    holder.reset();
    auto reopened = KeyValueStore::Open(path, reports.fn(), &error, second);
    ASSERT_NE(reopened, nullptr) << error;
    ExpectHolds(*reopened, "frame", 2);
    ExpectHolds(*reopened, "text", std::string("two"));
    // A refused opening explains itself through the error text alone, and nothing goes to the
    // report callback.
    EXPECT_TRUE(reports.lines->empty()) << reports.All();
  }
}

// ---- failed commits ---------------------------------------------------------------------------------------

TEST(KeyValueStoreCommit, FailedCommitIsReportedAndKeptForTheNextTry) {
  TempDir dir;
  const std::string path = dir.File("device.db");
  Reports reports;
  auto store = OpenOrFail(path, reports);
  ASSERT_NE(store, nullptr);
  store->SetInt("a", 1);
  store->CommitFrame();

  RawDb other(path);
  other.Exec("BEGIN IMMEDIATE");  // holds the write lock
  store->SetInt("a", 2);
  store->SetString("b", "two");
  // Drops the pending "a" and "b", so that only the clear and the later "c" remain to be written.
  store->DeleteAll();
  store->SetInt("c", 3);
  for (int frame = 0; frame < 5; ++frame) store->CommitFrame();
  EXPECT_EQ(store->PendingWrites(), 2u);  // the clear and "c"
  EXPECT_EQ(reports.CountContaining("could not save"), 1u) << reports.All();  // once, not every frame
  // Reads go on showing what the game asked for, although none of it could be saved yet.
  ExpectHolds(*store, "c", 3);
  ExpectAbsent(*store, "a");
  other.Exec("COMMIT");
  {
    auto onDisk = OpenOrFail(path, reports);  // nothing of the failed frames reached the file
    ASSERT_NE(onDisk, nullptr);
    ExpectHolds(*onDisk, "a", 1);
    ExpectAbsent(*onDisk, "c");
  }

  // Save and not CommitFrame, because frames may skip tries for a while after a failure.
  store->Save();
  EXPECT_EQ(store->PendingWrites(), 0u);
  // The first success after a failure is reported once, which closes the earlier complaint.
  EXPECT_EQ(reports.CountContaining("again after"), 1u) << reports.All();
  auto onDisk = OpenOrFail(path, reports);
  ASSERT_NE(onDisk, nullptr);
  ExpectAbsent(*onDisk, "a");
  ExpectAbsent(*onDisk, "b");
  ExpectHolds(*onDisk, "c", 3);
}

// A write that fails after the transaction began takes the whole frame back with it; the retry then
// writes every change.
TEST(KeyValueStoreCommit, AFailureInsideTheTransactionIsRolledBackAndTheRetrySucceeds) {
  TempDir dir;
  const std::string path = dir.File("device.db");
  Reports reports;
  auto store = OpenOrFail(path, reports);
  ASSERT_NE(store, nullptr);
  store->SetInt("kept", 1);
  store->CommitFrame();
  // Added while the store is already open, since a new opening would reject the file. ABORT undoes
  // only the failing insert and leaves the transaction open, so the store itself has to roll back
  // what the frame wrote before it.
  RawDb(path).Exec("CREATE TRIGGER refuse BEFORE INSERT ON kv WHEN NEW.key = CAST('boom' AS BLOB) "
                   "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  store->SetInt("kept", 2);
  store->SetInt("boom", 3);
  store->Save();
  EXPECT_EQ(reports.CountContaining("could not save"), 1u) << reports.All();
  // Both keys wait again: a write that worked inside the failed transaction is not done either.
  EXPECT_EQ(store->PendingWrites(), 2u);
  {
    // Read past the store: opening it with the trigger in place would set the file aside.
    RawDb raw(path);
    EXPECT_EQ(raw.QueryInt("SELECT value FROM kv WHERE key = CAST('kept' AS BLOB)"), 1)
        << "the change made before the failing write went back too";
    EXPECT_EQ(raw.QueryInt("SELECT COUNT(*) FROM kv WHERE key = CAST('boom' AS BLOB)"), 0);
    // Has to go before the retry, which would otherwise be refused again, and before the reopening
    // below.
    raw.Exec("DROP TRIGGER refuse");
  }
  store->Save();
  EXPECT_EQ(store->PendingWrites(), 0u);
  auto onDisk = OpenOrFail(path, reports);
  ASSERT_NE(onDisk, nullptr);
  ExpectHolds(*onDisk, "kept", 2);
  ExpectHolds(*onDisk, "boom", 3);
}

TEST(KeyValueStoreCommit, FramesBackOffAfterFailuresButSaveDoesNot) {
  for (bool viaSave : {false, true}) {
    SCOPED_TRACE(viaSave ? "Save" : "CommitFrame");
    TempDir dir;
    const std::string path = dir.File("device.db");
    Reports reports;
    auto store = OpenOrFail(path, reports);
    ASSERT_NE(store, nullptr);
    {
      RawDb other(path);
      other.Exec("BEGIN IMMEDIATE");
      store->SetInt("x", 1);
      // Enough failing frames for the wait between tries to grow, so that the count below measures
      // a wait that has built up.
      for (int frame = 0; frame < 40; ++frame) store->CommitFrame();
      EXPECT_EQ(store->PendingWrites(), 1u);
      // From here nothing blocks the store; only its own waiting can delay the write.
      other.Exec("COMMIT");
    }
    if (viaSave) {
      // Save must try at once, however long the frames would still have waited.
      store->Save();
      EXPECT_EQ(store->PendingWrites(), 0u);
      continue;
    }
    int frames = 0;
    // The limit of 1000 ends the loop if the store never tries again, and the checks below then
    // fail instead of the test hanging.
    while (store->PendingWrites() > 0 && frames < 1000) {
      store->CommitFrame();
      ++frames;
    }
    // A count of 1 would mean the very next frame retried. At 64 frames a second, the upper limit
    // below is a delay of one second.
    EXPECT_GT(frames, 1);   // a failing store does not retry every frame...
    EXPECT_LE(frames, 64);  // ...but not so rarely that a frame's changes wait long once it works
    EXPECT_EQ(store->PendingWrites(), 0u);
  }
}

}  // namespace
}  // namespace eng
