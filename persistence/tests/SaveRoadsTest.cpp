// A character's record on both roads, a host and a client on the in-memory network: the periodic save,
// the load, the reset at death, and the saves and loads a modified client may send.
#include <gtest/gtest.h>

#include "characters/CharacterLiving.h"
#include "engine/runtime/Format.h"
#include "network/PlayerManager.h"
#include "network/tests/SpawnMatch.h"
#include "persistence/CharacterSaveLink.h"
#include "persistence/PlayerSave.h"

namespace game {
namespace {

using namespace game::testing;

const std::string kClientKey = RecordKey("device-1", "key-1", "player1");
const std::string kHostKey = RecordKey("device-0", "key-0", "player0");

PlayerSaveData Record(const std::string& uid, const std::string& key, const std::string& name,
                      const std::string& position, uint8_t health, uint8_t food, uint8_t water) {
  PlayerSaveData r;
  r.UID = uid;
  r.CharacterKey = key;
  r.PlayerName = name;
  r.Position = position;
  r.LevelName = "varnoketh";
  r.Health = health;
  r.Food = food;
  r.Water = water;
  return r;
}

// A host and one client whose bodies carry the save link and whose worlds hold a save store;
// `before` runs on each device before the match starts (to put records in its store).
struct SaveMatch {
  std::unique_ptr<eng::net::testing::LocalMatch> match;
  PlayerManager* manager = nullptr;

  explicit SaveMatch(bool toHost, const std::function<void(eng::Runtime&, int)>& before = {}) {
    match = MakeMatch({.clients = 1});
    for (int d = 0; d < 2; ++d) {
      eng::Runtime& rt = match->device(d);
      eng::Runtime::Scope scope(rt);
      rt.templates().Find("characters/TestPlayer").Get()->AddComponent<CharacterSaveLink>();
      rt.CreateObject("Save")->AddComponent<PlayerSave>();
      auto* pm = rt.FindObjectOfType<PlayerManager>();
      pm->SavePlayer = true;
      pm->SaveToServer = toHost;
      if (before) before(rt, d);
    }
    manager = match->client(1).FindObjectOfType<PlayerManager>();
    EXPECT_TRUE(match->StartAll());
    EXPECT_TRUE(match->StepUntil([&] { return manager->PlayingCharacter.Get() != nullptr; }));
    match->StepFrames(5);  // the load's command and answer
  }
  eng::Runtime& host() { return match->host(); }
  eng::Runtime& client() { return match->client(1); }
  PlayerSave& Store(eng::Runtime& rt) { return *rt.FindObjectOfType<PlayerSave>(); }
  CharacterSystem& Mine() { return *manager->PlayingCharacter; }
  CharacterSystem& OnHost() {
    for (CharacterSystem* c : host().FindObjectsOfType<CharacterSystem>())
      if (c->UserID.Get() == "device-1") return *c;
    ADD_FAILURE() << "no host copy";
    return Mine();
  }
  void Kill() {
    eng::Runtime::Scope scope(host());
    OnHost().ApplyDamage(255, {0, 0, 1}, -1, 0);
    EXPECT_TRUE(match->StepUntil([&] { return !Mine().IsAlive; }));
  }
  // A command as a modified client would send it.
  void Send(const std::string& text) {
    eng::Runtime::Scope scope(client());
    Mine().gameObject().GetComponent<CharacterSaveLink>()->Command(&CharacterSaveLink::CmdSaveCharacterData, text);
    match->StepFrames(3);
  }
  // Commands on a body the sender does not own, and requests the game's own checks refused.
  uint64_t Refused() {
    const eng::net::LayerCounters& c = match->net(0).counters();
    return c.refusedCommands + c.refusedRequests;
  }
};

TEST(SaveRoads, TheLivingCharacterIsSavedEveryFiveSecondsByItsRoad) {
  for (bool toHost : {true, false}) {
    SCOPED_TRACE(toHost ? "host road" : "local road");
    SaveMatch m(toHost);
    {
      // Farther than a walk in the time: the host puts the body there as well, or it would refuse the
      // owner's sample and put the body back.
      eng::Runtime::Scope scope(m.host());
      m.OnHost().RpcOnSpawned({3.0f, 0.0f, 4.0f});
    }
    {
      eng::Runtime::Scope scope(m.client());
      m.Mine().transform().SetPosition({3.0f, 0.0f, 4.0f});
    }
    eng::Runtime& keeper = toHost ? m.host() : m.client();
    eng::Runtime& other = toHost ? m.client() : m.host();
    while (m.client().time().time < 4.9) m.match->StepAll();
    EXPECT_FALSE(keeper.store().HasKey("POS" + kClientKey)) << "nothing before the first interval";
    while (m.client().time().time < 5.2) m.match->StepAll();
    const PlayerSaveData saved = m.Store(keeper).ReadData(kClientKey);
    const auto pos = eng::fmt::Split(saved.Position, ']');
    ASSERT_EQ(pos.size(), 3u) << saved.Position;
    EXPECT_NEAR(std::stof(pos[0]), 3.0f, 0.5f);
    EXPECT_NEAR(std::stof(pos[2]), 4.0f, 0.5f);
    EXPECT_EQ(saved.Health, 100);
    EXPECT_GT(saved.Food, 0);
    EXPECT_FALSE(other.store().HasKey("POS" + kClientKey)) << "the other road's store is not written";
  }
}

TEST(SaveRoads, ALoadedRecordPlacesTheBodyAndTheHostAloneSetsHealthAndNeeds) {
  for (bool toHost : {true, false}) {
    SCOPED_TRACE(toHost ? "host road" : "local road");
    SaveMatch m(toHost, [&](eng::Runtime& rt, int device) {
      // The host's store also holds the host player's own record, which a client must never get.
      if (device == 0) {
        rt.FindObjectOfType<PlayerSave>()->WriteData(Record("device-0", "key-0", "player0", "9]0]9", 90, 90, 90));
      }
      if ((device == 0) == toHost) {
        rt.FindObjectOfType<PlayerSave>()->WriteData(Record("device-1", "key-1", "player1", "5]0]6", 40, 30, 20));
      }
    });
    const glm::vec3 p = m.Mine().transform().position();
    EXPECT_NEAR(p.x, 5.0f, 0.3f);
    EXPECT_NEAR(p.z, 6.0f, 0.3f);
    EXPECT_EQ(m.OnHost().HP.Get(), 40);
    EXPECT_EQ(m.OnHost().gameObject().GetComponent<CharacterLiving>()->Hungry.Get(), 30);
    EXPECT_EQ(m.Mine().HP.Get(), 40) << "the client sees what the host set";
  }
}

TEST(SaveRoads, HealthAndNeedsAreTakenOncePerBodyAndNeverAboveTheMaxima) {
  for (bool toHost : {true, false}) {
    SCOPED_TRACE(toHost ? "host road" : "local road");
    SaveMatch m(toHost, [&](eng::Runtime& rt, int device) {
      if ((device == 0) == toHost) {
        rt.FindObjectOfType<PlayerSave>()->WriteData(Record("device-1", "key-1", "player1", "5]0]6", 40, 30, 20));
      }
    });
    ASSERT_EQ(m.OnHost().HP.Get(), 40);
    {
      eng::Runtime::Scope scope(m.host());
      m.OnHost().HP = 25;  // hurt since
    }
    const uint64_t refused = m.Refused();
    {
      // Asking again, by either road, would heal the body back to its record.
      eng::Runtime::Scope scope(m.client());
      auto* link = m.Mine().gameObject().GetComponent<CharacterSaveLink>();
      link->Command(&CharacterSaveLink::CmdGetSaveData, kClientKey);
      link->Command(&CharacterSaveLink::CmdApplyRecordVitals, uint8_t{250}, uint8_t{250}, uint8_t{250});
    }
    m.match->StepFrames(5);
    EXPECT_EQ(m.OnHost().HP.Get(), 25);
    EXPECT_EQ(m.Refused(), refused + 1) << "the second telling of health and needs";
  }
  // A first telling above the maxima is held to them.
  SaveMatch fresh(false, [&](eng::Runtime& rt, int device) {
    if (device == 1) rt.FindObjectOfType<PlayerSave>()->WriteData(Record("device-1", "key-1", "player1", "", 250, 250, 250));
  });
  EXPECT_EQ(fresh.OnHost().HP.Get(), fresh.OnHost().HPmax);
  auto* living = fresh.OnHost().gameObject().GetComponent<CharacterLiving>();
  EXPECT_EQ(living->Hungry.Get(), living->HungryMax);
}

TEST(SaveRoads, HealthAndNeedsAreHeardOnlyJustAfterTheBodyStarts) {
  // A modified client keeps quiet at start (it loads no record) and tells a full record later, in the
  // middle of a fight; told within the window, a slow but honest load is still heard.
  const struct {
    double afterSeconds;
    bool heard;
  } cases[] = {{2.0, true}, {CharacterSaveLink::kVitalsWindowSeconds + 1.0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.afterSeconds);
    SaveMatch m(false, [](eng::Runtime& rt, int device) {
      if (device == 1) rt.Destroy(&rt.FindObjectOfType<PlayerSave>()->gameObject());  // nothing to tell from
    });
    {
      eng::Runtime::Scope scope(m.host());
      m.OnHost().HP = 25;
    }
    const double started = m.host().time().time;
    while (m.host().time().time - started < c.afterSeconds) m.match->StepAll();
    const uint64_t refused = m.Refused();
    {
      eng::Runtime::Scope scope(m.client());
      m.Mine().gameObject().GetComponent<CharacterSaveLink>()->Command(&CharacterSaveLink::CmdApplyRecordVitals,
                                                                       uint8_t{90}, uint8_t{90}, uint8_t{90});
    }
    m.match->StepFrames(5);
    EXPECT_EQ(m.OnHost().HP.Get(), c.heard ? 90 : 25);
    EXPECT_EQ(m.Refused(), refused + (c.heard ? 0 : 1));
    EXPECT_EQ(m.match->net(0).counters().refusedRequests > 0, !c.heard) << "counted as a refused request";
  }
}

TEST(SaveRoads, OnlyAnAllZeroRecordGivesFullHealthAndNeeds) {
  SaveMatch m(true);
  eng::Runtime::Scope scope(m.host());
  CharacterSystem& body = m.OnHost();
  auto* living = body.gameObject().GetComponent<CharacterLiving>();
  PlayerSave& save = m.Store(m.host());
  const struct {
    uint8_t health, food, water;
    uint8_t hp, hungry, thirst;
  } cases[] = {
      {0, 0, 0, body.HPmax, living->HungryMax, living->WaterMax},  // fresh or reset
      {40, 0, 0, 40, 0, 0},                                       // a living record with empty needs
      {60, 10, 0, 60, 10, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.health));
    body.HP = 10;
    living->Hungry = 5;
    living->Water = 5;
    save.ApplyVitals(Record("device-1", "key-1", "player1", "", c.health, c.food, c.water), body);
    EXPECT_EQ(body.HP.Get(), c.hp);
    EXPECT_EQ(living->Hungry.Get(), c.hungry);
    EXPECT_EQ(living->Water.Get(), c.thirst);
  }
}

TEST(SaveRoads, DeathResetsTheRecordOnTheRoadThatKeepsIt) {
  for (bool toHost : {true, false}) {
    SCOPED_TRACE(toHost ? "host road" : "local road");
    SaveMatch m(toHost);
    m.match->StepFrames(300);  // a save with the body's items and place
    eng::Runtime& keeper = toHost ? m.host() : m.client();
    ASSERT_FALSE(m.Store(keeper).ReadData(kClientKey).Position.empty());
    m.Kill();
    m.match->StepFrames(3);
    const PlayerSaveData r = m.Store(keeper).ReadData(kClientKey);
    PlayerSaveData reset = Record("device-1", "key-1", "player1", "", 0, 0, 0);
    reset.LevelName.clear();
    EXPECT_EQ(r, reset);
    // A save that arrives after the death must not bring the items back.
    const uint64_t refused = m.Refused();
    m.Send(PlayerSaveDataText(Record("device-1", "key-1", "player1", "1]0]1", 100, 100, 100)));
    EXPECT_TRUE(m.host().store().GetString("POS" + kClientKey).empty());
    EXPECT_EQ(m.Refused(), refused + 1);
  }
}

TEST(SaveRoads, TheHostRefusesSavesThatAreNotTheSendersOwnRecord) {
  SaveMatch m(true);
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"another player's record", PlayerSaveDataText(Record("device-0", "key-0", "player0", "1]2]3", 1, 1, 1))},
      {"another character of the same device", PlayerSaveDataText(Record("device-1", "key-0", "player1", "1]2]3", 1, 1, 1))},
      {"ten parts", "device-1^player1^^^0^1]2]3^varnoketh^1^1^1"},
      {"twelve parts", PlayerSaveDataText(Record("device-1", "key-1", "player1", "1]2]3", 1, 1, 1)) + "^x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const uint64_t refused = m.Refused();
    m.Send(c.text);
    EXPECT_EQ(m.Refused(), refused + 1);
    EXPECT_FALSE(m.host().store().HasKey("POS" + kHostKey));
    EXPECT_FALSE(m.host().store().HasKey("POS" + kClientKey));
    EXPECT_FALSE(m.host().store().HasKey("POS" + RecordKey("device-1", "key-0", "player1")));
  }
  m.Send(PlayerSaveDataText(Record("device-1", "key-1", "player1", "1]2]3", 1, 1, 1)));
  EXPECT_EQ(m.host().store().GetString("POS" + kClientKey), "1]2]3") << "the sender's own record is kept";
}

TEST(SaveRoads, ALoadNamingAnotherRecordGetsTheSendersOwn) {
  SaveMatch m(true, [&](eng::Runtime& rt, int device) {
    if (device != 0) return;
    rt.FindObjectOfType<PlayerSave>()->WriteData(Record("device-0", "key-0", "player0", "9]0]9", 90, 90, 90));
    rt.FindObjectOfType<PlayerSave>()->WriteData(Record("device-1", "key-1", "player1", "5]0]6", 40, 30, 20));
  });
  {
    eng::Runtime::Scope scope(m.client());
    m.Mine().transform().SetPosition({0, 0, 0});
    m.Mine().gameObject().GetComponent<CharacterSaveLink>()->Command(&CharacterSaveLink::CmdGetSaveData, kHostKey);
  }
  m.match->StepFrames(5);
  EXPECT_NEAR(m.Mine().transform().position().x, 5.0f, 0.3f);
  EXPECT_EQ(m.OnHost().HP.Get(), 40);
}

// A container exchange the host accepted changes the record it keeps of the player at once, so a
// connection lost before the next save leaves no item both in the box and in the record.
TEST(SaveRoads, TheKeptRecordFollowsASettledExchange) {
  SaveMatch m(true);
  PlayerSaveData record = Record("device-1", "key-1", "player1", "0]0]0", 100, 100, 100);
  record.ItemData = "QN0,QN2,QN0,|6,1,4,|-1,30,-1,|0,1,-1,";
  struct Case {
    const char* what;
    InventoryChange change;
    std::string items;
  };
  const std::vector<Case> cases{
      {"seven ammunition into the box: from the first slots that hold it", {"QN0", -7, -1}, "QN2,QN0,|1,3,|30,-1,|1,-1,"},
      {"more than the record holds takes what it has", {"QN0", -9, -1}, "QN2,|1,|30,|1,"},
      {"a bandage stack out of the box", {"QN1", 5, -1}, "QN2,QN1,|1,5,|30,-1,|1,-1,"},
      {"no change", {"QN1", 0, -1}, "QN2,QN1,|1,5,|30,-1,|1,-1,"},
  };
  eng::Runtime::Scope scope(m.host());
  m.Store(m.host()).WriteData(record);
  for (const Case& c : cases) {
    m.OnHost().gameObject().SendMessage("ExchangeSettled", std::any(c.change));
    EXPECT_EQ(m.Store(m.host()).ReadData(kClientKey).ItemData, c.items) << c.what;
  }
  const PlayerSaveData after = m.Store(m.host()).ReadData(kClientKey);
  EXPECT_EQ(after.Position, "0]0]0") << "the rest of the record stays";
  EXPECT_EQ(after.Health, 100);
}

}  // namespace
}  // namespace game
