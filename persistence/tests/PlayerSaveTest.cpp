// The save store's character list and device identity.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>

#include "core/GameManager.h"
#include "core/tests/CoreTestSupport.h"
#include "engine/runtime/Format.h"
#include "engine/store/KeyValueStore.h"
#include "persistence/PlayerSave.h"

namespace game {
namespace {

using nlohmann::json;
using testing::LoadScene;
using testing::MakeDevice;
using testing::Obj;

// Gives each test its own device with a menu scene and the PlayerSave found through Quarnel. SetUp
// steps no frame, so a test can still change the store or the game manager before the identity is
// dealt with on the first Step.
class PlayerSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt = MakeDevice();
    LoadScene(*rt, "menu", json::array({Obj("QuarnelManager"), Obj("GameManager"), Obj("PlayerSave")}));
    save = Quarnel(*rt).playerSave.Get();
    // A fatal failure in SetUp keeps the test body from running with a null pointer.
    ASSERT_NE(save, nullptr);
  }
  eng::KeyValueStore& store() { return rt->store(); }
  // Uses EXPECT because gtest's fatal assertions cannot be used in a function that returns a
  // value. CreateCharacter fills the key into c, which starts with none.
  std::string Create(const std::string& name, int kind = 0) {
    CharacterSaveData c{name, "", kind};
    CreateResult r = save->CreateCharacter(c);
    EXPECT_TRUE(r.IsSuccess);
    EXPECT_EQ(c.CharacterKey, r.CharacterKey) << "the record is given its key";
    return r.CharacterKey;
  }

  std::unique_ptr<eng::Runtime> rt;
  PlayerSave* save = nullptr;
};

// Only the key tells the two apart; the kinds 1 and 2 show that each key leads to its own entry.
TEST_F(PlayerSaveTest, TwoCharactersOfOneNameGetTwoKeysInCreationOrder) {
  const std::string k1 = Create("Ana", 1);
  const std::string k2 = Create("Ana", 2);
  EXPECT_NE(k1, k2);
  EXPECT_EQ(store().GetString("CHARACTERS"), "," + k1 + "," + k2);
  EXPECT_EQ(store().GetString("CHARACTER_" + k2), "Ana");
  EXPECT_EQ(store().GetInt("CharacterIndex_" + k2), 2);
  auto all = save->LoadAllCharacters();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0], (CharacterSaveData{"Ana", k1, 1}));
  EXPECT_EQ(all[1], (CharacterSaveData{"Ana", k2, 2}));
}

TEST_F(PlayerSaveTest, RemovingTheMiddleCharacterKeepsTheOthersAndItsSaveRecords) {
  const std::string k1 = Create("A"), k2 = Create("B"), k3 = Create("C");
  // Spells out one entry's key, the prefix "ITEM_" before RecordKey("U1", k2, "B"), to show that
  // the record outlives the character's removal from the list.
  const std::string recordKey = "ITEM_U1_varnoketh_" + k2 + "_B";
  store().SetString(recordKey, "QN0,1|");
  save->RemoveCharacter({"B", k2, 0});
  EXPECT_EQ(store().GetString("CHARACTERS"), "," + k1 + "," + k3);
  EXPECT_FALSE(store().HasKey("CHARACTER_" + k2));
  EXPECT_FALSE(store().HasKey("CharacterIndex_" + k2));
  EXPECT_TRUE(store().HasKey("CHARACTER_" + k1));
  EXPECT_EQ(store().GetString(recordKey), "QN0,1|");
}

TEST_F(PlayerSaveTest, TheListSkipsKeysWithoutANameAndEmptyParts) {
  struct Case {
    const char* list;
    std::vector<std::string> names;
  };
  store().SetString("CHARACTER_K1", "Ana");
  store().SetString("CHARACTER_K3", "");  // a name that was never written properly
  store().SetString("CHARACTER_K4", "Dan");
  const Case cases[] = {
      {",K1,K2,K4", {"Ana", "Dan"}},  // K2 has no name key at all
      {",K1,,K3,K4,", {"Ana", "Dan"}},
      {"K4", {"Dan"}},
      {"", {}},
      {",,,", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    // Each case replaces only the list; the names stored above stay. In ",K1,,K3,K4," the empty
    // parts and the empty-named K3 drop out, leaving Ana and Dan.
    store().SetString("CHARACTERS", c.list);
    std::vector<std::string> names;
    for (auto& ch : save->LoadAllCharacters()) names.push_back(ch.PlayerName);
    EXPECT_EQ(names, c.names);
  }
  EXPECT_EQ(save->LoadCharacter("K2"), CharacterSaveData{}) << "an empty record for an unknown key";
}

TEST_F(PlayerSaveTest, ATakenKeyIsNotOverwritten) {
  ASSERT_TRUE(save->SaveCharacter({"Ana", "K1", 1}));
  EXPECT_FALSE(save->SaveCharacter({"Bia", "K1", 2}));
  EXPECT_EQ(save->LoadCharacter("K1"), (CharacterSaveData{"Ana", "K1", 1}));
  EXPECT_FALSE(store().HasKey("CHARACTERS")) << "saving alone does not list the character";
}

TEST_F(PlayerSaveTest, IdentityIsThreeUpperCaseHexNumbers) {
  // Two steps of 0.25 s make 500000 microseconds, which is 7A120 in hexadecimal.
  rt->Step(0.25f);
  rt->Step(0.25f);
  const auto before = std::chrono::system_clock::now();
  const std::string id = save->GetUniqueID();
  std::smatch m;
  ASSERT_TRUE(std::regex_match(id, m, std::regex("([0-9A-F]+)-([0-9A-F]+)-([0-9A-F]+)"))) << id;
  // Seconds since 1970-01-01 08:00 UTC.
  const double expected = std::chrono::duration<double>(before.time_since_epoch()).count() - 8 * 3600;
  // The clock is read just before the identity is made, so the tolerance absorbs the delay and the
  // cut to whole seconds.
  EXPECT_NEAR(static_cast<double>(std::stoll(m[1].str(), nullptr, 16)), expected, 5.0);
  EXPECT_EQ(m[2].str(), "7A120") << "half a second of running time, in microseconds";
  EXPECT_LT(std::stoll(m[3].str(), nullptr, 16), 1000000000);
  // No frame runs between the two calls, so the running time is the same; within one second only
  // the random number can differ.
  EXPECT_NE(save->GetUniqueID(), id);
}

TEST_F(PlayerSaveTest, TheRunningTimeKeepsItsLow32BitsPastItsRange) {
  // 3000 s are 3000000000 microseconds, B2D05E00 in hexadecimal: above the signed 32-bit maximum
  // of 2147483647 but still within 32 bits.
  rt->Step(3000.0f);
  const std::string id = save->GetUniqueID();
  EXPECT_EQ(eng::fmt::Split(id, '-').at(1), "B2D05E00") << id;
}

TEST_F(PlayerSaveTest, TheDeviceIdentityIsMadeOnceAndKept) {
  rt->Step(0.02f);
  GameManager* gm = Quarnel(*rt).gameManager.Get();
  const std::string made = gm->UserID;
  EXPECT_FALSE(made.empty());
  EXPECT_EQ(store().GetString("UID"), made);
  EXPECT_TRUE(rt->log().Contains("UID is not assigned"));
  // Only a short tag of the identity reaches the log: the identity is the key to the player's records.
  EXPECT_TRUE(rt->log().Contains("UID is generated " + PlayerSave::IdentityTag(made)));
  EXPECT_FALSE(rt->log().Contains(made)) << "the identity is never logged in the clear";

  // The next run of the application reads it back.
  auto next = MakeDevice();
  // The identity is put into the new device's store before its first Step, as an earlier run would
  // have left it.
  next->store().SetString("UID", made);
  LoadScene(*next, "menu", json::array({Obj("QuarnelManager"), Obj("GameManager"), Obj("PlayerSave")}));
  next->Step(0.02f);
  EXPECT_EQ(Quarnel(*next).gameManager->UserID, made);
  EXPECT_TRUE(next->log().Contains("UID is " + PlayerSave::IdentityTag(made)));
  EXPECT_FALSE(next->log().Contains(made));
  EXPECT_FALSE(next->log().Contains("UID is generated"));
}

TEST_F(PlayerSaveTest, AnIdentityAlreadyHeldIsLeftAlone) {
  // Set before the first Step, so an identity is already in place and none is made or stored.
  Quarnel(*rt).gameManager->UserID = "ABC-1-2";
  rt->Step(0.02f);
  EXPECT_EQ(Quarnel(*rt).gameManager->UserID, "ABC-1-2");
  EXPECT_FALSE(store().HasKey("UID"));
  EXPECT_FALSE(rt->log().Contains("UID is not assigned"));
}

}  // namespace
}  // namespace game
