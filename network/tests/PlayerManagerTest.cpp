// The local player's life on a client: its character found and its record loaded, periodic saving,
// the death screen, the automatic respawn after its delay, the spectator camera, and Reset.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "network/PlayerManager.h"
#include "network/PlayerSeams.h"
#include "network/SpectreCamera.h"
#include "network/tests/SpawnMatch.h"
#include "persistence/PlayerSave.h"

namespace game {
namespace {

using namespace game::testing;

// The save store's side of a body: what it was asked to load and save, and when.
class RecordProbe : public eng::Behaviour, public CharacterRecordKeeper {
 public:
  // The probe sits on the character itself, so a load or save that reaches it was asked for on
  // that very body.
  VK_COMPONENT(RecordProbe)
  std::vector<bool> loads;
  // Client clock times in seconds, one per save, so the gaps between neighbours can be checked
  // against SaveInterval.
  std::vector<double> saves;
  void LoadCharacterData(bool toServer) override { loads.push_back(toServer); }
  // The flag is ignored because the tests judge saves by when and how often they come, not by
  // their destination.
  void SaveCharacterData(bool) override { saves.push_back(runtime().time().time); }
};

// The in-game display's panels, with every opening and closing in order.
class PanelProbe : public eng::Behaviour, public PanelSwitch {
 public:
  VK_COMPONENT(PanelProbe)
  bool open = false;
  std::string events;
  // Only the death panel has a tracked state. A question about another panel is answered with
  // closed.
  bool IsPanelOpen(const std::string& name) const override { return name == PlayerManager::kDeathPanel && open; }
  void OpenPanel(const std::string& name) override {
    if (name == PlayerManager::kDeathPanel) open = true;
    // Appended whatever the panel's name is, so a test that compares the whole string also notices
    // a panel it did not expect.
    events += "open ";
  }
  void ClosePanel(const std::string& name) override {
    if (name == PlayerManager::kDeathPanel) open = false;
    events += "close ";
  }
};

// Keeps only the last request, as 1 or 0. The separate starting value lets a test tell a freed
// pointer from one nobody touched.
class LockProbe : public eng::Behaviour, public PointerLock {
 public:
  VK_COMPONENT(LockProbe)
  int locked = -1;  // -1: never set
  void SetPointerLocked(bool on) override { locked = on ? 1 : 0; }
};

// A host and one client; the client's bodies carry the record probe, its scene the panels, the
// pointer lock, the spectator camera and (when asked) the save store.
struct LifeMatch {
  // Holds the host's and the client's runtimes. The raw pointers below lead to objects in the
  // client's runtime, so they must not be used once the match is gone.
  std::unique_ptr<eng::net::testing::LocalMatch> match;
  PlayerManager* manager = nullptr;
  PanelProbe* panels = nullptr;
  LockProbe* lock = nullptr;
  SpectreCamera* spectre = nullptr;

  // The order matters: probes, settings and scene objects are in place before StartAll, and the
  // constructor then steps until the client has a character, which Mine() and Record() depend on.
  explicit LifeMatch(bool withSaveStore, const std::function<void(PlayerManager&)>& configure = {}) {
    eng::RegisterType<RecordProbe>();
    eng::RegisterType<PanelProbe>();
    eng::RegisterType<LockProbe>();
    match = MakeMatch({.clients = 1});
    eng::Runtime& rt = match->client(1);
    eng::Runtime::Scope scope(rt);
    // Added to the template rather than to a finished body, so the character later created from it
    // on the client already carries the probe when its record is loaded.
    rt.templates().Find("characters/TestPlayer").Get()->AddComponent<RecordProbe>();
    manager = rt.FindObjectOfType<PlayerManager>();
    // The shared test world sets SavePlayer to false. It is turned on before configure runs, so a
    // test can still switch it off.
    manager->SavePlayer = true;
    if (configure) configure(*manager);
    panels = rt.CreateObject("HUD")->AddComponent<PanelProbe>();
    lock = rt.CreateObject("FPS")->AddComponent<LockProbe>();
    eng::GameObject* camera = rt.CreateObject("Spectre");
    camera->AddComponent<eng::Camera>();
    spectre = camera->AddComponent<SpectreCamera>();
    if (withSaveStore) rt.CreateObject("Save")->AddComponent<PlayerSave>();
    EXPECT_TRUE(match->StartAll());
    EXPECT_TRUE(match->StepUntil([&] { return manager->PlayingCharacter.Get() != nullptr; }));
  }

  eng::Runtime& client() { return match->client(1); }
  // Looked up through the manager on each call instead of being cached, so it follows whatever
  // character the manager currently holds.
  CharacterSystem& Mine() { return *manager->PlayingCharacter; }
  RecordProbe& Record() { return *Mine().gameObject().GetComponent<RecordProbe>(); }
  // The host's copy of the client's character.
  CharacterSystem& OnHost() {
    // Host and client have separate objects for the same character, so the network id is what
    // pairs them.
    for (CharacterSystem* c : match->host().FindObjectsOfType<CharacterSystem>())
      if (c->NetID.Get() == Mine().NetID.Get()) return *c;
    ADD_FAILURE() << "no host copy";
    return Mine();
  }
  // The damage is dealt to the host's copy and the death is awaited on the client's, so the client
  // already sees its character dead when this returns.
  void Kill() {
    eng::Runtime::Scope scope(match->host());
    OnHost().ApplyDamage(255, {0, 0, 1}, -1, 0);
    EXPECT_TRUE(match->StepUntil([&] { return !Mine().IsAlive; }));
  }
  double Now() { return client().time().time; }
};

TEST(PlayerLife, TheLocalCharacterIsFoundOnceAndItsRecordLoadedByTheChosenRoad) {
  for (bool toServer : {false, true}) {
    SCOPED_TRACE(toServer);
    LifeMatch m(true, [&](PlayerManager& pm) { pm.SaveToServer = toServer; });
    // Extra frames after the character was found, so that a second load would have time to show
    // up.
    m.match->StepFrames(20);
    EXPECT_TRUE(m.Mine().isLocalPlayer());
    // Comparing the whole list checks two things at once: exactly one load, and the flag that was
    // configured.
    EXPECT_EQ(m.Record().loads, std::vector<bool>{toServer});
  }
}

TEST(PlayerLife, TheLivingCharacterIsSavedEverySaveIntervalOnlyWithAStoreAndSavePlayer) {
  struct Case {
    const char* name;
    bool store;
    bool savePlayer;
    bool saves;
  };
  // The first case meets both conditions and each of the others takes one away, so neither can be
  // enough alone.
  for (const Case& c : {Case{"store and SavePlayer", true, true, true}, Case{"SavePlayer off", true, false, false},
                        Case{"no save store", false, true, false}}) {
    SCOPED_TRACE(c.name);
    LifeMatch m(c.store, [&](PlayerManager& pm) {
      pm.SavePlayer = c.savePlayer;
      pm.SaveInterval = 2.0f;
    });
    m.match->StepFrames(350);  // 7 s
    const std::vector<double>& saves = m.Record().saves;
    if (!c.saves) {
      EXPECT_TRUE(saves.empty());
      continue;
    }
    // At 0.02 s a frame, three gaps of at most 2.02 s take 6.06 s, which fits into the 7 s run.
    ASSERT_GE(saves.size(), 3u);
    for (size_t i = 1; i < saves.size(); ++i) {
      EXPECT_GE(saves[i] - saves[i - 1], 2.0 - 1e-6);
      // The upper bound is one 0.02 s frame plus a small margin: a gap of 2.02 s passes, while
      // 2.04 s, one frame late, fails.
      EXPECT_LT(saves[i] - saves[i - 1], 2.0 + 0.021) << "saved in the first frame the interval has passed";
    }
  }
}

TEST(PlayerLife, AutomaticRespawnWaitsItsDelayCountsDownAndAsksOnce) {
  for (bool store : {true, false}) {
    SCOPED_TRACE(store ? "with a save store" : "without a save store");
    LifeMatch m(store, [](PlayerManager& pm) {
      pm.AutoRespawn = true;
      // Both switches are on, so the automatic respawn has to go ahead even though the death
      // screen is shown.
      pm.AskForRespawn = true;
      pm.AutoRespawnDelay = 3.0f;
    });
    m.match->StepFrames(10);
    // The host's answer takes a few frames, as on a real network.
    m.match->network()->SetLatencySteps(3);
    m.Kill();
    const double diedAt = m.Now();
    EXPECT_TRUE(m.panels->open) << "the death screen opens while waiting";
    EXPECT_EQ(m.lock->locked, 0) << "the pointer is freed for the death screen";
    float lastTimer = 3.0f;
    // The text must match the logged line letter for letter. The 5 s limit ends the loop when no
    // respawn is ever logged.
    while (!m.client().log().Contains("Chaacter respawned") && m.Now() - diedAt < 5.0) {
      m.match->StepFrames(1);
      EXPECT_LE(m.manager->respawnTimer, lastTimer + 1e-4f);
      lastTimer = m.manager->respawnTimer;
    }
    const double askedAfter = m.Now() - diedAt;
    // The clock was read only after the client had seen the death, so the measured wait may fall
    // slightly short of 3 s.
    EXPECT_GT(askedAfter, 2.9) << "the delay runs from the last moment the character was alive";
    EXPECT_LT(askedAfter, 3.2);
    EXPECT_FLOAT_EQ(m.manager->respawnTimer, 0.0f);
    // The log line marks the request, not the new life, which arrives only after the delayed
    // answer from the host.
    ASSERT_TRUE(m.match->StepUntil([&] { return m.Mine().IsAlive; }));
    m.match->StepFrames(20);
    EXPECT_EQ(m.client().log().Count("Chaacter respawned"), 1);
    EXPECT_EQ(m.client().log().Count("RPC respawn"), 1) << "one request while the host's answer travels";
    EXPECT_FALSE(m.panels->open) << "the automatic respawn closes the death screen";
    EXPECT_EQ(m.panels->events, "open close ");
    // The spawn points lie at x 10 and x -10, so the absolute value accepts either of them.
    EXPECT_NEAR(std::abs(m.Mine().transform().position().x), 10.0f, 0.5f) << "back at a spawn point";
  }
}

TEST(PlayerLife, AskForRespawnWaitsForThePlayerAndTheNextLifeClosesTheScreen) {
  LifeMatch m(true);
  m.Kill();
  // 300 frames are 6 s, twice the delay used in the automatic respawn test.
  m.match->StepFrames(300);
  EXPECT_FALSE(m.Mine().IsAlive) << "no automatic respawn";
  EXPECT_TRUE(m.panels->open);
  EXPECT_EQ(m.panels->events, "open ") << "opened once, not every frame";
  {
    eng::Runtime::Scope scope(m.client());
    m.manager->Respawn(-1);
  }
  ASSERT_TRUE(m.match->StepUntil([&] { return m.Mine().IsAlive; }));
  // Leaves the manager a couple of frames to notice the living character and close the panel.
  m.match->StepFrames(2);
  EXPECT_FALSE(m.panels->open);
  // Respawning a living character does nothing.
  {
    eng::Runtime::Scope scope(m.client());
    m.manager->Respawn(2, -1);
  }
  m.match->StepFrames(10);
  // The single request is the one made while dead. A second one, or a changed team, would mean the
  // call on the living character had an effect.
  EXPECT_EQ(m.client().log().Count("RPC respawn"), 1);
  EXPECT_EQ(m.Mine().Team.Get(), 0);
}

TEST(PlayerLife, TheSpectatorCameraTakesOverWhileTheCharacterIsDead) {
  LifeMatch m(true);
  m.match->StepFrames(5);
  auto* camera = m.spectre->gameObject().GetComponent<eng::Camera>();
  EXPECT_FALSE(camera->enabled());
  EXPECT_TRUE(m.Mine().spectreThis);
  // The camera component is off while the character lives, yet its target is already kept on the
  // character, so the view starts in the right place at death.
  EXPECT_EQ(m.spectre->LookAtPosition, m.Mine().transform().position());
  m.Kill();
  m.match->StepFrames(2);
  EXPECT_TRUE(camera->enabled());
}

TEST(PlayerLife, RestartAndQuitRestoreTheStartUpSwitchesAndQuitSavesTheLivingCharacter) {
  struct Case {
    const char* name;
    // A pointer to member lets both ways of ending the game run through the same checks.
    void (GameManager::*end)();
    size_t extraSaves;
  };
  for (const Case& c : {Case{"restart", &GameManager::RestartGame, 0}, Case{"quit", &GameManager::QuitGame, 1}}) {
    SCOPED_TRACE(c.name);
    LifeMatch m(true, [](PlayerManager& pm) {
      pm.AutoRespawn = true;
      pm.AskForRespawn = false;
      pm.SavePlayer = false;
      // Far longer than the test runs, so periodic saving cannot add to the count compared at the
      // end.
      pm.SaveInterval = 1000.0f;
    });
    m.match->StepFrames(2);
    const size_t saves = m.Record().saves.size();
    // The start-up values true, false, false become false, true, true before the game is ended.
    m.manager->AutoRespawn = false;
    m.manager->AskForRespawn = true;
    m.manager->SavePlayer = true;
    {
      eng::Runtime::Scope scope(m.client());
      (m.client().FindObjectOfType<GameManager>()->*c.end)();
    }
    // Each switch starts from a value changed since the start, so a reset that skips one shows.
    EXPECT_TRUE(m.manager->AutoRespawn);
    EXPECT_FALSE(m.manager->AskForRespawn);
    EXPECT_FALSE(m.manager->SavePlayer);
    EXPECT_EQ(m.Record().saves.size(), saves + c.extraSaves);
  }
}

}  // namespace
}  // namespace game
