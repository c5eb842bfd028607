// Save records in one device's store: the save text, the eleven keys, the player list, the reset
// record, and what a killed process leaves behind.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

#include "core/tests/CoreTestSupport.h"
#include "engine/store/KeyValueStore.h"
#include "persistence/PlayerSave.h"

namespace game {
namespace {

using nlohmann::json;
using testing::LoadScene;
using testing::MakeDevice;
using testing::Obj;

PlayerSaveData Sample() {
  PlayerSaveData r;
  r.UID = "5F3A-1E-2B";
  r.PlayerName = "Mara";
  r.ItemData = "QN0,3,0,1|QN2,1,0,0";
  r.EquipData = "0]1";
  r.FPSItemIndex = 2;
  r.Position = "12.5]3]-7.25";
  r.LevelName = "varnoketh";
  r.Food = 80;
  r.Water = 70;
  r.Health = 100;
  r.CharacterKey = "K1-K2-K3";
  return r;
}

TEST(SaveText, FieldsTravelInWireOrderAndReadBack) {
  const std::string text = PlayerSaveDataText(Sample());
  EXPECT_EQ(text, "5F3A-1E-2B^Mara^QN0,3,0,1|QN2,1,0,0^0]1^2^12.5]3]-7.25^varnoketh^80^70^100^K1-K2-K3");
  EXPECT_EQ(GetSaveDataFromText(text), Sample());
}

TEST(SaveText, OnlyElevenPartsMakeARecord) {
  const std::string good = PlayerSaveDataText(Sample());
  const struct {
    std::string text;
    bool accepted;
  } cases[] = {
      {good, true},
      {good.substr(0, good.rfind('^')), false},  // ten parts: the character key is lost
      {good + "^extra", false},                   // twelve: a "^" inside a field would shift the rest
      {"", false},
      {"^^^^^^^^^^", true},  // eleven empty parts: a record of nobody, applied like a reset one
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(GetSaveDataFromText(c.text).has_value(), c.accepted);
  }
}

TEST(SaveText, NumbersThatAreNotBytesReadAsZero) {
  const struct {
    const char* food;
    uint8_t expected;
  } cases[] = {{"255", 255}, {"256", 0}, {"-1", 0}, {"x", 0}, {"", 0}, {"7", 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.food);
    auto r = GetSaveDataFromText(std::string("U^N^^^q^^^") + c.food + "^1^2^K");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Food, c.expected);
    EXPECT_EQ(r->FPSItemIndex, 0) << "an index that does not parse is 0";
  }
}

class RecordStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt = MakeDevice();
    LoadScene(*rt, "menu", json::array({Obj("QuarnelManager"), Obj("GameManager"), Obj("PlayerSave")}));
    save = Quarnel(*rt).playerSave.Get();
  }
  std::unique_ptr<eng::Runtime> rt;
  PlayerSave* save = nullptr;
};

// What a character carries is read back only when its check holds: a byte changed inside the text
// (which SQLite's own checks let through) sets the text aside with a log line, and the character
// starts with nothing rather than with something else. Texts written before the check still read.
TEST_F(RecordStoreTest, ACarriedTextWithAChangedByteIsSetAsideAndAnOlderPlainOneStillReads) {
  save->WriteData(Sample());
  const std::string k = "5F3A-1E-2B_varnoketh_K1-K2-K3_Mara";
  auto& s = rt->store();
  const struct {
    const char* key;
    const char* sound;
  } texts[] = {{"ITEM_", "QN0,3,0,1|QN2,1,0,0"}, {"EQUIP_", "0]1"}};
  for (const auto& t : texts) {
    SCOPED_TRACE(t.key);
    std::string record = s.GetString(t.key + k);
    ASSERT_GT(record.size(), 9u);
    record[9] ^= 0x01;  // the first byte of the text itself
    s.SetString(t.key + k, record);
  }
  const PlayerSaveData damaged = save->ReadData(k);
  EXPECT_EQ(damaged.ItemData, "");
  EXPECT_EQ(damaged.EquipData, "");
  EXPECT_EQ(damaged.Position, "12.5]3]-7.25") << "the rest of the record stands";
  for (const auto& t : texts) {
    EXPECT_TRUE(s.HasKey(t.key + k + ".damaged-1")) << "kept for a look";
    EXPECT_TRUE(rt->log().Contains(std::string("'") + t.key + k + "' failed its check", eng::LogLevel::Warning));
  }
  // A store from before the check: plain texts.
  s.SetString("ITEM_" + k, "QN0,1|");
  s.SetString("EQUIP_" + k, "0]1");
  const PlayerSaveData older = save->ReadData(k);
  EXPECT_EQ(older.ItemData, "QN0,1|");
  EXPECT_EQ(older.EquipData, "0]1");
}

TEST_F(RecordStoreTest, ARecordIsElevenKeysUnderItsRecordKey) {
  save->WriteData(Sample());
  const std::string k = "5F3A-1E-2B_varnoketh_K1-K2-K3_Mara";
  auto& s = rt->store();
  EXPECT_EQ(s.GetString("PLAYER_" + k), "5F3A-1E-2B");
  EXPECT_EQ(s.GetString("NAME_" + k), "Mara");
  EXPECT_EQ(s.GetString("CHARACTERKEY_" + k), "K1-K2-K3");
  EXPECT_EQ(s.GetCheckedString("ITEM_" + k), "QN0,3,0,1|QN2,1,0,0");
  EXPECT_EQ(s.GetCheckedString("EQUIP_" + k), "0]1");
  EXPECT_EQ(s.GetInt("FPSINDEX" + k), 2);
  EXPECT_EQ(s.GetString("POS" + k), "12.5]3]-7.25");
  EXPECT_EQ(s.GetString("LEVELNAME" + k), "varnoketh");
  EXPECT_EQ(s.GetInt("FOOD" + k), 80);
  EXPECT_EQ(s.GetInt("WATER" + k), 70);
  EXPECT_EQ(s.GetInt("HEALTH" + k), 100);
  EXPECT_EQ(save->ReadData(k), Sample());
  EXPECT_EQ(save->ReadData("nobody"), PlayerSaveData{}) << "a missing record reads as empty";
  EXPECT_FALSE(rt->log().Contains("5F3A-1E-2B")) << "the identity stays out of the log";
}

TEST_F(RecordStoreTest, ResetKeepsTheIdentityAndEmptiesTheRest) {
  save->WriteData(Sample());
  save->DeleteSave("5F3A-1E-2B", "K1-K2-K3", "Mara");
  PlayerSaveData reset;
  reset.UID = "5F3A-1E-2B";
  reset.PlayerName = "Mara";
  reset.CharacterKey = "K1-K2-K3";
  EXPECT_EQ(save->ReadData(RecordKey(Sample())), reset);
  EXPECT_EQ(rt->store().GetString("PLAYERS"), "5F3A-1E-2B,");

  save->DeleteSave("", "K9", "Nobody");  // an enemy has no identity
  EXPECT_FALSE(rt->store().HasKey("PLAYER__varnoketh_K9_Nobody"));
}

TEST_F(RecordStoreTest, PlayerListTakesEachIdentityOnce) {
  EXPECT_TRUE(save->PlayersRegister("U1"));
  EXPECT_TRUE(save->PlayersRegister("U2"));
  EXPECT_FALSE(save->PlayersRegister("U1"));
  EXPECT_EQ(rt->store().GetString("PLAYERS"), "U1,U2,");
}

TEST_F(RecordStoreTest, TextsThatAreNotSaveTextsWriteNothing) {
  const std::string good = PlayerSaveDataText(Sample());
  EXPECT_FALSE(save->SaveToServer(good + "^x"));
  EXPECT_FALSE(save->SaveToLocal(good.substr(0, good.rfind('^'))));
  EXPECT_FALSE(rt->store().HasKey("PLAYER_" + RecordKey(Sample())));
  EXPECT_TRUE(save->SaveToServer(good));
  EXPECT_EQ(save->GetDataFromServer(RecordKey(Sample())), good);
}

#ifdef VK_SAVE_WRITER
// A process writing a record every frame is killed at a random moment; the record it leaves is one
// whole write: its eleven keys all carry the same serial, at least the last one it reported done.
TEST(SaveCrash, AKilledWriterLeavesOneWholeRecord) {
  std::mt19937 random(std::random_device{}());
  const auto folder = std::filesystem::temp_directory_path() / ("vk_save_crash_" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string store = (folder / "store.db").string();
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      dup2(pipeFds[1], STDOUT_FILENO);
      close(pipeFds[0]);
      execl(VK_SAVE_WRITER, VK_SAVE_WRITER, store.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(pipeFds[1]);
    FILE* out = fdopen(pipeFds[0], "r");
    // The kill lands somewhere in the frames after a random number of reported commits.
    const int wanted = std::uniform_int_distribution<int>(1, 300)(random);
    long lastDone = -1;
    for (int seen = 0; seen < wanted; ++seen) {
      long n = 0;
      if (fscanf(out, "%ld", &n) != 1) break;
      lastDone = n;
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    fclose(out);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended on its own";
    ASSERT_GE(lastDone, 0) << "the writer reported no commit";

    eng::RuntimeOptions o;
    o.storePath = store;
    o.echoLevel = eng::LogLevel::Off;
    RegisterCoreTypes();
    eng::Runtime reader(o);
    LoadScene(reader, "check", json::array({Obj("QuarnelManager"), Obj("GameManager"), Obj("PlayerSave")}));
    const PlayerSaveData r = Quarnel(reader).playerSave->ReadData(RecordKey("U", "K", "N"));
    const long n = r.FPSItemIndex;
    EXPECT_GE(n, lastDone);
    EXPECT_EQ(r.UID, "U");
    EXPECT_EQ(r.PlayerName, "N");
    EXPECT_EQ(r.CharacterKey, "K");
    EXPECT_EQ(r.ItemData, "QN" + std::to_string(n));
    EXPECT_EQ(r.EquipData, std::to_string(n));
    EXPECT_EQ(r.Position, std::to_string(n) + "]0]0");
    EXPECT_EQ(r.LevelName, "varnoketh");
    EXPECT_EQ(r.Food, static_cast<uint8_t>(n));
    EXPECT_EQ(r.Water, static_cast<uint8_t>(n + 1));
    EXPECT_EQ(r.Health, static_cast<uint8_t>(n + 2));
  }
  std::filesystem::remove_all(folder);
}
#endif

}  // namespace
}  // namespace game
