// The death screen on a client of a hosted game: the respawn countdown or button, the advertisement
// and revive offer it opens with, and the record of the life that ended, kept on this device's own
// body even where another player's body comes first.
#include <gtest/gtest.h>

#include <string>

#include "characters/AfterDeadHUD.h"
#include "characters/tests/CharacterMatch.h"
#include "core/InterstitialAd.h"
#include "core/PanelsManager.h"
#include "economy/GoldSystem.h"
#include "economy/GoldWallet.h"
#include "economy/RewardedVideo.h"
#include "engine/ads/Ads.h"
#include "engine/scene/Scenes.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/Text.h"
#include "network/PlayerManager.h"
#include "network/SpectreCamera.h"
#include "persistence/PlayerSave.h"

namespace game {
namespace {

using namespace game::testing;

// The world's in-game display on one device: the player manager and the death screen panel among
// the display's panels, with its countdown text, respawn button and revive offer.
struct DeathScreenDevice {
  PlayerManager* players = nullptr;
  PanelsManager* panels = nullptr;
  AfterDeadHUD* screen = nullptr;
  eng::ui::Text* text = nullptr;
  eng::GameObject* spawnButton = nullptr;
  eng::GameObject* reviveButton = nullptr;
  RewardedVideo* video = nullptr;

  DeathScreenDevice(eng::Runtime& rt, bool autoRespawn, float delay) {
    eng::Runtime::Scope scope(rt);
    players = rt.CreateObject("PlayerManager")->AddComponent<PlayerManager>();
    players->AutoRespawn = autoRespawn;
    players->AutoRespawnDelay = delay;
    players->AskForRespawn = true;
    players->SavePlayer = false;
    Quarnel(rt).playerManager = players;
    // With a save store the player manager closes the screen once the player lives again.
    Quarnel(rt).playerSave = rt.CreateObject("Save")->AddComponent<PlayerSave>();
    eng::GameObject* hud = rt.CreateObject("HUD");
    eng::GameObject* page = rt.CreateObject(PlayerManager::kDeathPanel, &hud->transform());
    page->SetActive(false);
    text = rt.CreateObject("SpawnText", &page->transform())->AddComponent<eng::ui::Text>();
    spawnButton = rt.CreateObject("Respawn", &page->transform());
    reviveButton = rt.CreateObject("Revive", &page->transform());
    reviveButton->SetActive(false);
    screen = page->AddComponent<AfterDeadHUD>();
    page->AddComponent<PanelInstance>();
    screen->SpawnText = text;
    screen->SpawnButton = eng::Ref<eng::GameObject>(spawnButton);
    panels = hud->AddComponent<PanelsManager>();
    panels->Pages = {page->GetComponent<PanelInstance>()};
    video = hud->AddComponent<RewardedVideo>();
    video->RewardID = "reward-unit";
    video->TEMPO = eng::Ref<eng::GameObject>(page);
    video->BotaoReviver = eng::Ref<eng::GameObject>(reviveButton);
    EXPECT_TRUE(screen->OnShown.AddCall(*video, "ShowRewardedVideo"));
  }
  bool Open() const { return screen->gameObject().activeSelf(); }
};

struct DeathMatch {
  CharacterMatch match;
  eng::ads::AdService& ads = match.client->rt.AddModule<eng::ads::AdService>(match.client->rt);
  // The host's own body first: on the client the first object tagged "Player" is not the client's.
  HumanCharacter& hostBody = match.SpawnPlayer(0, {5, 0, 0}, kFPSPlayerTemplate);
  HumanCharacter& clientBody = match.SpawnPlayer(match.ClientConnection(), {0, 0, 0}, kFPSPlayerTemplate);
  HumanCharacter* clientCopy = match.OnClient(clientBody);
  HumanCharacter* hostBodyOnClient = match.OnClient(hostBody);
  DeathScreenDevice device;

  explicit DeathMatch(bool autoRespawn = true, float delay = 10.0f, eng::ads::AdScript loads = eng::ads::AdScript::Ready)
      : device(match.client->rt, autoRespawn, delay) {
    ads.script().loads = loads;
    match.RunFor(1.5f);  // the video loads and the client's life timer starts
  }
  eng::KeyValueStore& clientStore() { return match.client->rt.store(); }
  void Kill(HumanCharacter& body) {
    {
      eng::Runtime::Scope scope(match.host->rt);
      body.ApplyDamage(255, {0, 0, 1}, -1, 0);
    }
    HumanCharacter* copy = match.OnClient(body);
    EXPECT_TRUE(match.StepUntil([&] { return copy && !copy->IsAlive; }));
  }
  void OnClient(const std::function<void()>& fn) {
    eng::Runtime::Scope scope(match.client->rt);
    fn();
  }
};

TEST(DeathScreen, CountsDownToTheRespawnAndClosesWhenThePlayerIsBack) {
  DeathMatch m(true, 10.0f);
  RecordedInterstitial* ad = nullptr;
  m.OnClient([&] { ad = m.match.client->rt.CreateObject("ADInit")->AddComponent<RecordedInterstitial>(); });
  ASSERT_NE(m.clientCopy, nullptr);
  ASSERT_EQ(m.device.players->PlayingCharacter.Get(), m.clientCopy);
  EXPECT_FALSE(m.device.Open());
  m.Kill(m.clientBody);
  EXPECT_TRUE(m.device.Open()) << "a death opens the screen";
  EXPECT_EQ(ad->Shown, 1) << "and shows the advertisement";
  m.match.Step();
  EXPECT_FALSE(m.device.spawnButton->activeSelf()) << "no button while the countdown runs";

  // The text truncates the seconds left: 7.9 s left reads 7.
  const double diedAt = m.device.players->timeAlivetmp;
  while (m.match.client->rt.time().time < diedAt + 2.1) m.match.Step();
  EXPECT_NEAR(m.device.players->respawnTimer, 7.9f, 0.05f);
  EXPECT_EQ(m.device.text->text, "respawn in 7 second");
  m.match.RunFor(3.0f);
  EXPECT_EQ(m.device.text->text, "respawn in 4 second");
  EXPECT_TRUE(m.device.Open());
  EXPECT_FALSE(m.clientBody.IsAlive);

  m.match.RunFor(5.5f);
  EXPECT_TRUE(m.clientBody.IsAlive) << "back at a spawn point once the countdown is over";
  EXPECT_TRUE(m.clientCopy->IsAlive);
  EXPECT_FALSE(m.device.Open());
  EXPECT_TRUE(m.hostBody.IsAlive) << "the host's own player was never touched";
}

TEST(DeathScreen, WithoutTheCountdownTheButtonRespawns) {
  DeathMatch m(false);
  m.Kill(m.clientBody);
  ASSERT_TRUE(m.device.Open());
  m.match.RunFor(12.0f);
  EXPECT_FALSE(m.clientBody.IsAlive) << "nobody respawns without being asked";
  EXPECT_EQ(m.device.text->text, "");
  EXPECT_TRUE(m.device.spawnButton->activeSelf());
  m.OnClient([&] { m.device.screen->ReSpawn(); });
  EXPECT_FALSE(m.device.Open());
  EXPECT_TRUE(m.match.StepUntil([&] { return m.clientBody.IsAlive && m.clientCopy->IsAlive; }));
}

// The ended life is recorded on this device's own body and store: its timer restarts, the other
// player's copy here is left alone, and the best time keeps the longer life.
TEST(DeathScreen, RecordsTheEndedLifeOnThisDevicesOwnBody) {
  struct Case {
    const char* name;
    float life, best;
    float bestAfter, lifeAfter;
  };
  const Case cases[] = {
      {"a new best", 120.0f, 90.0f, 120.0f, 0.0f},
      {"shorter than the best", 60.0f, 90.0f, 90.0f, 60.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeathMatch m;
    auto* ownTimer = m.clientCopy->gameObject().GetComponent<GoldSystem>();
    auto* otherTimer = m.hostBodyOnClient->gameObject().GetComponent<GoldSystem>();
    ASSERT_NE(ownTimer, nullptr);
    ASSERT_NE(otherTimer, nullptr);
    ASSERT_EQ(m.match.client->rt.FindGameObjectsWithTag("Player").front(), &m.hostBodyOnClient->gameObject())
        << "the fixture must put the other player's body first";
    EXPECT_GT(ownTimer->TempoVivo, 0.0f) << "the life timer runs on the own body";

    m.OnClient([&] {
      eng::KeyValueStore& store = m.clientStore();
      const int scene = m.match.client->rt.scenes().ActiveScene().buildIndex;
      store.SetFloat(LifeTimeKey(store, scene), c.life);
      store.SetFloat(BestTimeKey(store, scene), c.best);
      m.device.screen->ZerarTempo();
      EXPECT_TRUE(ownTimer->zerar) << "this device's own life timer restarts";
      EXPECT_FALSE(otherTimer->zerar) << "not the first player body found";
      EXPECT_FLOAT_EQ(store.GetFloat(BestTimeKey(store, scene)), c.bestAfter);
      EXPECT_FLOAT_EQ(store.GetFloat(LifeTimeKey(store, scene)), c.lifeAfter);
    });
    EXPECT_FLOAT_EQ(m.device.screen->TempoVivo, c.bestAfter == c.life ? c.life : 0.0f);
    m.match.Step(2);
    EXPECT_LT(ownTimer->TempoVivo, 0.1f) << "counted again from 0";
  }
}

// A death with the countdown on: the life is recorded once four seconds are left, not before.
TEST(DeathScreen, TheLifeIsRecordedWhenFourSecondsAreLeft) {
  DeathMatch m(true, 10.0f);
  auto* ownTimer = m.clientCopy->gameObject().GetComponent<GoldSystem>();
  m.match.RunFor(2.0f);
  const float lived = ownTimer->TempoVivo;
  ASSERT_GT(lived, 1.0f);
  m.Kill(m.clientBody);
  eng::KeyValueStore& store = m.clientStore();
  const std::string best = BestTimeKey(store, m.match.client->rt.scenes().ActiveScene().buildIndex);
  m.match.RunFor(4.0f);
  EXPECT_FALSE(store.HasKey(best)) << "nothing recorded with six seconds left";
  m.match.RunFor(2.5f);
  // The timer ran on while the screen counted down from 10 to 4 whole seconds left.
  EXPECT_NEAR(store.GetFloat(best), lived + 5.0f, 0.1f) << "the first life is the best so far";
  EXPECT_FLOAT_EQ(m.device.screen->TempoVivo, store.GetFloat(best));
  EXPECT_LT(ownTimer->TempoVivo, 2.0f) << "and the timer started again";
}

// The revive video offered by the death screen: one revive, then an interstitial at the next death,
// and no revive at all when no video gets ready. The countdown keeps running meanwhile.
TEST(DeathScreen, TheReviveVideoBringsThePlayerBackOnceThenTheNextDeathOffersNone) {
  DeathMatch m(true, 15.0f);
  m.Kill(m.clientBody);
  ASSERT_TRUE(m.device.Open());
  EXPECT_TRUE(m.device.reviveButton->activeSelf()) << "the first death offers the video";
  m.OnClient([&] { m.device.video->Show(); });
  EXPECT_FALSE(m.device.screen->Zerar) << "the survival time waits for the video's end";
  m.match.RunFor(4.0f);
  EXPECT_TRUE(m.clientBody.IsAlive) << "revived by the video";
  EXPECT_TRUE(m.clientCopy->IsAlive);
  EXPECT_TRUE(m.hostBody.IsAlive);
  EXPECT_LT(m.device.players->respawnTimer, 15.0f);

  EXPECT_FALSE(m.device.Open()) << "closed once the player lives again";
  m.match.RunFor(1.0f);
  m.Kill(m.clientBody);
  ASSERT_TRUE(m.device.Open());
  EXPECT_FALSE(m.device.reviveButton->activeSelf()) << "after a revive the next death offers none";
  EXPECT_EQ(m.clientStore().GetInt(RewardedVideo::kReviveKey), 0);
  m.match.RunFor(1.5f);
  EXPECT_TRUE(m.match.client->rt.log().Contains("ADMOB SHOW")) << "an interstitial instead";

  // A modified client asking for a second revive in a row is refused by the host.
  auto& counters = m.match.host->net->counters();
  const uint64_t refused = counters.refusedRequests;
  m.OnClient([&] { m.clientCopy->Revive(); });
  m.match.Step(5);
  EXPECT_FALSE(m.clientBody.IsAlive);
  EXPECT_EQ(counters.refusedRequests, refused + 1);

  // Back by the countdown, the death after that may be revived again.
  m.match.RunFor(15.0f);
  ASSERT_TRUE(m.clientBody.IsAlive);
  m.match.RunFor(1.0f);
  m.Kill(m.clientBody);
  EXPECT_TRUE(m.device.reviveButton->activeSelf()) << "offered again";
  m.OnClient([&] { m.device.video->Show(); });
  m.match.RunFor(4.0f);
  EXPECT_TRUE(m.clientBody.IsAlive);
  EXPECT_EQ(counters.refusedRequests, refused + 1);
}

TEST(DeathScreen, NoVideoReadyMeansNoReviveAndTheCountdownStillBringsThePlayerBack) {
  for (eng::ads::AdScript script : {eng::ads::AdScript::NeverReady, eng::ads::AdScript::Fail}) {
    SCOPED_TRACE(script == eng::ads::AdScript::Fail ? "failing" : "never ready");
    DeathMatch m(true, 6.0f, script);
    m.Kill(m.clientBody);
    ASSERT_TRUE(m.device.Open());
    EXPECT_FALSE(m.device.reviveButton->activeSelf());
    m.match.RunFor(7.0f);
    EXPECT_TRUE(m.clientBody.IsAlive);
    EXPECT_FALSE(m.device.Open());
  }
}

// A video still playing when the countdown brings the player back: its reward asks for no revive,
// which the host would refuse as no honest client's.
TEST(DeathScreen, AVideoEndingAfterTheRespawnAsksForNoRevive) {
  DeathMatch m(true, 4.0f);
  m.ads.script().showSeconds = 6.0;  // a long video
  auto& counters = m.match.host->net->counters();
  const uint64_t refused = counters.refusedRequests + counters.refusedCommands;
  m.Kill(m.clientBody);
  ASSERT_TRUE(m.device.reviveButton->activeSelf());
  m.OnClient([&] { m.device.video->Show(); });
  m.match.RunFor(4.5f);
  EXPECT_TRUE(m.clientBody.IsAlive) << "the countdown came first";
  m.match.RunFor(3.0f);
  EXPECT_EQ(counters.refusedRequests + counters.refusedCommands, refused);
  EXPECT_EQ(m.clientStore().GetInt(RewardedVideo::kReviveKey), 1) << "the video was still watched";
}

}  // namespace
}  // namespace game
