// Named panels and the menu's buttons on a small menu of their own: one current page, the previous
// page, toggling, and buttons that need the network manager doing nothing without it.
#include <gtest/gtest.h>

#include "characters/CharacterTypes.h"
#include "characters/FPSWeaponEquipment.h"
#include "core/ChangeTeste.h"
#include "core/GameManager.h"
#include "core/MainMenuManager.h"
#include "core/tests/CoreTestSupport.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Ui.h"

namespace game {
namespace {

using nlohmann::json;
using testing::LoadScene;
using testing::MakeDevice;
using testing::Obj;

// A page is an object with a PanelInstance, and the object's name is the name the menu opens it
// by.
json Page(const std::string& name) { return {{"name", name}, {"components", json::array({{{"type", "PanelInstance"}}})}}; }

// Loads a menu with three pages, with or without a network manager, and steps one frame so that
// tests start from a settled menu.
struct Menu {
  std::unique_ptr<eng::Runtime> rt = MakeDevice();
  MainMenuManager* menu = nullptr;
  explicit Menu(bool withNetwork) {
    json objects = json::array({Obj("QuarnelManager"), Obj("GameManager"), Page("Welcome"), Page("LoadCharacter"),
                                Page("FindGame")});
    if (withNetwork) objects.push_back(Obj("GameNetwork"));
    // Listed after the page objects it names. The first entry of Pages is the one that opens by
    // itself.
    objects.push_back({{"name", "Menu"},
                       {"components", json::array({{{"type", "MainMenuManager"},
                                                    {"Pages", {"Welcome", "LoadCharacter", "FindGame"}}}})}});
    LoadScene(*rt, "menu", objects);
    menu = rt->FindObjectOfType<MainMenuManager>();
    rt->Step(0.02f);
  }
  // Counts on Find passing over inactive objects: the object of a closed page still exists, but is
  // not found.
  bool Shown(const std::string& name) { return rt->Find(name) != nullptr; }
};

TEST(Panels, OnePageIsCurrentAndThePreviousOneIsRemembered) {
  Menu m(true);
  EXPECT_EQ(m.menu->CurrentPanelName(), "Welcome") << "the first page opens at creation";
  m.menu->OpenPreviousPanel();
  EXPECT_EQ(m.menu->CurrentPanelName(), "Welcome") << "nothing before the first page";
  m.menu->OpenPanelByName("LoadCharacter");
  EXPECT_TRUE(m.Shown("LoadCharacter"));
  EXPECT_FALSE(m.Shown("Welcome"));
  m.menu->OpenPanelByName("Nowhere");
  EXPECT_EQ(m.menu->CurrentPanelName(), "LoadCharacter") << "an unknown name opens nothing";
  m.menu->OpenPreviousPanel();
  EXPECT_EQ(m.menu->CurrentPanelName(), "Welcome");
  EXPECT_TRUE(m.Shown("Welcome"));

  // The result is the state after the call: the first call opens the page and gives true, the
  // second closes it and gives false.
  EXPECT_TRUE(m.menu->TogglePanelByName("FindGame"));
  EXPECT_FALSE(m.menu->TogglePanelByName("FindGame"));
  // Closing by toggle does not go back to Welcome, the page shown before.
  EXPECT_EQ(m.menu->CurrentPanelName(), "") << "toggling the current page closes it and leaves none";
  EXPECT_FALSE(m.menu->IsPanelOpened("FindGame"));
}

TEST(Panels, TheNetworkButtonsNeedTheNetworkManager) {
  for (bool network : {true, false}) {
    SCOPED_TRACE(network ? "with a network manager" : "without one");
    Menu m(network);
    m.menu->StartSinglePlayer();
    EXPECT_EQ(m.menu->CurrentPanelName(), network ? "LoadCharacter" : "Welcome");
    // Opening a page by name works without the network manager, so both passes stand on FindGame
    // with Connect chosen. BackInicio then has a page and a start type to change, and without the
    // manager both must stay as they are.
    m.menu->OpenPanelByName("FindGame");
    m.menu->StartType = QuarnelGameType::Connect;
    m.menu->BackInicio();
    EXPECT_EQ(m.menu->CurrentPanelName(), network ? "Welcome" : "FindGame");
    EXPECT_EQ(m.menu->StartType, network ? QuarnelGameType::Single : QuarnelGameType::Connect);
  }
}

// The test override sets its weapon's damage before the first frame, and without a weapon does nothing.
TEST(WeaponOverride, SetsTheDamageOfItsWeaponOnce) {
  // The weapon is not among the types MakeDevice registers, so its types are registered here,
  // before the scene names them.
  RegisterCharacterTypes();
  auto rt = MakeDevice();
  // The last object is a ChangeTeste without a Mudar. It covers the override that has no weapon,
  // and the error count at the end of the test is its check.
  LoadScene(*rt, "override",
            json::array({{{"name", "Gun"}, {"components", json::array({{{"type", "FPSWeaponEquipment"}, {"Damage", 7}}})}},
                         {{"name", "Override"}, {"components", json::array({{{"type", "ChangeTeste"}, {"Mudar", "Gun"}}})}},
                         Obj("ChangeTeste")}));
  auto* gun = rt->FindObjectOfType<FPSWeaponEquipment>();
  ASSERT_NE(gun, nullptr);
  EXPECT_FLOAT_EQ(gun->Damage, 7.0f) << "untouched until the first frame";
  rt->Step(0.02f);
  EXPECT_FLOAT_EQ(gun->Damage, ChangeTeste::kTestDamage);
  // An override working in every frame would put its own value back during the next step.
  gun->Damage = 3.0f;
  rt->Step(0.02f);
  EXPECT_FLOAT_EQ(gun->Damage, 3.0f) << "set once, not every frame";
  EXPECT_EQ(rt->log().Count("error"), 0u);
}

}  // namespace
}  // namespace game
