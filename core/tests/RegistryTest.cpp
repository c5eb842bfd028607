// The registry bootstrap: which entries a scene fills, and what survives a scene change.
#include <gtest/gtest.h>

#include "core/CharacterManager.h"
#include "core/GameManager.h"
#include "core/LevelManager.h"
#include "core/QuarnelManager.h"
#include "core/tests/CoreTestSupport.h"
#include "items/ItemData.h"
#include "items/ItemManager.h"
#include "items/PlayerHUDCanvas.h"
#include "network/GameNetwork.h"
#include "persistence/PlayerSave.h"

namespace game {
namespace {

using testing::LoadScene;
using testing::MakeDevice;
using testing::Obj;
using nlohmann::json;

// Filled by position, here, in Present and in the case table, so a change in the order of the
// fields must be made in all three. Only playerManager has a default, which lets the rows without
// it stop after five values.
struct EntriesPresent {
  bool gameNetwork, gameManager, characterManager, playerSave, levelManager, playerManager = false;
};

// An entry converts to false both when it was never filled and when the object it names is gone,
// so this tells what can be used, not what was once found.
EntriesPresent Present(const QuarnelEntries& q) {
  return {bool(q.gameNetwork), bool(q.gameManager), bool(q.characterManager), bool(q.playerSave),
          bool(q.levelManager), bool(q.playerManager)};
}

struct BootstrapCase {
  const char* name;
  json objects;
  EntriesPresent expected;
};

TEST(RegistryBootstrap, FillsTheEntriesOfTheManagersInTheScene) {
  const BootstrapCase cases[] = {
      // The bootstrap comes first in the file: every object of the scene exists before it wakes.
      {"every manager",
       json::array({Obj("QuarnelManager"), Obj("GameNetwork"), Obj("GameManager"), Obj("CharacterManager"),
                    Obj("PlayerSave"), Obj("LevelManager"), Obj("PlayerManager")}),
       {true, true, true, true, true, true}},
      {"only the game manager", json::array({Obj("QuarnelManager"), Obj("GameManager")}),
       {false, true, false, false, false}},
      {"a world without menus", json::array({Obj("LevelManager"), Obj("PlayerSave"), Obj("QuarnelManager")}),
       {false, false, false, true, true}},
      {"nothing but the bootstrap", json::array({Obj("QuarnelManager")}), {false, false, false, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto rt = MakeDevice("2.7.1");
    // No frame is stepped before the checks: the bootstrap must have filled the entries by the
    // time the load returns. The third case lists it last, so its place in the file must not
    // matter.
    LoadScene(*rt, "menu", c.objects);
    const QuarnelEntries& q = Quarnel(*rt);
    EntriesPresent got = Present(q);
    EXPECT_EQ(got.gameNetwork, c.expected.gameNetwork);
    EXPECT_EQ(got.gameManager, c.expected.gameManager);
    EXPECT_EQ(got.characterManager, c.expected.characterManager);
    EXPECT_EQ(got.playerSave, c.expected.playerSave);
    EXPECT_EQ(got.levelManager, c.expected.levelManager);
    EXPECT_EQ(got.playerManager, c.expected.playerManager);
    // The version given to MakeDevice has to arrive in the registry, whichever managers the scene
    // has.
    EXPECT_EQ(q.GameKeyVersion, "2.7.1");
    // Types not in the build are never found.
    EXPECT_FALSE(q.aiManager);
    EXPECT_FALSE(q.Hud);
    // Being filled is not enough: the entry must name the scene's own manager.
    if (c.expected.levelManager) {
      EXPECT_EQ(q.levelManager.Get(), rt->FindObjectOfType<LevelManager>());
    }
  }
}

TEST(RegistryBootstrap, FindsTheItemCatalogueAndTheDisplay) {
  auto rt = MakeDevice();
  eng::Runtime::Scope scope(*rt);
  ItemManager* items = rt->CreateObject("Items")->AddComponent<ItemManager>();
  PlayerHUDCanvas* hud = rt->CreateObject("HUD")->AddComponent<PlayerHUDCanvas>();
  // Created last on purpose. Objects made one at a time do not exist together as those of a loaded
  // scene do, and the entries are checked without a frame in between, so the two above must
  // already be there.
  rt->CreateObject("Registry")->AddComponent<QuarnelManager>();
  EXPECT_EQ(Quarnel(*rt).itemManager.Get(), items);
  EXPECT_EQ(Quarnel(*rt).Hud.Get(), hud);
}

TEST(RegistryBootstrap, EntriesPointAtTheCurrentScenesManagers) {
  auto rt = MakeDevice();
  LoadScene(*rt, "menu", json::array({Obj("QuarnelManager"), Obj("GameManager"), Obj("LevelManager"),
                                      Obj("CharacterManager"), Obj("PlayerSave")}));
  // A reference, so the same variable shows the entries as the second load leaves them.
  QuarnelEntries& q = Quarnel(*rt);
  GameManager* gm = q.gameManager.Get();
  // Kept only to compare with later; this manager goes away with the menu scene, so the pointer
  // must not be followed after the next load.
  LevelManager* menuLevels = q.levelManager.Get();
  ASSERT_TRUE(gm && menuLevels);

  LoadScene(*rt, "world", json::array({Obj("QuarnelManager"), Obj("LevelManager")}));
  rt->Step(0.02f);
  EXPECT_EQ(q.gameManager.Get(), gm) << "the game manager survives and is found again";
  // Tested first, because an empty entry would also differ from the old pointer and let the next
  // check pass.
  ASSERT_TRUE(q.levelManager);
  EXPECT_NE(q.levelManager.Get(), menuLevels);
  EXPECT_FALSE(q.characterManager) << "absent from the new scene, so empty";
  EXPECT_FALSE(q.playerSave);
}

TEST(RegistryBootstrap, ASceneWithoutBootstrapKeepsOldEntriesThatTestEmpty) {
  auto rt = MakeDevice("3.0.0");
  LoadScene(*rt, "menu", json::array({Obj("QuarnelManager"), Obj("GameManager"), Obj("LevelManager"),
                                      Obj("CharacterManager"), Obj("PlayerSave")}));
  QuarnelEntries& q = Quarnel(*rt);
  GameManager* gm = q.gameManager.Get();
  ASSERT_TRUE(q.levelManager && q.characterManager && q.playerSave);

  // This scene has a LevelManager but no bootstrap, so nobody puts the new one into the registry
  // and the entry stays with the old.
  LoadScene(*rt, "bare", json::array({Obj("LevelManager")}));
  rt->Step(0.02f);
  EXPECT_FALSE(q.levelManager) << "the entry still names the menu's manager, which is gone";
  EXPECT_FALSE(q.characterManager);
  EXPECT_FALSE(q.playerSave);
  // The game manager outlives the scene change, so its entry still holds without being filled
  // again.
  EXPECT_EQ(q.gameManager.Get(), gm);
  EXPECT_EQ(q.GameKeyVersion, "3.0.0");
}

TEST(RegistryBootstrap, EachDeviceHasItsOwnRegistry) {
  auto host = MakeDevice();
  auto client = MakeDevice();
  // The two devices get different managers on purpose: with shared entries, a manager of one would
  // show up in the other.
  LoadScene(*host, "menu", json::array({Obj("QuarnelManager"), Obj("GameManager")}));
  LoadScene(*client, "menu", json::array({Obj("QuarnelManager"), Obj("LevelManager")}));
  EXPECT_TRUE(Quarnel(*host).gameManager);
  EXPECT_FALSE(Quarnel(*host).levelManager);
  EXPECT_FALSE(Quarnel(*client).gameManager);
  EXPECT_TRUE(Quarnel(*client).levelManager);
}

// FindAndKeep returns what the entry holds and searches the device only when the entry is empty,
// keeping what it finds. A failed search is not remembered, so calling it before the manager
// exists does no harm.
TEST(RegistryLookUp, AnEmptyEntryLooksAgainUntilItFindsOne) {
  auto rt = MakeDevice();
  eng::Ref<LevelManager> entry;
  EXPECT_EQ(FindAndKeep(*rt, entry), nullptr);
  EXPECT_FALSE(entry);

  LevelManager* first = rt->CreateObject("Levels")->AddComponent<LevelManager>();
  EXPECT_EQ(FindAndKeep(*rt, entry), first) << "looked again at the next call";
  rt->CreateObject("More")->AddComponent<LevelManager>();
  EXPECT_EQ(FindAndKeep(*rt, entry), first) << "once found it is kept";

  // With its object gone the entry tests empty, so the next call searches again and finds the
  // manager on "More", the only one left.
  rt->DestroyImmediate(&first->gameObject());
  LevelManager* second = FindAndKeep(*rt, entry);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
}

}  // namespace
}  // namespace game
