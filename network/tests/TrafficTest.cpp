// The traffic meters and the traffic log on a host and clients, and the host's probe that names a
// new host while its connections are slow.
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/net/HostMigration.h"
#include "engine/net/NetworkSystem.h"
#include "network/GameNetwork.h"
#include "network/HostMigrationManager.h"
#include "network/NetworkSyncObject.h"
#include "network/NetworkTracer.h"
#include "network/tests/SpawnMatch.h"

namespace game {
namespace {

using namespace game::testing;

// A std::tm counts years from 1900 and months from 0, so At(2026, 12, 25, 0, 5) stores 126 and 11.
// The hour stays on the 24-hour clock; turning it to twelve hours is left to the function under
// test.
std::tm At(int year, int month, int day, int hour, int minute) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  return t;
}

TEST(TrafficLog, NameCarriesTheStartMinuteOnTheTwelveHourClock) {
  // The hours sit on both sides of the clock's turns: 0 and 12 both print as 12, 13 prints as 01
  // and 23 as 11. The single-digit month, day and minute check the zero padding.
  struct Case {
    std::tm at;
    const char* name;
  } cases[] = {
      {At(2026, 12, 25, 0, 5), "NetworkBPS_2026.12.25.12.05.log"},
      {At(2026, 12, 25, 9, 45), "NetworkBPS_2026.12.25.09.45.log"},
      {At(2026, 1, 2, 12, 30), "NetworkBPS_2026.01.02.12.30.log"},
      {At(2026, 1, 2, 13, 7), "NetworkBPS_2026.01.02.01.07.log"},
      {At(2027, 6, 30, 23, 59), "NetworkBPS_2027.06.30.11.59.log"},
  };
  for (const Case& c : cases) EXPECT_EQ(TrafficLogName(c.at), c.name);
}

TEST(TrafficLog, LineFormat) {
  // The time is rounded to the nearest second and padded to eight digits: 61.4 gives 00000061, and
  // 123456789.6 gives 123456790, which needs nine digits and is not cut. Totals above 32 bits must
  // print whole too.
  EXPECT_EQ(TrafficLogLine(61.4, 123456, 80, 950, 4321, 3, 77), "00000061: Full: 123456 (80/950) ... User: 4321 (3/77)");
  EXPECT_EQ(TrafficLogLine(0.4, 0, 0, 0, 0, 0, 0), "00000000: Full: 0 (0/0) ... User: 0 (0/0)");
  EXPECT_EQ(TrafficLogLine(123456789.6, 5000000000LL, 1, 2, 6000000000LL, 3, 4),
            "123456790: Full: 5000000000 (1/2) ... User: 6000000000 (3/4)");
}

// A match whose host alone carries the meter, its log and the host migration, with a scratch
// folder for the log that lives as long as the match. The folder's name holds the running test's
// name, so differently named tests do not share one.
struct TracedMatch {
  std::filesystem::path folder;
  std::unique_ptr<eng::net::testing::LocalMatch> match;
  explicit TracedMatch(bool hostDrawsPicture = true) {
    folder = std::filesystem::temp_directory_path() /
             ("vk_traffic_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run may have left under the same name; the log test expects to
    // begin without lines.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    MatchSetup setup;
    setup.hostDrawsPicture = hostDrawsPicture;
    const std::string where = folder.string();
    WorldExtras addToWorld = [where](eng::Runtime& rt, int device) {
      // Device 0 is the host. The clients get no meter, which the meter test relies on when it
      // expects a null instance on client 1.
      if (device != 0) return;
      eng::GameObject* meter = rt.CreateObject("Traffic Meter");
      meter->AddComponent<NetworkTracer>();
      meter->AddComponent<NetworkTracerLog>()->Folder = where;
      // The migration component joins the object that already holds GameNetwork, so that object
      // must exist by the time the extras are added.
      rt.FindObjectOfType<GameNetwork>()->gameObject().AddComponent<eng::net::HostMigration>();
    };
    match = MakeMatch(setup, addToWorld);
  }
  ~TracedMatch() { std::filesystem::remove_all(folder); }
  eng::Runtime& host() { return match->host(); }
  // Reads the file from disk on each call, so a test sees only what the log has really written out
  // by then.
  std::vector<std::string> LogLines() {
    auto* log = host().FindObjectOfType<NetworkTracerLog>();
    std::ifstream in(log->TW_Filename);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

// A dedicated host, which runs no interface passes, writes the same log.
TEST(TrafficLog, OneLineASecondWhileTheTransportRunsWithTheTotalsAndTheirRates) {
  for (bool hostDrawsPicture : {true, false}) {
    SCOPED_TRACE(hostDrawsPicture ? "host with a picture" : "dedicated host");
    TracedMatch t(hostDrawsPicture);
    // At 20 ms a frame this is 1.2 s, long enough for a sample to fall due if the stopped
    // transport were sampled.
    t.match->StepFrames(60);  // not started: nothing to sample
    auto* log = t.host().FindObjectOfType<NetworkTracerLog>();
    ASSERT_TRUE(std::filesystem::exists(log->TW_Filename)) << "made when the meter starts";
    EXPECT_EQ(std::filesystem::path(log->TW_Filename).parent_path(), t.folder);
    EXPECT_TRUE(std::regex_match(std::filesystem::path(log->TW_Filename).filename().string(),
                                 std::regex(R"(NetworkBPS_\d{4}\.\d\d\.\d\d\.(0[1-9]|1[0-2])\.\d\d\.log)")));
    EXPECT_TRUE(t.LogLines().empty());

    ASSERT_TRUE(t.match->StartAll());
    // 200 frames are 4 s, hence the four lines expected at one a second.
    t.match->StepFrames(200);
    const std::vector<std::string> lines = t.LogLines();
    ASSERT_GE(lines.size(), 4u);
    const std::regex format(R"((\d{8}): Full: (\d+) \((\d+)/(\d+)\) \.\.\. User: (\d+) \((\d+)/(\d+)\))");
    // Zero totals make the first line's rate its whole total, and -1 lets a first sample at second
    // 0 pass. A minimum of -1 means no sample yet. Totals of 500, 1200 and 1500 give rates 500,
    // 700 and 300, so the brackets read (500/500), (500/700) and (300/700).
    long long prevFull = 0, prevUser = 0, prevSecond = -1;
    long long fullMin = -1, fullMax = 0, userMin = -1, userMax = 0;
    for (const std::string& line : lines) {
      SCOPED_TRACE(line);
      std::smatch m;
      ASSERT_TRUE(std::regex_match(line, m, format));
      const long long second = std::stoll(m[1]), full = std::stoll(m[2]), user = std::stoll(m[5]);
      EXPECT_GT(second, prevSecond) << "at most one sample a second";
      // The rates are the growth since the previous sample; the brackets the smallest and largest so far.
      const long long fullRate = full - prevFull, userRate = user - prevUser;
      fullMin = fullMin < 0 ? fullRate : std::min(fullMin, fullRate);
      userMin = userMin < 0 ? userRate : std::min(userMin, userRate);
      fullMax = std::max(fullMax, fullRate);
      userMax = std::max(userMax, userRate);
      EXPECT_EQ(std::stoll(m[3]), fullMin);
      EXPECT_EQ(std::stoll(m[4]), fullMax);
      EXPECT_EQ(std::stoll(m[6]), userMin);
      EXPECT_EQ(std::stoll(m[7]), userMax);
      EXPECT_GE(full, user) << "all traffic includes the user data";
      prevFull = full;
      prevUser = user;
      prevSecond = second;
    }
    EXPECT_GT(prevUser, 0);
    EXPECT_EQ(log->LogText, lines.back());
    // Not an equality: the transport may have sent more since the last sample was logged.
    EXPECT_LE(prevFull, static_cast<long long>(t.match->net(0).Stats().bytesSent));

    // Stopped: no more lines, the earlier ones stay.
    t.match->net(0).Stop();
    // Three seconds, in which a log that ignored the stop would have added lines.
    t.match->StepFrames(150);
    EXPECT_EQ(t.LogLines(), lines);
  }
}

TEST(TrafficMeter, ShowsBytesAndTheirRateFromTheSecondSecondAndNothingWhenStopped) {
  TracedMatch t;
  auto* meter = t.host().FindObjectOfType<NetworkTracer>();
  t.match->StepFrames(5);
  EXPECT_EQ(NetworkTracer::instance(t.host()), meter);
  EXPECT_EQ(NetworkTracer::instance(t.match->client(1)), nullptr) << "one per device";
  EXPECT_EQ(meter->Detail, "");
  ASSERT_TRUE(t.match->StartHost());
  t.match->StepFrames(2);
  ASSERT_TRUE(t.match->StartClient(1));
  ASSERT_TRUE(t.match->StartClient(2));
  // With the two frames above this adds 0.84 s, so the totals already show while both rates still
  // read 0.
  t.match->StepFrames(40);  // within the first second
  EXPECT_EQ(meter->totalbytePerSec, 0);
  EXPECT_EQ(meter->userbytePerSec, 0);
  const std::regex detail(R"(Server Total byte \((\d+)\):(\d+)byte/sec \| User total byte \((\d+)\):(\d+)byte/sec)");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(meter->Detail, m, detail)) << meter->Detail;
  // Compared exactly, so the text must be refreshed after the frame's last bytes were counted.
  EXPECT_EQ(std::stoll(m[1]), static_cast<long long>(t.match->net(0).Stats().bytesSent));
  EXPECT_EQ(m[2], "0");
  t.match->StepFrames(100);
  EXPECT_GT(meter->totalbytePerSec, 0);
  EXPECT_GT(meter->userbytePerSec, 0);
  EXPECT_GT(meter->messagePerSec, 0);
  EXPECT_GE(meter->totalbytePerSec, meter->userbytePerSec);
  t.match->net(0).Stop();
  t.match->StepFrames(1);
  EXPECT_EQ(meter->Detail, "");
}

TEST(HostProbe, NamesTheEarliestClientWhileTheSlowestConnectionTakes70MsOrMore) {
  TracedMatch t;
  ASSERT_TRUE(t.match->StartAll());
  ASSERT_TRUE(t.match->StepUntil([&] { return NetworkObject(t.host()) != nullptr; }));
  t.match->StepFrames(60);
  auto* probe = NetworkObject(t.host())->gameObject().GetComponent<HostMigrationManager>();
  ASSERT_NE(probe, nullptr);
  // Switched on before the quick phase, so the zero count of "Ping: " lines below is taken under
  // the same setting as the later non-zero one.
  probe->debug = true;
  t.match->StepFrames(30);
  EXPECT_LT(probe->PingMs(), HostMigrationManager::kPingLimitMs);
  EXPECT_EQ(probe->newHostInfo.connectionId, -1) << "a quick network asks for nothing";
  EXPECT_EQ(t.host().log().Count("Ping: "), 0);

  // That is 60 ms out and 60 ms back, a round trip of at least 120 ms and well past the limit.
  t.match->network()->SetLatencySteps(3);  // 3 frames of 20 ms each way
  ASSERT_TRUE(t.match->StepUntil([&] { return probe->PingMs() >= HostMigrationManager::kPingLimitMs; }, 600));
  // Gives the probe time to act on the ping that has just crossed the limit.
  t.match->StepFrames(2);
  EXPECT_EQ(probe->newHostInfo.connectionId, 1) << "the first client to join";
  EXPECT_FALSE(probe->youAreNewHost);
  EXPECT_GT(t.host().log().Count("Ping: "), 0);
  // The client's own copy of the same object, on the same slow network, must still hold -1, the
  // value for no host named.
  auto* clientProbe = NetworkObject(t.match->client(1))->gameObject().GetComponent<HostMigrationManager>();
  EXPECT_EQ(clientProbe->newHostInfo.connectionId, -1) << "only the host probes";
}

}  // namespace
}  // namespace game
