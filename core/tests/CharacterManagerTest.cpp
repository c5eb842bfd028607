// The character manager: choosing a stored character, creating one and the presets' templates.
#include <gtest/gtest.h>

#include "core/CharacterManager.h"
#include "core/GameManager.h"
#include "core/tests/CoreTestSupport.h"
#include "engine/store/KeyValueStore.h"
#include "network/GameNetwork.h"
#include "persistence/PlayerSave.h"

namespace game {
namespace {

using nlohmann::json;
using testing::LoadScene;
using testing::MakeDevice;
using testing::Obj;

// Gives each test its own device with a menu scene, and raw pointers to the character and game
// managers in it. No presets exist until a test calls GivePresets.
class CharacterManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt = MakeDevice();
    // The QuarnelManager object is needed here: its Awake fills the registry that the lines below
    // read.
    LoadScene(*rt, "menu",
              json::array({Obj("QuarnelManager"), Obj("GameNetwork"), Obj("GameManager"), Obj("CharacterManager"),
                           Obj("PlayerSave")}));
    manager = Quarnel(*rt).characterManager.Get();
    gm = Quarnel(*rt).gameManager.Get();
    ASSERT_TRUE(manager && gm);
  }
  // Presets whose templates are distinct objects, so the chosen one can be told apart.
  void GivePresets(int count) {
    for (int i = 0; i < count; ++i) {
      std::string name = "Survivor" + std::to_string(i);
      eng::GameObject* body = rt->CreateObject(name);
      rt->templates().Add(name, *body);
      // Appends, so a test that wants an exact number of presets must clear the list first.
      manager->CharacterPresets.push_back({rt->templates().Find(name), {}, name, ""});
    }
  }

  std::unique_ptr<eng::Runtime> rt;
  CharacterManager* manager = nullptr;
  GameManager* gm = nullptr;
};

TEST_F(CharacterManagerTest, SetupClampsTheKindIntoThePresets) {
  struct Case {
    int presets, index, expected;
  };
  // With three presets the valid indices are 0 to 2: 7 and 3 drop to 2, -3 rises to 0, and 1
  // stays. A single preset turns 5 into 0.
  const Case cases[] = {{3, 7, 2}, {3, -3, 0}, {3, 3, 2}, {3, 1, 1}, {1, 5, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.index << " of " << c.presets);
    manager->CharacterPresets.clear();
    GivePresets(c.presets);
    manager->SetupCharacter({"Eva", "K7", c.index});
    EXPECT_EQ(manager->CharacterIndex, c.expected);
    EXPECT_EQ(manager->SelectedCharacter.CharacterIndex, c.index) << "the record keeps its own index";
    EXPECT_EQ(gm->UserName, "Eva");
    EXPECT_EQ(gm->CharacterKey, "K7");
    EXPECT_EQ(manager->CharacterSelected, manager->CharacterPresets[c.expected].CharacterPrefab);
  }
}

// An empty preset list ends the setup early: the record and its raw index 7 are kept, but the game
// manager still has its old name and an empty key.
TEST_F(CharacterManagerTest, WithoutPresetsOnlyTheRecordIsStored) {
  gm->UserName = "Before";
  manager->SetupCharacter({"Eva", "K7", 7});
  EXPECT_EQ(manager->CharacterIndex, 7) << "unclamped";
  EXPECT_EQ(manager->SelectedCharacter.PlayerName, "Eva");
  EXPECT_EQ(gm->UserName, "Before");
  EXPECT_EQ(gm->CharacterKey, "");
  EXPECT_FALSE(manager->CharacterSelected);
}

TEST_F(CharacterManagerTest, SetCharacterTakesTheIndexFromTheChosenRecord) {
  GivePresets(2);
  manager->SelectedCharacter = {"Ivo", "K9", 1};
  // Set to differ from the record's 1, so the result shows which of the two was used.
  manager->CharacterIndex = 0;
  manager->SetCharacter();
  EXPECT_EQ(manager->CharacterIndex, 1);
  EXPECT_EQ(gm->UserName, "Ivo");
  EXPECT_EQ(manager->CharacterSelected, manager->CharacterPresets[1].CharacterPrefab);
}

TEST_F(CharacterManagerTest, WithoutAGameManagerTheIndexIsClampedButNothingIsHandedOver) {
  GivePresets(2);
  // Empties just the registry's weak reference; the object lives on, so gm can still be read to
  // show it was not touched.
  Quarnel(*rt).gameManager.Reset();
  manager->SetupCharacter({"Eva", "K7", 9});
  EXPECT_EQ(manager->CharacterIndex, 1);
  EXPECT_EQ(gm->UserName, "");
  EXPECT_FALSE(manager->CharacterSelected);
}

TEST_F(CharacterManagerTest, CreatingWithAnEmptyNameChangesNothing) {
  gm->UserName = "Old";
  gm->CharacterKey = "OLDKEY";
  manager->SelectCreateCharacter(2);
  EXPECT_FALSE(manager->CreateCharacter(""));
  EXPECT_FALSE(manager->SaveNewCharacter("").IsSuccess);
  EXPECT_EQ(gm->UserName, "Old");
  EXPECT_EQ(gm->CharacterKey, "OLDKEY");
  // A missing key proves that nothing was written, not even an empty list.
  EXPECT_FALSE(rt->store().HasKey("CHARACTERS"));
  EXPECT_EQ(manager->characterCreate.PlayerName, "");
}

TEST_F(CharacterManagerTest, CreatingStoresTheKindChosenLastAndPlaysIt) {
  manager->SelectCreateCharacter(2);
  ASSERT_TRUE(manager->CreateCharacter("Lia"));
  EXPECT_EQ(gm->UserName, "Lia");
  ASSERT_FALSE(gm->CharacterKey.empty());
  auto stored = Quarnel(*rt).playerSave->LoadAllCharacters();
  ASSERT_EQ(stored.size(), 1u);
  // The stored record joins the typed name, the key now held by the game manager, and kind 2 from
  // the selection above.
  EXPECT_EQ(stored[0], (CharacterSaveData{"Lia", gm->CharacterKey, 2}));

  // Selecting a kind after a creation must start from a blank name and key, so Lia's do not leak
  // into the next character.
  manager->SelectCreateCharacter(0);
  EXPECT_EQ(manager->characterCreate, (CharacterSaveData{"", "", 0})) << "a fresh record for the next one";
}

TEST_F(CharacterManagerTest, CreatingNeedsTheSaveStoreAndTheGameManager) {
  struct Case {
    const char* name;
    bool dropSave, dropGameManager;
  };
  for (const Case& c : {Case{"no save store", true, false}, Case{"no game manager", false, true}}) {
    SCOPED_TRACE(c.name);
    // Builds a fresh device for each case; otherwise the save store entry emptied in the first
    // case would still be missing in the second and hide its cause.
    SetUp();
    if (c.dropSave) Quarnel(*rt).playerSave.Reset();
    if (c.dropGameManager) Quarnel(*rt).gameManager.Reset();
    // Both ways of creating are tried: this one reports failure with an empty key, CreateCharacter
    // with false.
    CreateResult r = manager->SaveNewCharacter("Rui");
    EXPECT_FALSE(r.IsSuccess);
    EXPECT_EQ(r.CharacterKey, "");
    EXPECT_FALSE(manager->CreateCharacter("Rui"));
    EXPECT_FALSE(rt->store().HasKey("CHARACTERS"));
    EXPECT_EQ(gm->UserName, "");
  }
}

// Two characters are stored so that removing the first also shows the second is left intact.
TEST_F(CharacterManagerTest, RemovingGoesThroughTheSaveStore) {
  ASSERT_TRUE(manager->CreateCharacter("Ana"));
  ASSERT_TRUE(manager->CreateCharacter("Bia"));
  auto stored = Quarnel(*rt).playerSave->LoadAllCharacters();
  ASSERT_EQ(stored.size(), 2u);
  manager->RemoveCharacter(stored[0]);
  auto left = Quarnel(*rt).playerSave->LoadAllCharacters();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].PlayerName, "Bia");

  Quarnel(*rt).playerSave.Reset();
  manager->RemoveCharacter(left[0]);  // no store: nothing happens
  // The stored list puts a comma before the key, so one remaining character reads as a comma
  // followed by its key. Finding Bia's key there shows the second removal had no effect.
  EXPECT_EQ(rt->store().GetString("CHARACTERS"), "," + left[0].CharacterKey);
}

// Four presets holding templates 0, 1, 0 and none must register two templates, in the order of
// their first appearance.
TEST_F(CharacterManagerTest, EveryPresetsTemplateMayBeCreatedOverTheNetwork) {
  GivePresets(2);
  manager->CharacterPresets.push_back(manager->CharacterPresets[0]);  // the same template twice
  manager->CharacterPresets.push_back({});                           // and a preset without one
  GameNetwork* net = Quarnel(*rt).gameNetwork.Get();
  // Removes whatever was registered earlier, so the count of two comes from the manager's Start
  // alone.
  net->spawnPrefabs.clear();
  rt->Step(0.02f);  // Start
  ASSERT_EQ(net->spawnPrefabs.size(), 2u);
  EXPECT_EQ(net->spawnPrefabs[0], manager->CharacterPresets[0].CharacterPrefab);
  EXPECT_EQ(net->spawnPrefabs[1], manager->CharacterPresets[1].CharacterPrefab);
}

}  // namespace
}  // namespace game
