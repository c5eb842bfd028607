// The game as a player starts it, headless: the start scene, the menu's buttons, character creation
// and choice, the world list, entering the world, the pause menu and leaving it again.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/GameTypes.h"
#include "economy/DailyGiftController.h"
#include "economy/GoldPremiado.h"
#include "economy/ShowGold.h"
#include "app/SettingsPanel.h"
#include "characters/CharacterSystem.h"
#include "core/CharacterCreatorCanvas.h"
#include "core/CharacterManager.h"
#include "core/FadeComponent.h"
#include "core/GameManager.h"
#include "core/GameMenu.h"
#include "core/GUICharacterPresetLoader.h"
#include "engine/ads/Ads.h"
#include "core/InterstitialAd.h"
#include "core/MainMenuManager.h"
#include "core/Quarnel.h"
#include "network/GameNetwork.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scenes.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <glm/geometric.hpp>

namespace {

using game::Quarnel;

// One device running the game's own scenes with every module, stepped at 50 frames a second.
struct Game {
  eng::Runtime rt;
  // The store is filled after the modules are added and before a scene is opened, so the menu
  // finds the values as if an earlier run had left them. With no function given the store is left
  // as it is.
  explicit Game(const std::function<void(eng::KeyValueStore&)>& storeBefore = {}) : rt(Options()) {
    eng::Runtime::Scope scope(rt);
    app::RegisterGameTypes();
    app::AddModules(rt, true);
    if (storeBefore) storeBefore(rt.store());
  }
  // Static, because it is called to construct rt before the constructor's body runs.
  static eng::RuntimeOptions Options() {
    eng::RuntimeOptions o;
    o.dataDir = VK_DATA_DIR;
    o.echoLevel = eng::LogLevel::Off;
    return o;
  }
  void Open(const std::string& scene) {
    eng::Runtime::Scope scope(rt);
    std::string error;
    // A failed ASSERT returns from this helper only; the test that called it carries on with its
    // next line.
    ASSERT_TRUE(rt.scenes().LoadSceneNow(scene, &error)) << error;
    Step();
  }
  void Step(int frames = 1) {
    eng::Runtime::Scope scope(rt);
    for (int i = 0; i < frames; ++i) rt.Step(0.02f);
  }
  // The added half rounds to the nearest frame. 4.9 / 0.02 is 245 frames, but a float quotient a
  // hair under 245 would be cut to 244 without it.
  void StepSeconds(float s) { Step(static_cast<int>(s / 0.02f + 0.5f)); }
  std::string Scene() { return rt.scenes().ActiveScene().name; }
  bool Shown(const std::string& path) const {
    eng::GameObject* o = rt.Find(path);
    // False both for an object that is not found and for one hidden by itself or by a parent, so a
    // mistyped path also passes an EXPECT_FALSE.
    return o && o->activeInHierarchy();
  }
  void Press(const std::string& path) {
    eng::Runtime::Scope scope(rt);
    eng::GameObject* o = rt.Find(path);
    ASSERT_NE(o, nullptr) << path;
    auto* button = o->GetComponent<eng::ui::Button>();
    ASSERT_NE(button, nullptr) << path;
    // Goes through the button itself, so a button that refuses the press fails the test here. The
    // frame that follows lets the press take effect before the caller looks.
    ASSERT_TRUE(button->Press()) << path << " is not live";
    Step();
  }
  void Type(const std::string& path, const std::string& text) {
    eng::GameObject* o = rt.Find(path);
    ASSERT_NE(o, nullptr) << path;
    // Replaces the whole text and steps no frame; what the field's change sets off directly can be
    // checked at once, the rest after the next Press or Step.
    o->GetComponent<eng::ui::InputField>()->SetText(text);
  }
  std::string TextOf(const std::string& path) const {
    eng::GameObject* o = rt.Find(path);
    auto* t = o ? o->GetComponent<eng::ui::Text>() : nullptr;
    // A missing object or one without a text gives a string that no check expects, so the
    // comparison fails with a readable message instead of a crash.
    return t ? t->text : "<missing>";
  }
  void Key(eng::Key key) {
    auto* input = rt.GetModule<eng::Input>();
    // The key is held for one frame and up for the next, so calling this twice with the same key
    // gives two separate presses. A call takes two frames, 0.04 s.
    input->KeyDown(key);
    Step();
    input->KeyUp(key);
    Step();
  }
  game::GameManager& gm() { return *Quarnel(rt).gameManager; }
  game::MainMenuManager* menu() { return rt.FindObjectOfType<game::MainMenuManager>(); }
  std::vector<eng::GameObject*> Badges() {
    std::vector<eng::GameObject*> out;
    // The list's panel may be hidden (a single character opens the next panel at once).
    auto* creator = rt.FindObjectOfType<game::CharacterCreatorCanvas>(true);
    if (creator && creator->Canvas) {
      // The badges come in the order of the panel's children, which the tests take as the order of
      // the list: the first stored character is at 0. The vector is a snapshot and has to be
      // fetched again after a character is made or deleted.
      for (eng::Transform* t : creator->Canvas->transform().children()) out.push_back(&t->gameObject());
    }
    return out;
  }
  game::CharacterSystem* PlayerBody() {
    for (auto* c : rt.FindObjectsOfType<game::CharacterSystem>()) {
      // Null while no body belongs to this device, as in the menu, so callers check before they
      // use it.
      if (c->isLocalPlayer()) return c;
    }
    return nullptr;
  }
};

void TwoCharacters(eng::KeyValueStore& s) {
  // Each key in the list is preceded by a comma, the first one too. The name and the kind of a
  // character stand under keys of their own that end in its list key.
  s.SetString("CHARACTERS", ",K1,K2");
  s.SetString("CHARACTER_K1", "Ana");
  s.SetInt("CharacterIndex_K1", 0);
  s.SetString("CHARACTER_K2", "Bia");
  s.SetInt("CharacterIndex_K2", 1);
}

TEST(StartScene, OpensTheMenuAfterEightSecondsAndKeepsTheAdvertisingObject) {
  Game g;
  {
    eng::Runtime::Scope scope(g.rt);
    ASSERT_EQ(g.rt.scenes().SceneNameAt(0), "start");
    ASSERT_EQ(g.rt.scenes().SceneNameAt(1), "mainmenu");
  }
  // Opening the scene already steps one frame, so the checks fall at about 4.92, 5.12, 7.82 and
  // 8.12 s: a little before and after the bar's five seconds and the scene's eight.
  g.Open("start");
  g.StepSeconds(4.9f);
  EXPECT_TRUE(g.Shown("UI/Splash/Bar")) << "the bar fills for five seconds";
  EXPECT_FALSE(g.Shown("UI/Splash/Ready"));
  g.StepSeconds(0.2f);
  EXPECT_FALSE(g.Shown("UI/Splash/Bar"));
  EXPECT_TRUE(g.Shown("UI/Splash/Ready")) << "the bar gives way to the ready line once full";
  g.StepSeconds(2.7f);
  EXPECT_EQ(g.Scene(), "start");
  g.StepSeconds(0.3f);
  EXPECT_EQ(g.Scene(), "mainmenu");
  EXPECT_TRUE(g.Shown("UI/Welcome"));
  EXPECT_FALSE(g.Shown("UI/LoadCharacter"));
  ASSERT_NE(g.rt.Find("ADInit"), nullptr) << "the advertising object outlives the start scene";
  EXPECT_NE(g.menu()->anuncio.Get(), nullptr);

  // Entering the world shows the interstitial two seconds in.
  auto* ads = g.rt.GetModule<eng::ads::AdService>();
  ASSERT_NE(ads, nullptr);
  g.Press("UI/Welcome/Play");
  g.Press("UI/EnterWorld/Enter");
  // The press has stepped one frame, so this looks at about 1.92 s and the next check at 2.12 s,
  // on either side of the two seconds.
  g.StepSeconds(1.9f);
  EXPECT_EQ(ads->Showing(), nullptr);
  g.StepSeconds(0.2f);
  ASSERT_NE(ads->Showing(), nullptr);
  EXPECT_EQ(ads->Showing()->UnitId(), "varnoketh-interstitial");
}

TEST(MainMenu, FirstStartMakesACharacterChoosesItAndEntersTheWorldOnce) {
  Game g;
  g.Open("mainmenu");
  g.Press("UI/Welcome/Play");
  EXPECT_TRUE(g.Shown("UI/EnterWorld")) << "the only character is chosen at once";
  ASSERT_EQ(g.Badges().size(), 1u);
  EXPECT_EQ(g.gm().UserName, "Survivor") << "named by the name field's default text";
  EXPECT_FALSE(g.gm().CharacterKey.empty());
  EXPECT_EQ(g.rt.store().GetInt("First"), 1);
  EXPECT_EQ(g.TextOf("UI/EnterWorld/CharacterName"), "Survivor");

  g.Press("UI/EnterWorld/Enter");
  EXPECT_TRUE(g.Shown("UI/Connecting"));
  // Called on the menu directly, since the connecting panel is up by now. The log count below
  // shows whether a second game was started.
  g.menu()->EnterWorld();  // a second press while entering
  g.StepSeconds(4.5f);
  EXPECT_EQ(g.rt.log().Count("Single Player Game"), 1) << "the second press started nothing";
  EXPECT_EQ(g.rt.Find("ADInit"), nullptr) << "no start scene in this run, so no advertisement object";
  // Together with the wait above this makes 5.5 s since the press, by which time the world has to
  // be loaded and the body in it.
  g.StepSeconds(1.0f);
  EXPECT_EQ(g.Scene(), "varnoketh");
  game::CharacterSystem* body = g.PlayerBody();
  ASSERT_NE(body, nullptr) << "the player's body is in the world";
  EXPECT_EQ(body->UserName.Get(), "Survivor");
  EXPECT_TRUE(body->IsAlive);
}

TEST(MainMenu, TwoCharactersListFiveUnitsApartAndDeletingReChooses) {
  Game g(TwoCharacters);
  g.Open("mainmenu");
  g.Press("UI/Welcome/Play");
  EXPECT_TRUE(g.Shown("UI/LoadCharacter")) << "with two characters the player chooses";
  auto badges = g.Badges();
  ASSERT_EQ(badges.size(), 2u);
  // The second badge sits one badge height and 5 units under the first: were the badges 60 high,
  // it would be at -65. The height is read from the badge, so the check holds if the badge is
  // resized.
  auto y = [](eng::GameObject* b) { return b->GetComponent<eng::ui::RectTransform>()->anchoredPosition.y; };
  const float h = badges[0]->GetComponent<eng::ui::RectTransform>()->Height();
  EXPECT_FLOAT_EQ(y(badges[0]), 0.0f);
  EXPECT_FLOAT_EQ(y(badges[1]), -(h + 5.0f));
  EXPECT_EQ(badges[0]->name, "Ana");
  auto icon = [&](eng::GameObject* b) { return b->transform().Find("Icon")->gameObject().GetComponent<eng::ui::Image>()->sprite.path; };
  EXPECT_NE(icon(badges[0]), icon(badges[1])) << "the two kinds look different";
  EXPECT_EQ(g.gm().UserName, "Ana") << "the first is chosen when the list loads";

  // A badge's object bears the character's name, which is why the path can go through "Bia".
  g.Press("UI/LoadCharacter/List/Content/Bia/Play");
  EXPECT_TRUE(g.Shown("UI/EnterWorld"));
  EXPECT_EQ(g.gm().UserName, "Bia");
  g.Press("UI/EnterWorld/Back");

  // Bia, in second place, was the chosen one when Ana is removed. One character is left, so the
  // menu chooses her and moves on to the next panel, as on a first start.
  g.Press("UI/LoadCharacter/List/Content/Ana/Delete");
  badges = g.Badges();
  ASSERT_EQ(badges.size(), 1u);
  EXPECT_EQ(badges[0]->name, "Bia");
  EXPECT_EQ(g.gm().CharacterKey, "K2") << "the character now at the chosen place";
  EXPECT_FALSE(g.rt.store().HasKey("CHARACTER_K1"));
  EXPECT_TRUE(g.Shown("UI/EnterWorld")) << "a single character is chosen at once";
  g.Press("UI/EnterWorld/Back");

  g.Press("UI/LoadCharacter/List/Content/Bia/Delete");
  EXPECT_TRUE(g.Badges().empty());
  EXPECT_TRUE(g.gm().CharacterKey.empty()) << "deleting the last clears the choice";
  // With no character there is no Enter button to press, so the call is made directly. Five
  // seconds is as long as the pause menu's test gives the world to open, so still being in the
  // menu means the start was refused and not just slow.
  g.menu()->EnterWorld();
  g.StepSeconds(5.0f);
  EXPECT_EQ(g.Scene(), "mainmenu") << "no game without a character";
  EXPECT_TRUE(g.Shown("UI/LoadCharacter"));
}

TEST(MainMenu, TheWorldPlaysTheKindOfTheChosenCharacter) {
  Game g(TwoCharacters);
  g.Open("mainmenu");
  g.Press("UI/Welcome/Play");
  g.Press("UI/LoadCharacter/List/Content/Bia/Play");
  g.Press("UI/EnterWorld/Enter");
  // The kind travels from the stored index through the choice in the menu to the body: Bia has
  // index 1, the scout, where Ana's 0 would give another body.
  g.StepSeconds(6.0f);
  ASSERT_EQ(g.Scene(), "varnoketh");
  game::CharacterSystem* body = g.PlayerBody();
  ASSERT_NE(body, nullptr);
  // rfind with position 0 matches only at the start of the name, so the object may carry something
  // after "PlayerScout".
  EXPECT_EQ(body->gameObject().name.rfind("PlayerScout", 0), 0u) << body->gameObject().name;
  EXPECT_EQ(body->CharacterKey.Get(), "K2");

  // Off the ground's edge and falling: both the body and the walking eye come back where they started.
  eng::GameObject* eye = g.rt.Find("Main Camera");
  // Both starting places are noted before the move, as the checks measure the distance back to
  // them. Three frames, 0.06 s, are all the two get to come back.
  const glm::vec3 bodyStart = body->transform().position();
  const glm::vec3 eyeStart = eye->transform().position();
  body->transform().SetPosition({150.0f, -40.0f, 150.0f});
  eye->transform().SetPosition({150.0f, -40.0f, 150.0f});
  g.Step(3);
  EXPECT_LT(glm::distance(body->transform().position(), bodyStart), 0.5f);
  EXPECT_LT(glm::distance(eye->transform().position(), eyeStart), 0.5f);
}

TEST(MainMenu, AStoredKindOutsideThePresetsShowsNoIcon) {
  Game g([](eng::KeyValueStore& s) {
    TwoCharacters(s);
    // There are two presets, at 0 and 1, so 7 lies past the end and -2 before the beginning. These
    // lines come after TwoCharacters because they overwrite the kinds it stores.
    s.SetInt("CharacterIndex_K2", 7);
    s.SetInt("CharacterIndex_K1", -2);
  });
  g.Open("mainmenu");
  g.Press("UI/Welcome/Play");
  ASSERT_EQ(g.Badges().size(), 2u);
  for (eng::GameObject* b : g.Badges()) {
    SCOPED_TRACE(b->name);
    EXPECT_TRUE(b->transform().Find("Icon")->gameObject().GetComponent<eng::ui::Image>()->sprite.path.empty());
  }
  // A list place that holds no character removes nothing.
  auto* creator = g.rt.FindObjectOfType<game::CharacterCreatorCanvas>(true);
  // Two characters fill the places 0 and 1: 2 is the first place past the end and -1 the one
  // before the start. Neither call may change the stored list or the badges.
  creator->RemoveCharacter(2);
  creator->RemoveCharacter(-1);
  g.Step();
  EXPECT_EQ(g.rt.store().GetString("CHARACTERS"), ",K1,K2");
  EXPECT_EQ(g.Badges().size(), 2u);
}

TEST(MainMenu, ThePresetStripIsCentredAndATilePicksTheKindOfTheNextCharacter) {
  Game g(TwoCharacters);
  g.Open("mainmenu");
  g.Press("UI/Welcome/Play");
  g.Press("UI/LoadCharacter/New");
  auto tiles = g.rt.Find("UI/NewCharacter/Strip/Content")->transform().children();
  ASSERT_EQ(tiles.size(), 2u);
  // View 800 wide, tiles 150 wide with 5 between: margin (800 - 310) / 2 = 245, centres at 245 + 75 and 155 on.
  auto x = [](eng::Transform* t) { return t->gameObject().GetComponent<eng::ui::RectTransform>()->anchoredPosition.x; };
  EXPECT_FLOAT_EQ(x(tiles[0]), 320.0f);
  EXPECT_FLOAT_EQ(x(tiles[1]), 475.0f);
  EXPECT_EQ(tiles[1]->Find("Name")->gameObject().GetComponent<eng::ui::Text>()->text, "Scout");
  // The tile is pressed under whatever name its object was given. The press picks the kind; the
  // hover after it brings up the description.
  g.Press("UI/NewCharacter/Strip/Content/" + tiles[1]->gameObject().name);
  tiles[1]->gameObject().GetComponent<game::GUICharacterPreset>()->Hover();
  EXPECT_EQ(g.TextOf("UI/NewCharacter/Description"), "Light on the feet: the one who finds the supplies first.");
  EXPECT_EQ(Quarnel(g.rt).characterManager->characterCreate.CharacterIndex, 1);
  EXPECT_EQ(tiles[1]->gameObject().GetComponent<game::GUICharacterPreset>()->Index, 1);
  g.Type("UI/NewCharacter/Name", "Dara");
  g.Press("UI/NewCharacter/Create");
  // ",K1,K2," is seven characters long, so whatever follows is the key made for the new character.
  // The key is not known beforehand and has to be read back to find the kind stored under it.
  EXPECT_EQ(g.rt.store().GetString("CHARACTERS").substr(0, 7), ",K1,K2,");
  const std::string key = g.rt.store().GetString("CHARACTERS").substr(7);
  EXPECT_EQ(g.rt.store().GetInt("CharacterIndex_" + key), 1) << "a scout";
}

TEST(MainMenu, NamesTheRulesRefuseAreExplainedAndMakeNoCharacter) {
  Game g(TwoCharacters);
  g.Open("mainmenu");
  g.Press("UI/Welcome/Play");
  g.Press("UI/LoadCharacter/New");
  ASSERT_TRUE(g.Shown("UI/NewCharacter"));
  // Each name breaks one rule. The second has 25 letters, one more than allowed, and the last has
  // a tab inside, where trimming the ends would not remove it.
  const struct {
    const char* name;
    const char* message;
  } cases[] = {
      {"   ", "Type a name for the character"},
      {"abcdefghijklmnopqrstuvwxy", "A name has at most 24 characters"},
      {"Ana|Bia", "A name cannot hold | , ^ ] [ < or >"},
      {"Ana^1", "A name cannot hold | , ^ ] [ < or >"},
      {"<b>Ana</b>", "A name cannot hold | , ^ ] [ < or >"},
      {"Ana\tBia", "A name cannot hold control characters"},
  };
  // A refused name leaves the panel open, so the next case types over the old name without opening
  // it again. The stored list is compared as a whole, so a character made by mistake in one case
  // would fail the later ones too.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g.Type("UI/NewCharacter/Name", c.name);
    g.Press("UI/NewCharacter/Create");
    EXPECT_EQ(g.rt.store().GetString("CHARACTERS"), ",K1,K2");
    EXPECT_TRUE(g.Shown("UI/NewCharacter")) << "the player stays to mend the name";
    EXPECT_EQ(g.TextOf("UI/NewCharacter/Message"), c.message);
  }
  // The spaces at both ends are dropped before the name is kept, and the new character goes to the
  // end of the list, at place 2.
  g.Type("UI/NewCharacter/Name", "  Cora  ");
  g.Press("UI/NewCharacter/Create");
  EXPECT_TRUE(g.Shown("UI/LoadCharacter"));
  ASSERT_EQ(g.Badges().size(), 3u);
  EXPECT_EQ(g.Badges()[2]->name, "Cora") << "kept trimmed";
}

TEST(MainMenu, TheWorldListStoresStartSceneAndAnUnknownOneFallsBack) {
  Game g;
  g.Open("mainmenu");
  g.Press("UI/Welcome/Play");
  g.Press("UI/EnterWorld/ChooseWorld");
  ASSERT_TRUE(g.Shown("UI/SelectLevel"));
  auto rows = g.rt.Find("UI/SelectLevel/List/Content")->transform().children();
  ASSERT_EQ(rows.size(), 2u) << "the town and the death-match arena";
  // Pressing a row both stores the world's scene under "StartScene" and closes the list, so the
  // checks below cover the stored value, the panel and the picture.
  g.Press("UI/SelectLevel/List/Content/" + rows[0]->gameObject().name);
  EXPECT_EQ(g.rt.store().GetString("StartScene"), "varnoketh");
  EXPECT_TRUE(g.Shown("UI/EnterWorld")) << "back where the list was opened from";
  EXPECT_EQ(g.rt.Find("UI/EnterWorld/WorldIcon")->GetComponent<eng::ui::Image>()->sprite.path,
            "textures/world_varnoketh.png") << "the remembered world's picture";

  // A second device whose store names a world that is not in the list. The name is put there
  // before the menu opens, and the menu has to replace it with a world it knows.
  Game stale([](eng::KeyValueStore& s) { s.SetString("StartScene", "nowhere"); });
  stale.Open("mainmenu");
  EXPECT_EQ(stale.menu()->SceneStart, "varnoketh");
}

TEST(InGameMenu, EscapeTwiceRestoresThePointerLockAndDisconnectReturnsToTheMenu) {
  Game g;
  g.Open("mainmenu");
  g.Press("UI/Welcome/Play");
  g.Press("UI/EnterWorld/Enter");
  g.StepSeconds(5.0f);
  ASSERT_EQ(g.Scene(), "varnoketh");
  auto* input = g.rt.GetModule<eng::Input>();
  auto* pause = g.rt.FindObjectOfType<game::GameMenu>();
  ASSERT_NE(pause, nullptr);
  // The lock is set by hand so that the state before the pause is known: the first Escape has to
  // release it and the second has to give it back.
  input->SetPointerLocked(true);
  g.Key(eng::Key::Escape);
  EXPECT_TRUE(pause->Toggle);
  EXPECT_FALSE(input->PointerLocked());
  g.Key(eng::Key::Escape);
  EXPECT_FALSE(pause->Toggle);
  EXPECT_TRUE(input->PointerLocked());

  g.Key(eng::Key::Escape);
  {
    // The component is called directly here, so the scope is entered by hand; Step, Press and Key
    // enter it themselves.
    eng::Runtime::Scope scope(g.rt);
    pause->OpenSettings();
  }
  g.Step();
  EXPECT_TRUE(g.Shown("PauseUI/Settings")) << "the settings, in the world";
  // Toggle stands for the menu panel alone and is off while the settings are up, whereas
  // PauseMenuOpen still answers yes. Code that asks whether the pointer may be locked has to use
  // the latter.
  EXPECT_FALSE(pause->Toggle);
  EXPECT_TRUE(game::PauseMenuOpen(g.rt)) << "a click on the panel does not lock the pointer";
  // Escape goes back one level at a time, from the settings to the menu and not straight into the
  // game, so the pointer stays free.
  g.Key(eng::Key::Escape);
  EXPECT_FALSE(g.Shown("PauseUI/Settings"));
  EXPECT_TRUE(pause->Toggle) << "Escape on the settings goes back to the menu";
  EXPECT_FALSE(input->PointerLocked());
  {
    eng::Runtime::Scope scope(g.rt);
    pause->Disconnect();
  }
  g.StepSeconds(0.5f);
  EXPECT_EQ(g.Scene(), "mainmenu");
  EXPECT_FALSE(input->PointerLocked());
  EXPECT_TRUE(g.Shown("UI/Welcome"));
}

TEST(MainMenu, HostingOnlineAndJoiningByAddressTakeTheFieldsTheyShow) {
  Game g(TwoCharacters);
  g.Open("mainmenu");
  auto* network = Quarnel(g.rt).gameNetwork.Get();
  g.Press("UI/Welcome/HostOnline");
  ASSERT_TRUE(g.Shown("UI/HostSetup"));
  g.Type("UI/HostSetup/MatchName", "Night shift");
  g.Type("UI/HostSetup/Password", "ember-42");
  // The match name and password are looked for on the network object only after Continue, and
  // choosing to host leads on to the character list as playing alone does.
  g.Press("UI/HostSetup/Continue");
  EXPECT_TRUE(g.Shown("UI/LoadCharacter"));
  EXPECT_EQ(g.menu()->StartType, game::QuarnelGameType::HostOnline);
  EXPECT_EQ(network->matchName, "Night shift");
  EXPECT_EQ(network->HostPassword, "ember-42");

  g.Press("UI/LoadCharacter/Back");
  g.Press("UI/Welcome/JoinAddress");
  ASSERT_TRUE(g.Shown("UI/JoinAddress"));
  g.Type("UI/JoinAddress/Address", "192.168.1.20");
  // The port is checked right after typing, without a frame or a press. A reading that stopped at
  // the x would have made it 77.
  g.Type("UI/JoinAddress/Port", "77x");  // not a number: the port stays
  EXPECT_EQ(network->networkPort, 7777);
  g.Type("UI/JoinAddress/Port", "7800");
  g.Press("UI/JoinAddress/Continue");
  EXPECT_EQ(g.menu()->StartType, game::QuarnelGameType::Connect);
  EXPECT_EQ(network->networkAddress, "192.168.1.20");
  EXPECT_EQ(network->networkPort, 7800);

  // The start type went from hosting to connecting; going back has to reset it, or the next Play
  // would still try to join the address.
  g.Press("UI/LoadCharacter/Back");
  EXPECT_EQ(g.menu()->StartType, game::QuarnelGameType::Single) << "back to the welcome panel is back to playing alone";
  g.Press("UI/Welcome/FindGame");
  EXPECT_TRUE(g.Shown("UI/FindGame")) << "the match list";
}

TEST(MainMenu, TheSettingsPanelShowsTheFileAndWritesBackOnlyGoodValues) {
  const std::string file = (std::filesystem::temp_directory_path() / ("vk_settings_" + std::to_string(getpid()) + ".json")).string();
  {
    std::ofstream out(file);
    // Every value here is there to be recognised later. vsync has no field on the panel, so it
    // shows whether saving keeps what the panel does not show.
    out << R"({"fullscreen": false, "resolution": "1600x900", "mouseSensitivity": 2.5, "volume": 0.5, "vsync": false})";
  }
  Game g;
  // The path is set before the menu opens, so that the panel reads this file and Save writes to
  // it.
  app::SettingsFileOf(g.rt).path = file;
  g.Open("mainmenu");
  g.Press("UI/Welcome/Settings");
  ASSERT_TRUE(g.Shown("UI/Settings"));
  auto field = [&](const char* path) { return g.rt.Find(path)->GetComponent<eng::ui::InputField>()->text(); };
  EXPECT_EQ(field("UI/Settings/Resolution"), "1600x900");
  EXPECT_EQ(field("UI/Settings/Mouse"), "2.5");
  EXPECT_EQ(field("UI/Settings/Volume"), "0.5");
  EXPECT_EQ(g.TextOf("UI/Settings/Fullscreen/Label"), "Off");

  const struct {
    const char* path;
    const char* value;
    const char* says;
  } bad[] = {
      {"UI/Settings/Resolution", "big", "The resolution looks like 1280x720 (each side 320 to 16384)"},
      {"UI/Settings/Mouse", "50", "The mouse sensitivity is a number from 0.01 to 20"},
      {"UI/Settings/Volume", "-1", "The volume is a number from 0 to 1"},
  };
  // One field is spoiled at a time and Save is pressed, which has to show that field's message.
  // The old text is put back at the end, so the next case, and the good save after the loop, meet
  // no leftover error.
  for (const auto& c : bad) {
    SCOPED_TRACE(c.path);
    const std::string before = field(c.path);
    g.Type(c.path, c.value);
    g.Press("UI/Settings/Save");
    EXPECT_EQ(g.TextOf("UI/Settings/Message"), c.says);
    app::PlayerSettings onDisk;
    std::vector<std::string> problems;
    app::LoadPlayerSettings(file, onDisk, problems);
    EXPECT_EQ(onDisk.width, 1600) << "nothing written";
    g.Type(c.path, before);
  }
  g.Type("UI/Settings/Resolution", "1920x1080");
  // The button flips the value, which the file gave as off, so the saved file has to say true.
  g.Press("UI/Settings/Fullscreen");
  g.Type("UI/Settings/Volume", "0.25");
  g.Press("UI/Settings/Save");
  app::PlayerSettings onDisk;
  std::vector<std::string> problems;
  ASSERT_TRUE(app::LoadPlayerSettings(file, onDisk, problems));
  EXPECT_EQ(onDisk.width, 1920);
  EXPECT_EQ(onDisk.height, 1080);
  EXPECT_TRUE(onDisk.fullscreen);
  EXPECT_FLOAT_EQ(onDisk.volume, 0.25f);
  // Not changed since the loop put its text back, so it has to come through the save as it was
  // read.
  EXPECT_FLOAT_EQ(onDisk.mouseSensitivity, 2.5f);
  EXPECT_FALSE(onDisk.vsync) << "what the panel does not show is kept";
  std::filesystem::remove(file);
}

TEST(Fade, EasesTowardItsTargetAndStays) {
  Game g;
  g.Open("mainmenu");
  auto* fade = g.rt.FindObjectOfType<game::FadeComponent>();
  ASSERT_NE(fade, nullptr);
  // From 1 toward 0 at rate 2. A frame of 0.02 s takes off 0.04 of what is left: 1, 0.96, 0.9216
  // and so on, about 0.13 after 50 frames. The steps shrink but do not reach 0, so each frame has
  // to be strictly lower than the one before.
  fade->Fade(1.0f, 0.0f, 2.0f);
  float previous = fade->Alpha;
  for (int i = 0; i < 50; ++i) {
    g.Step();
    EXPECT_LT(fade->Alpha, previous);
    previous = fade->Alpha;
  }
  EXPECT_NEAR(fade->Alpha, 0.13f, 0.03f) << "a second at rate 2: (1 - 0.04)^50";
  // Starts again from 0, not from the 0.13 it had reached, and leaves out the rate. Ten seconds
  // are 500 frames, enough to come within a thousandth of 1.
  fade->Fade(0.0f, 1.0f);
  g.StepSeconds(10.0f);
  EXPECT_NEAR(fade->Alpha, 1.0f, 1e-3f);
}

// The menu's gold video and daily gift refresh the gold display the menu shows after they pay.
TEST(MainMenu, TheGoldVideoAndTheDailyGiftRefreshTheMenusGoldDisplay) {
  Game g;
  g.Open("mainmenu");
  eng::Runtime::Scope scope(g.rt);
  eng::GameObject* shown = g.rt.Find("Shops/Gold");
  ASSERT_NE(shown, nullptr);
  ASSERT_NE(shown->GetComponent<game::ShowGold>(), nullptr);
  // The argument true lets the search find the two even while their panels are hidden, as they may
  // be when the menu has just opened.
  auto* video = g.rt.FindObjectOfType<game::GoldPremiado>(true);
  auto* gift = g.rt.FindObjectOfType<game::DailyGiftController>(true);
  ASSERT_TRUE(video && gift);
  // What is checked is the wiring in the scene: both have to point at the very object that carries
  // the gold display. No video is watched and no gift is taken here.
  EXPECT_EQ(video->OuroTexto.Get(), shown);
  EXPECT_EQ(gift->GoldUpdate.Get(), shown);
}

}  // namespace
