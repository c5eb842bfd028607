// The advertising stand-in as the game meets it: loads answer later, showings end with a reward and a
// close, every event arrives at the start of a frame, and the script decides what the network does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ads/Ads.h"
#include "engine/runtime/Runtime.h"

namespace eng::ads {
namespace {

// One runtime with the ad service added and a log of the events heard. Member order matters: rt is
// built before ads, which is a reference to the module inside it.
struct Device {
  Runtime rt;
  AdService& ads = rt.AddModule<AdService>(rt);
  std::vector<std::string> seen;

  Device() : rt([] { RuntimeOptions o; o.echoLevel = LogLevel::Off; return o; }()) {}
  void Watch(Ad& ad) {
    // The handler captures this, so the Device must stay in place while a watched ad can still
    // deliver. An event with a message is recorded as "name: message", one without as the name
    // alone.
    ad.Subscribe([this](AdEvent e, const std::string& msg) { seen.push_back(AdEventName(e) + (msg.empty() ? "" : ": " + msg)); });
  }
  // Steps of 0.1 seconds are finer than the 0.5 second load, so the timed states are passed one by
  // one.
  void RunFor(double s) { rt.RunFor(s, 0.1f); }
};

// Walks the default script from load to close and checks that no state or event shows up inside
// the call that caused it.
TEST(AdService, ARewardedVideoLoadsOpensPaysAndCloses) {
  Device d;
  bool initialised = false;
  d.ads.Initialize("app", [&] { initialised = true; });
  auto video = d.ads.CreateRewarded("unit-r");
  d.Watch(*video);
  video->Load();
  EXPECT_FALSE(video->IsLoaded()) << "a load answers later, not inside the call";
  d.RunFor(1.0);
  EXPECT_TRUE(initialised);
  ASSERT_TRUE(video->IsLoaded());
  video->Show();
  EXPECT_TRUE(d.seen.size() == 1u) << "opened arrives next frame, not inside Show";
  d.RunFor(0.2);
  EXPECT_EQ(d.ads.Showing(), video.get());
  // The showing lasts 3.0 seconds and 0.2 have run, so 4.0 more carries it well past its end.
  d.RunFor(4.0);
  EXPECT_EQ(d.ads.Showing(), nullptr);
  EXPECT_EQ(d.seen, (std::vector<std::string>{"loaded", "opened", "rewarded", "closed"}));
  EXPECT_FALSE(video->IsLoaded()) << "a shown ad must be loaded again";
}

// Runs the same calls under each script and compares the whole event list, so a missing, extra or
// reordered event fails the case.
TEST(AdService, TheScriptDecidesWhatTheNetworkDoes) {
  struct Case {
    const char* name;
    AdScript loads;
    bool online;
    bool watchToEnd;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"never ready", AdScript::NeverReady, true, true, {"failed to show: Ad is not ready"}},
      {"offline never gets ready", AdScript::Ready, false, true, {"failed to show: Ad is not ready"}},
      {"failing", AdScript::Fail, true, true, {"failed to load: No fill", "failed to show: Ad is not ready"}},
      {"closed early", AdScript::Ready, true, false, {"loaded", "opened", "closed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Device d;
    d.ads.script().loads = c.loads;
    d.ads.script().online = c.online;
    d.ads.script().watchToEnd = c.watchToEnd;
    Ad& video = d.ads.SharedRewardedVideo();
    EXPECT_EQ(&video, &d.ads.SharedRewardedVideo());
    d.Watch(video);
    video.Load("unit-shared");
    EXPECT_EQ(video.UnitId(), "unit-shared");
    d.RunFor(2.0);
    // Two seconds is past the 0.5 second load, so an ad that is not loaded by now is still loading
    // or has failed, and Show answers with the failure event.
    video.Show();
    d.RunFor(5.0);
    EXPECT_EQ(d.seen, c.events);
  }
}

TEST(AdService, HandlersThatLeaveHearNothingMoreAndDeadAdsAreForgotten) {
  Device d;
  auto ad = d.ads.CreateInterstitial("unit-i");
  int calls = 0;
  int id = ad->Subscribe([&](AdEvent, const std::string&) { ++calls; });
  ad->Load();
  // Unsubscribing comes before the load is answered, so the "loaded" event finds no handler and
  // calls stays 0.
  ad->Unsubscribe(id);
  d.RunFor(1.0);
  EXPECT_EQ(calls, 0);
  ad->Show();
  // The "opened" event is already queued and holds only a weak reference, so delivery must skip
  // it; the next frame also drops the expired entry from the service's list.
  ad.reset();  // the owner went away with an event on its way
  d.RunFor(5.0);
  EXPECT_EQ(d.ads.Showing(), nullptr);
}

}  // namespace
}  // namespace eng::ads
