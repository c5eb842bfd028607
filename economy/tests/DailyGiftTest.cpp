// The five-day gift across days: one gift a calendar day, a missed day starting the cycle again, a
// clock changed on the device, and the time service deciding the day when it answers.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "economy/AdmobTesk.h"
#include "economy/DailyGiftController.h"
#include "economy/DailyGiftItem.h"
#include "economy/EconomyTypes.h"
#include "economy/GoldWallet.h"
#include "economy/IntegrationDailyRewards.h"
#include "engine/ads/Ads.h"
#include "engine/rewards/DailyRewards.h"
#include "engine/runtime/Runtime.h"
#include "engine/services/EmbeddedServices.h"
#include "engine/services/WebRequest.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/Gui.h"

namespace game {
namespace {

using eng::fmt::DateTime;

// All dates fall in March 2026, so Day(1) is the day right after the stored "2026-02-28" used
// further down, and a test moves through the calendar by changing one number.
DateTime Day(int day, int hour = 12, int minute = 0) { return DateTime{2026, 3, day, hour, minute, 0}; }

// Milliseconds since the epoch of a local date and time, for the time service's clock.
int64_t LocalMillis(const DateTime& t) {
  std::tm tm{};
  // std::tm counts years from 1900 and months from 0, so March 2026 becomes 126 and 2. The seconds
  // stay 0 from the value initialisation above.
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  // A negative flag lets mktime work out whether daylight saving applies on that date. A fixed 0
  // could move the result by an hour in some zones and, near midnight, onto another day.
  tm.tm_isdst = -1;
  // The cast comes before the multiplication, so the step from seconds to milliseconds is done in
  // 64 bits.
  return static_cast<int64_t>(std::mktime(&tm)) * 1000;
}

// A device whose menu panel can be opened again and again, each time on the device clock's date.
struct Device {
  eng::Runtime rt{[] {
    eng::RuntimeOptions o;
    o.echoLevel = eng::LogLevel::Off;
    return o;
  }()};
  // Members are initialised in declaration order: the scope needs rt, and noInternet below creates
  // its object once both exist. On destruction the scope ends before the runtime it refers to.
  eng::Runtime::Scope scope{rt};
  DateTime clock = Day(1);
  eng::GameObject* panel = nullptr;
  DailyGiftController* gift = nullptr;
  eng::GameObject* noInternet = rt.CreateObject("No Internet");

  Device() {
    RegisterEconomyTypes();
    noInternet->SetActive(false);
  }

  // Opens the panel; `url` set: it asks the time service first.
  void Open(const std::string& url = {}, float timeout = 5.0f) {
    if (panel) rt.DestroyImmediate(panel);
    panel = rt.CreateObject("Daily Gift");
    // The five tiles are already children of the panel when the controller is added. The fixture
    // doesn't fill gift->items itself, yet the tests index that list by day.
    for (int i = 0; i < 5; ++i) {
      eng::GameObject* tile = rt.CreateObject("Tile" + std::to_string(i), &panel->transform());
      auto* item = tile->AddComponent<DailyGiftItem>();
      item->GetGiftButton = eng::Ref<eng::GameObject>(rt.CreateObject("Claim", &tile->transform()));
      item->GiftedPanel = eng::Ref<eng::GameObject>(rt.CreateObject("Gifted", &tile->transform()));
    }
    gift = panel->AddComponent<DailyGiftController>();
    // The lambda reads the member at each call, so assigning d.clock is enough to change the
    // device's date. It captures this, so a Device has to stay where it was built.
    gift->localNow = [this] { return clock; };
    gift->NoInternetMessage = eng::Ref<eng::GameObject>(noInternet);
    gift->UseOnlineTime = !url.empty();
    gift->OnlineTimeUrl = url;
    gift->OnlineTimeTimeout = timeout;
    rt.Step(0.1f);
    // The first step gives the controller the chance to send its request, and the second lets it
    // act on the answer. Waiting on the request itself keeps the simulated time at 0.2 s, far
    // below the default time-out of 5 s, however slowly the answer arrives.
    if (eng::services::WebRequest* request = gift->PendingRequest()) EXPECT_TRUE(request->WaitDone(10.0));
    rt.Step(0.1f);
  }
  std::vector<int> Statuses() const {
    std::vector<int> out;
    for (DailyGiftItem* tile : gift->items) out.push_back(tile->status);
    return out;
  }
  int Gold() { return ReadGold(rt.store()); }
  // Opens the panel and presses the claim of the claimable tile, if any; returns the gold paid.
  int OpenAndClaim(const std::string& url = {}) {
    // The balance is read after the panel opens, so the result holds just what the click paid.
    // With no claimable tile nothing is clicked and the result is 0.
    Open(url);
    const int before = Gold();
    for (DailyGiftItem* tile : gift->items) {
      if (tile->status == DailyGiftItem::kClaimable) {
        tile->OnClickGetGift();
        // Stopping after the first click keeps it to one claim per opening, even if that claim
        // changes the status of the tiles behind it.
        break;
      }
    }
    return Gold() - before;
  }
};

constexpr int L = DailyGiftItem::kLocked, C = DailyGiftItem::kClaimable, G = DailyGiftItem::kClaimed;

TEST(DailyGift, FiveDaysPayTheCycleOnceADayAndItStartsAgain) {
  Device d;
  const int paid[] = {10, 20, 30, 50, 100};
  for (int day = 0; day < 5; ++day) {
    SCOPED_TRACE("day " + std::to_string(day + 1));
    // Any time of the day: the calendar date decides (23:59, then 00:01 the next day).
    d.clock = Day(1 + day, day % 2 ? 0 : 23, day % 2 ? 1 : 59);
    d.Open();
    // Tiles before today's are claimed and those after it locked: for day = 2 this gives G, G, C,
    // L, L.
    std::vector<int> expected(5, L);
    for (int i = 0; i < day; ++i) expected[i] = G;
    expected[day] = C;
    EXPECT_EQ(d.Statuses(), expected);
    const int before = d.Gold();
    d.gift->items[day]->OnClickGetGift();
    EXPECT_EQ(d.Gold() - before, paid[day]);
    // The stored number is the index of the next gift, running 1, 2, 3, 4 and then 0 after the
    // fifth claim.
    EXPECT_EQ(d.rt.store().GetInt(DailyGiftController::kDaysKey), (day + 1) % 5);
    EXPECT_EQ(d.rt.store().GetString(DailyGiftController::kLastKey), eng::fmt::FormatDateTime(d.clock, "yyyy-MM-dd"));
    // Once a day: the same day's second look pays nothing.
    EXPECT_EQ(d.OpenAndClaim(), 0);
  }
  EXPECT_EQ(d.Gold(), 210);
  // These statuses belong to the panel reopened by the last OpenAndClaim. The index is back at 0,
  // so no tile lies before it to show as claimed, and today's claim keeps the first one locked.
  EXPECT_EQ(d.Statuses(), std::vector<int>(5, L)) << "after the fifth gift nothing until tomorrow";
  d.clock = Day(6);
  d.Open();
  EXPECT_EQ(d.Statuses(), (std::vector<int>{C, L, L, L, L})) << "the streak goes on from day 1";
}

TEST(DailyGift, AMissedDayStartsTheCycleAgain) {
  Device d;
  EXPECT_EQ(d.OpenAndClaim(), 10);
  d.clock = Day(2);
  EXPECT_EQ(d.OpenAndClaim(), 20);
  d.clock = Day(4);
  d.Open();
  EXPECT_EQ(d.Statuses(), (std::vector<int>{C, L, L, L, L})) << "no tile shows as claimed";
  // With March 3 skipped, the stored index of 2 no longer counts and the first gift is paid again:
  // 10 + 20 + 10 = 40.
  d.gift->GetGift();
  EXPECT_EQ(d.Gold(), 40);
}

TEST(DailyGift, TheStoredIndexIsWrittenOnlyByAClaimAndReadInsideTheCycle) {
  Device d;
  d.rt.store().SetInt(DailyGiftController::kDaysKey, 9);
  d.rt.store().SetString(DailyGiftController::kLastKey, "2026-03-01");
  d.Open();  // claimed today already
  // GetGift is called directly because no tile is claimable here, so the refusal has to come from
  // the controller and not from a missing button.
  d.gift->GetGift();
  EXPECT_EQ(d.Gold(), 0);
  EXPECT_EQ(d.rt.store().GetInt(DailyGiftController::kDaysKey), 9) << "a refused claim writes nothing";
  d.clock = Day(2);
  // Index 9 is read as 4, the last of the five, which pays 100. The claim then stores the index
  // after it, which wraps to 0.
  EXPECT_EQ(d.OpenAndClaim(), 100) << "an index past the cycle reads as its last day";
  EXPECT_EQ(d.rt.store().GetInt(DailyGiftController::kDaysKey), 0);
}

TEST(DailyGift, AClockSetBackBeforeTheLastClaimOpensNoGift) {
  Device d;
  d.clock = Day(10);
  EXPECT_EQ(d.OpenAndClaim(), 10);
  struct Case {
    const char* name;
    DateTime clock;
  };
  for (const Case& c : {Case{"a day back", Day(9)}, Case{"a week back", Day(3)}}) {
    SCOPED_TRACE(c.name);
    d.clock = c.clock;
    EXPECT_EQ(d.OpenAndClaim(), 0);
    EXPECT_EQ(d.Statuses(), (std::vector<int>{G, L, L, L, L})) << "counted as claimed today";
  }
  // March 11 is the day after the stored March 10, so index 1 pays 20. That works only if the
  // openings with the earlier clock left both the date and the index alone.
  d.clock = Day(11);
  EXPECT_EQ(d.OpenAndClaim(), 20) << "and the streak is not lost";
}

// The time service on loopback with its own clock.
struct TimeService {
  // The clock lambda reads this member through this, so a test moves the service's time by
  // assigning millis between openings. It is declared before services and so has its value before
  // the services are built.
  int64_t millis = 0;
  eng::services::EmbeddedServices services{[this] {
    eng::services::ServicesOptions o;
    o.clock = [this] { return millis; };
    o.log = [](std::string_view) {};
    return o;
  }()};
  // A constructor can't use the ASSERT macros, since they return from the enclosing function, so a
  // failed start is recorded with EXPECT.
  TimeService() { EXPECT_TRUE(services.Start()); }
  std::string Url() const { return "http://" + services.Address() + "/utc/now"; }
};

TEST(DailyGift, WhenTheTimeServiceAnswersItsDayDecidesAndDatesTheClaim) {
  Device d;
  TimeService service;
  service.millis = LocalMillis(Day(5));
  d.clock = Day(8);  // the device's clock set three days forward
  EXPECT_EQ(d.OpenAndClaim(service.Url()), 10);
  EXPECT_FALSE(d.noInternet->activeSelf());
  EXPECT_EQ(d.rt.store().GetString(DailyGiftController::kLastKey), "2026-03-05")
      << "the claim carries the day that decided it, not the device's";
  EXPECT_EQ(d.OpenAndClaim(service.Url()), 0) << "the device's later date opens nothing while the service says today";

  // Eight in the morning is only 20 hours after the service's previous noon. The gift opens
  // because the calendar day changed, not because 24 hours went by.
  service.millis = LocalMillis(Day(6, 8));
  EXPECT_EQ(d.OpenAndClaim(service.Url()), 20) << "the service's next day goes on with the streak";
}

TEST(DailyGift, WithTheTimeServiceDownNoGiftIsOpenAndNothingIsStored) {
  Device d;
  // Index 2 and a claim on February 28 would make the third tile claimable on the device's own
  // March 1. Finding all five tiles locked below therefore shows that the device clock isn't used
  // as a fallback.
  d.rt.store().SetInt(DailyGiftController::kDaysKey, 2);
  d.rt.store().SetString(DailyGiftController::kLastKey, "2026-02-28");

  // A port that nobody listens on any more, and an answer that carries no time.
  std::string refused;
  {
    TimeService gone;
    // The URL is copied out before the block ends and the service with its port goes away, so
    // later requests to it find no listener.
    refused = gone.Url();
  }
  TimeService service;
  const std::string noTime = "http://" + service.services.Address() + "/matches";

  for (const std::string& url : {refused, noTime}) {
    SCOPED_TRACE(url);
    // The message is hidden again for each address, so seeing it active afterwards is the result
    // of this round and not of the one before.
    d.noInternet->SetActive(false);
    EXPECT_EQ(d.OpenAndClaim(url), 0);
    EXPECT_TRUE(d.noInternet->activeSelf());
    EXPECT_EQ(d.Statuses(), std::vector<int>(5, L));
    EXPECT_EQ(d.rt.store().GetInt(DailyGiftController::kDaysKey), 2);
    EXPECT_EQ(d.rt.store().GetString(DailyGiftController::kLastKey), "2026-02-28");
  }
}

TEST(DailyGift, ARequestStillOutAfterTheTimeOutCountsAsDown) {
  Device d;
  // A listening socket whose connections are never accepted: the request stays out.
  const int silent = socket(AF_INET, SOCK_STREAM, 0);
  // The port stays 0 from the value initialisation, which makes bind pick a free one. getsockname
  // then reports it in network byte order, hence the ntohs.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&address), length), 0);
  ASSERT_EQ(listen(silent, 4), 0);
  ASSERT_EQ(getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const int port = ntohs(address.sin_port);
  d.panel = nullptr;
  d.noInternet->SetActive(false);
  {
    // The panel is built by hand because Device::Open waits for the request and expects it to
    // finish, which this one doesn't do.
    eng::GameObject* panel = d.rt.CreateObject("Daily Gift");
    auto* tile = d.rt.CreateObject("Tile", &panel->transform())->AddComponent<DailyGiftItem>();
    (void)tile;
    auto* gift = panel->AddComponent<DailyGiftController>();
    gift->NoInternetMessage = eng::Ref<eng::GameObject>(d.noInternet);
    gift->UseOnlineTime = true;
    gift->OnlineTimeUrl = "http://127.0.0.1:" + std::to_string(port) + "/utc/now";
    // The first step of 0.1 s stays under this limit and leaves the day undecided. The further 0.5
    // s passes it while the request is still out.
    gift->OnlineTimeTimeout = 0.3f;
    d.rt.Step(0.1f);
    EXPECT_FALSE(gift->Decided());
    d.rt.RunFor(0.5, 0.1f);
    EXPECT_TRUE(gift->Decided());
    EXPECT_FALSE(gift->CanUserGetGift);
    EXPECT_TRUE(d.noInternet->activeSelf());
  }
  close(silent);
}

TEST(DailyRewardsClaim, PaysTheClaimedDaysRewardOnceADay) {
  Device d;
  auto* rewards = d.rt.CreateObject("Daily Rewards")->AddComponent<eng::rewards::DailyRewards>();
  rewards->rewards = {{"GOLD", 15}, {"GOLD", 40}};
  int64_t today = 100;
  // The lambda captures today by reference, so the assignments below move the reward day on
  // without touching the component.
  rewards->today = [&] { return today; };
  auto* glue = d.rt.CreateObject("Glue")->AddComponent<IntegrationDailyRewards>();
  // The step lets the glue start before the first claim, as it is the glue that turns a claimed
  // prize into gold.
  d.rt.Step(0.1f);
  EXPECT_TRUE(rewards->ClaimPrize());
  EXPECT_FALSE(rewards->ClaimPrize()) << "once a day";
  today = 101;
  EXPECT_TRUE(rewards->ClaimPrize());
  EXPECT_EQ(d.Gold(), 55);
  // The claim for day 102 still succeeds on the rewards component, but the balance stays at 15 +
  // 40 = 55 because the disabled glue no longer reacts to it.
  glue->gameObject().SetActive(false);
  today = 102;
  EXPECT_TRUE(rewards->ClaimPrize());
  EXPECT_EQ(d.Gold(), 55) << "a disabled glue no longer pays";
}

}  // namespace
}  // namespace game

namespace game {
namespace {

TEST(DailyRewardsScreen, ItsClaimPlaysTheRewardedVideoFirstWhenTheAdvertisingObjectIsThere) {
  for (bool withAds : {true, false}) {
    SCOPED_TRACE(withAds ? "with ADInit" : "without");
    // Each variant gets its own device, so the claim made in the first can't make day 100 count as
    // claimed in the second.
    Device d;
    auto* gui = &d.rt.AddModule<eng::ui::Gui>(d.rt);
    d.rt.AddModule<eng::ads::AdService>(d.rt);
    if (withAds) d.rt.CreateObject(AdmobTesk::kObjectName)->AddComponent<AdmobTesk>();
    auto* rewards = d.rt.CreateObject("Daily Rewards")->AddComponent<eng::rewards::DailyRewards>();
    rewards->rewards = {{"GOLD", 15}, {"GOLD", 40}};
    rewards->today = [] { return int64_t{100}; };
    d.rt.CreateObject("Glue")->AddComponent<IntegrationDailyRewards>();
    rewards->ShowScreen = true;
    d.rt.RunFor(1.0, 0.1f);  // the video loads
    ASSERT_TRUE(gui->PressButton("Claim"));
    d.rt.Step(0.1f);
    EXPECT_EQ(d.Gold(), withAds ? 0 : 15) << "with a video the claim waits for its reward";
    // Four more seconds are enough for the video to end and its reward to arrive. Without the
    // advertising object the 15 gold were paid at once, and the extra time must not pay them
    // again.
    d.rt.RunFor(4.0, 0.1f);
    EXPECT_EQ(d.Gold(), 15);
    EXPECT_FALSE(rewards->CanClaim());
    EXPECT_NE(gui->FindControl("Come back tomorrow"), nullptr);
  }
}

}  // namespace
}  // namespace game
