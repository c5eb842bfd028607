// The advertising layer's stand-in driving the revive offer on the death screen, the menu's gold video
// and the rewarded ad before a daily-rewards claim.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "characters/tests/CharacterMatch.h"
#include <chrono>
#include <thread>

#include "economy/ADSHOW.h"
#include "economy/AdOnlineCheck.h"
#include "engine/services/ServicesClient.h"
#include "economy/AdmobTesk.h"
#include "economy/EconomyTypes.h"
#include "economy/GoldWallet.h"
#include "economy/GoldPremiado.h"
#include "economy/RewardedVideo.h"
#include "engine/ads/Ads.h"
#include "engine/rewards/DailyRewards.h"
#include "engine/store/KeyValueStore.h"

namespace game {
namespace {

using namespace game::testing;

// The death screen of one device, with its revive button.
struct DeathScreen {
  RewardedVideo* video = nullptr;
  eng::GameObject* button = nullptr;

  explicit DeathScreen(eng::Runtime& rt) {
    eng::Runtime::Scope scope(rt);
    button = rt.CreateObject("Revive");
    // Starts hidden, so finding it active later shows that the offer was made.
    button->SetActive(false);
    video = rt.CreateObject("Afterdead")->AddComponent<RewardedVideo>();
    video->RewardID = "reward-unit";
    video->InterstitialAdUnitID = "interstitial-unit";
    video->BotaoReviver = eng::Ref<eng::GameObject>(button);
  }
};

// The members depend on their order: the match comes first, the ad service exists before the death
// screen's video component, and the bodies are spawned before their client copies are looked up.
struct AdMatch {
  CharacterMatch match;
  eng::ads::AdService& ads = match.client->rt.AddModule<eng::ads::AdService>(match.client->rt);
  // The host's own body first: "the first object tagged Player" on the client is not the client's.
  HumanCharacter& hostBody = match.SpawnPlayer(0, {5, 0, 0});
  HumanCharacter& clientBody = match.SpawnPlayer(match.ClientConnection());
  HumanCharacter* clientCopy = match.OnClient(clientBody);
  HumanCharacter* hostBodyOnClient = match.OnClient(hostBody);
  DeathScreen screen{match.client->rt};

  eng::KeyValueStore& clientStore() { return match.client->rt.store(); }
  // Deals the damage on the host, then steps until the client's copy is dead too, so that client
  // calls made afterwards see the death.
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

// Follows three deaths' worth of offers: the first gives a revive, the second an interstitial, the
// third a revive again. The stored revive key carries this alternation from one call to the next.
TEST(ReviveVideo, RevivesTheOwnBodyOnceThenTheNextDeathOffersAnInterstitial) {
  AdMatch m;
  ASSERT_NE(m.clientCopy, nullptr);
  m.Kill(m.clientBody);
  // The host's body is dead as well, so reviving the wrong player would show up below.
  m.Kill(m.hostBody);
  m.match.RunFor(1.0f);  // the video loads

  m.OnClient([&] { m.screen.video->ShowRewardedVideo(); });
  EXPECT_TRUE(m.screen.button->activeSelf()) << "first death: the revive is offered";
  m.OnClient([&] { m.screen.video->Show(); });
  EXPECT_EQ(m.clientStore().GetInt(RewardedVideo::kReviveKey), 1) << "written before the video plays";
  EXPECT_FALSE(m.screen.button->activeSelf());

  m.match.RunFor(4.0f);  // the video plays to its end
  EXPECT_TRUE(m.clientBody.IsAlive);
  // A revive restores full health, and the host's value is checked here before the client's copy.
  EXPECT_EQ(m.clientBody.HP.Get(), m.clientBody.HPmax);
  EXPECT_TRUE(m.clientCopy->IsAlive);
  EXPECT_TRUE(m.clientCopy->gameObject().transform().GetChild(0)->gameObject().activeSelf());
  EXPECT_FALSE(m.hostBody.IsAlive) << "the other dead player is not the one revived";
  EXPECT_EQ(m.hostBody.HP.Get(), 0);

  // The next death offers none: an interstitial after a second instead, and the body stays dead.
  m.Kill(m.clientBody);
  m.OnClient([&] { m.screen.video->ShowRewardedVideo(); });
  EXPECT_FALSE(m.screen.button->activeSelf());
  // The call that withholds the offer also resets the key, which is why the following one offers
  // again.
  EXPECT_EQ(m.clientStore().GetInt(RewardedVideo::kReviveKey), 0);
  // Long enough for the one-second wait before the interstitial to pass.
  m.match.RunFor(1.5f);
  EXPECT_TRUE(m.match.client->rt.log().Contains("ADMOB SHOW"));
  // Longer than the four seconds the rewarded video was given above, so a late revive would have
  // happened by now.
  m.match.RunFor(5.0f);
  EXPECT_FALSE(m.clientBody.IsAlive);

  // And the death after that offers it again.
  m.OnClient([&] { m.screen.video->ShowRewardedVideo(); });
  EXPECT_TRUE(m.screen.button->activeSelf());
}

// Covers the ways a revive can fail to be earned: the video is offered but closed early, or it
// never loads and the button stays hidden.
TEST(ReviveVideo, AVideoClosedEarlyOrNeverReadyRevivesNobody) {
  struct Case {
    const char* name;
    eng::ads::AdScript loads;
    bool watchToEnd;
    // Whether the revive button should appear. Closing early is still offered, because the video
    // itself did load.
    bool offered;
  };
  const Case cases[] = {
      {"closed before the reward", eng::ads::AdScript::Ready, false, true},
      {"never ready", eng::ads::AdScript::NeverReady, true, false},
      {"failing", eng::ads::AdScript::Fail, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdMatch m;
    // Set before the runtimes step again, so that the video's load already follows this script.
    m.ads.script().loads = c.loads;
    m.ads.script().watchToEnd = c.watchToEnd;
    m.Kill(m.clientBody);
    m.match.RunFor(1.0f);
    m.OnClient([&] { m.screen.video->ShowRewardedVideo(); });
    EXPECT_EQ(m.screen.button->activeSelf(), c.offered);
    // Without an offer there is no button to press, so Show is called just for the case that has
    // one.
    if (c.offered) m.OnClient([&] { m.screen.video->Show(); });
    m.match.RunFor(5.0f);
    EXPECT_FALSE(m.clientBody.IsAlive);
    // Both sides are checked, so a revive on the client's copy alone would fail the test too.
    EXPECT_FALSE(m.clientCopy->IsAlive);
    // Without a video the screen falls back to an interstitial, which the same network has none of.
    if (!c.offered) EXPECT_TRUE(m.match.client->rt.log().Contains("ADMOB NOT LOAD"));
  }
}

// Sends two revives straight from the client, past the death screen, and checks that the host
// changes nothing and counts each refusal.
TEST(ReviveVideo, TheHostRefusesARevivesNoHonestClientSends) {
  AdMatch m;
  auto& counters = m.match.host->net->counters();
  // A living body, hurt: a revive would heal it.
  {
    eng::Runtime::Scope scope(m.match.host->rt);
    m.clientBody.ApplyDamage(40, {0, 0, 1}, -1, 0);
  }
  m.match.Step(3);
  const uint8_t hurt = m.clientBody.HP.Get();
  // Guards the check below: on a body at full health, an unchanged value would prove nothing.
  ASSERT_LT(hurt, m.clientBody.HPmax);
  // Taken as a baseline, so the test compares differences and does not depend on earlier counts.
  const uint64_t refused = counters.refusedRequests;
  m.OnClient([&] { m.clientCopy->Revive(); });
  m.match.Step(5);
  EXPECT_EQ(m.clientBody.HP.Get(), hurt);
  // The client owns this body, so the call reaches the host as a request and is refused there
  // because the body is alive.
  EXPECT_EQ(counters.refusedRequests, refused + 1);

  // Another player's dead body.
  m.Kill(m.hostBody);
  const uint64_t notOwned = counters.refusedCommands;
  m.OnClient([&] { m.hostBodyOnClient->Revive(); });
  m.match.Step(5);
  EXPECT_FALSE(m.hostBody.IsAlive);
  // A body the client does not own is counted under refusedCommands, a different counter from the
  // living body's refusal above.
  EXPECT_EQ(counters.refusedCommands, notOwned + 1);
}

// One showing of the menu: the offer is set up at its start and the scene goes away at its end.
struct MenuLoad {
  eng::Runtime& rt;
  eng::GameObject* button;
  GoldPremiado* offer;
  explicit MenuLoad(eng::Runtime& rt) : rt(rt) {
    button = rt.CreateObject("Gold Video");
    button->SetActive(false);
    offer = rt.CreateObject("Menu")->AddComponent<GoldPremiado>();
    offer->Goldpremio = eng::Ref<eng::GameObject>(button);
    // One second of simulated time lets the offer start and its video load or fail before the test
    // looks at the button.
    rt.RunFor(1.0, 0.1f);
  }
  // Takes the objects away and steps once, so the next showing starts without them. The store
  // belongs to the runtime and keeps its values, which is how the skip count lasts across
  // showings.
  ~MenuLoad() {
    rt.Destroy(&offer->gameObject());
    rt.Destroy(button);
    rt.Step(0.1f);
  }
};

// Showing 1 uses the offer, showings 2 and 3 skip it and showing 4 makes it again. A failed load
// in showing 1 leads to the same pattern, without the gold.
TEST(GoldVideo, PaysFiftyThenSkipsTwoMenuLoadsAndAFailureCountsAsAUse) {
  for (eng::ads::AdScript first : {eng::ads::AdScript::Ready, eng::ads::AdScript::Fail}) {
    const bool pays = first == eng::ads::AdScript::Ready;
    SCOPED_TRACE(pays ? "watched" : "failed");
    eng::RuntimeOptions o;
    o.echoLevel = eng::LogLevel::Off;
    eng::Runtime rt(o);
    eng::Runtime::Scope scope(rt);
    RegisterEconomyTypes();
    auto& ads = rt.AddModule<eng::ads::AdService>(rt);
    // A starting amount other than zero shows that the reward is added and does not replace the
    // balance: 7 + 50 = 57.
    rt.store().SetInt(kGoldKey, 7);
    ads.script().loads = first;
    {
      MenuLoad load(rt);
      EXPECT_EQ(load.button->activeSelf(), pays);
      if (pays) load.offer->ShowReward();
      rt.RunFor(4.0, 0.1f);
      // The button is hidden after either outcome.
      EXPECT_FALSE(load.button->activeSelf());
    }
    EXPECT_EQ(ReadGold(rt.store()), pays ? 57 : 7);
    // Videos load from here on, so a hidden button in showings 2 and 3 comes from the skip and not
    // from a missing video.
    ads.script().loads = eng::ads::AdScript::Ready;
    for (int n = 2; n <= 4; ++n) {
      SCOPED_TRACE("menu load " + std::to_string(n));
      MenuLoad load(rt);
      // Nobody presses the button in these showings, so the gold must stay as it was.
      EXPECT_EQ(load.button->activeSelf(), n == 4);
    }
    EXPECT_EQ(ReadGold(rt.store()), pays ? 57 : 7) << "no gold without a reward";
  }
}

// With a video ready, the claim comes after the reward; with none, ShowRequest claims at once, so
// the player does not lose the day's reward.
TEST(RewardedAd, ADailyRewardsClaimWaitsForTheVideoOrGoesThroughAtOnce) {
  for (bool ready : {true, false}) {
    SCOPED_TRACE(ready ? "video ready" : "no video");
    eng::RuntimeOptions o;
    o.echoLevel = eng::LogLevel::Off;
    eng::Runtime rt(o);
    eng::Runtime::Scope scope(rt);
    auto& ads = rt.AddModule<eng::ads::AdService>(rt);
    ads.script().loads = ready ? eng::ads::AdScript::Ready : eng::ads::AdScript::NeverReady;
    auto* rewards = rt.CreateObject("Daily Rewards")->AddComponent<eng::rewards::DailyRewards>();
    rewards->rewards = {{"GOLD", 10}, {"GOLD", 25}};
    // A fixed day keeps the result independent of the device's clock.
    rewards->today = [] { return int64_t{20000}; };
    std::vector<int> claimed;
    // Records each claimed day, so both the moment and the number of claims can be checked.
    rewards->Subscribe([&](int day) { claimed.push_back(day); });
    AdmobTesk* ad = rt.CreateObject(AdmobTesk::kObjectName)->AddComponent<AdmobTesk>();
    rt.RunFor(1.0, 0.1f);
    EXPECT_EQ(AdmobTesk::instance(rt), ad);

    ad->RewardDaily = rewards;
    ad->ShowRequest();
    EXPECT_EQ(claimed.size(), ready ? 0u : 1u) << "with a video the claim waits for its reward";
    rt.RunFor(4.0, 0.1f);
    // Exactly one claim, of the first day's entry at index 0, in both cases. A second claim after
    // the immediate one would make the vector longer.
    EXPECT_EQ(claimed, std::vector<int>{0});
  }
}

// Creates a duplicate under the same object name, then checks that the first one is still the
// instance and still shows its ads.
TEST(RewardedAd, ASecondADInitRemovesItselfAndTheFirstKeepsServing) {
  eng::RuntimeOptions o;
  o.echoLevel = eng::LogLevel::Off;
  eng::Runtime rt(o);
  eng::Runtime::Scope scope(rt);
  auto& ads = rt.AddModule<eng::ads::AdService>(rt);
  AdmobTesk* first = rt.CreateObject(AdmobTesk::kObjectName)->AddComponent<AdmobTesk>();
  rt.RunFor(1.0, 0.1f);
  rt.CreateObject(AdmobTesk::kObjectName)->AddComponent<AdmobTesk>();
  // The duplicate removes itself while the runtime steps, so the count is taken after this.
  rt.RunFor(1.0, 0.1f);
  EXPECT_EQ(rt.FindObjectsOfType<AdmobTesk>().size(), 1u);
  EXPECT_EQ(AdmobTesk::instance(rt), first);
  // Stops the test here if nothing is loaded, since the timing checks below need an ad that can be
  // shown.
  ASSERT_TRUE(first->LoadingInterstitial()->IsLoaded());
  first->ShowAd(true);
  rt.RunFor(1.0, 0.1f);
  EXPECT_EQ(ads.Showing(), nullptr) << "the loading interstitial waits 1.3 seconds";
  // Brings the wait to 1.0 + 0.5 = 1.5 seconds, past the 1.3 second delay.
  rt.RunFor(0.5, 0.1f);
  EXPECT_EQ(ads.Showing(), first->LoadingInterstitial());
  // Gives the interstitial time to finish and the next one time to load.
  rt.RunFor(4.0, 0.1f);
  EXPECT_TRUE(first->LoadingInterstitial()->IsLoaded()) << "loaded again after its showing";

  // A scene's ADSHOW shows the plain one each time it is enabled.
  eng::GameObject* spot = rt.CreateObject("Ad Spot");
  // Switched off before the component is added, so that SetActive(true) below is what enables it.
  spot->SetActive(false);
  spot->AddComponent<ADSHOW>();
  spot->SetActive(true);
  rt.Step(0.1f);
  rt.Step(0.1f);
  EXPECT_EQ(ads.Showing(), first->Interstitial());
}

// Whether the device is online is the game's to tell the advertising layer: with the online
// services out of reach no video ever gets ready; with them answering the video loads.
TEST(RewardedAd, OfflineNothingGetsReadyAndOnlineTheVideoLoads) {
  struct Case {
    const char* name;
    std::string services;  // empty: the services run in-process
    bool online;
  };
  // Nothing listens on port 1 of the loopback address.
  const Case cases[] = {{"services answering", "", true}, {"services out of reach", "127.0.0.1:1", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::RuntimeOptions o;
    o.echoLevel = eng::LogLevel::Off;
    eng::Runtime rt(o);
    eng::Runtime::Scope scope(rt);
    rt.AddModule<eng::services::ServicesClient>(rt, eng::services::ServicesClient::Options{c.services, 2.0});
    auto& ads = rt.AddModule<eng::ads::AdService>(rt);
    auto& check = rt.AddModule<AdOnlineCheck>(rt);
    // Steps until the first check has finished, with a limit of 5000 rounds so that a check that
    // never ends fails the test and does not hang it.
    for (int i = 0; i < 5000 && check.Checks() == 0; ++i) {
      rt.Step(0.02f);
      // Simulated steps take almost no real time, so the sleep gives an answer from outside the
      // runtime time to arrive.
      if (check.Checks() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Stops here if the loop ran out, since the online state would mean nothing without a finished
    // check.
    ASSERT_EQ(check.Checks(), 1);
    EXPECT_EQ(check.Online(), c.online);
    // The result has to reach the ad layer's script, which the load below depends on.
    EXPECT_EQ(ads.script().online, c.online);
    eng::ads::Ad& video = ads.SharedRewardedVideo();
    // Loaded after the check, so the attempt is made with the online state already known.
    video.Load("reward-unit");
    rt.RunFor(2.0, 0.1f);
    EXPECT_EQ(video.IsLoaded(), c.online);
  }
}

}  // namespace
}  // namespace game
