// The executable as a newcomer meets it: its command line, two devices over the real network on
// loopback (by address, and through a private online match), and a character kept across a restart.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/tests/ProcessRun.h"
#include "engine/runtime/Format.h"
#include "engine/store/KeyValueStore.h"

namespace {

using app::testing::Occurrences;
using app::testing::Process;
namespace fs = std::filesystem;

const std::string kGame = VK_GAME_EXE;
const std::string kServices = VK_SERVICES_EXE;

// A UDP port nobody holds on loopback right now.
int FreeUdpPort() {
  int s = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

struct Folder {
  fs::path path;
  explicit Folder(const std::string& name)
      : path(fs::temp_directory_path() / ("vk_" + name + "_" + std::to_string(getpid()))) {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~Folder() { fs::remove_all(path); }
  std::string operator/(const std::string& f) const { return (path / f).string(); }
};

// Both devices see both characters: their own and the other's.
bool SeesTwoPlayers(const std::string& out) {
  static const std::regex line("player \"[^\"]+\" \\(connection (\\d+)\\) is in the world");
  std::set<std::string> connections;
  for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it) connections.insert((*it)[1]);
  return connections.size() >= 2;
}

TEST(CommandLine, AnswersANewcomerClearlyAndOnce) {
  Folder f("cli");
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> env;
    int code;
    std::string says;
  } cases[] = {
      {"help", {"--help"}, {}, 0, "join the game hosted at ADDRESS[:PORT]"},
      {"settings folder", {"--headless", "--frames", "1", "--settings", f.path.string()}, {}, 2, "names the folder"},
      {"unknown world", {"--headless", "--frames", "1", "--scene", "nowhere"}, {}, 3, "no world \"nowhere\""},
      {"bad join address", {"--headless", "--join", "host:port:x"}, {}, 2, "--join needs ADDRESS[:PORT]"},
      {"bad port", {"--headless", "--join", "127.0.0.1:70000"}, {}, 2, "--join needs ADDRESS[:PORT]"},
      {"two kinds of game", {"--headless", "--host", "--join", "127.0.0.1"}, {}, 2, "do not go together"},
      // SDL's D-Bus connection is kept to the end of the process; a sanitizer build would call it a leak.
      {"display without a server", {"--frames", "1"}, {"DISPLAY=:987", "WAYLAND_DISPLAY=", "LSAN_OPTIONS=detect_leaks=0"}, 4,
       "no display answers at DISPLAY=:987"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {kGame, "--user-dir", f / "user", "--log-level", "warning"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Process p(args, c.env);
    const int code = p.Finish();
    EXPECT_EQ(code, c.code) << p.output();
    EXPECT_EQ(Occurrences(p.output(), c.says), 1) << p.output();
  }
}

TEST(TwoProcesses, AHeadlessHostAndAClientJoiningByAddressSeeEachOther) {
  Folder f("lan");
  const std::string port = std::to_string(FreeUdpPort());
  Process host({kGame, "--headless", "--host", "--port", port, "--user-dir", f / "host", "--log-level", "info",
                "--seconds", "60"});
  // The host is in its world with its own character before anyone joins.
  ASSERT_TRUE(host.ReadUntilText("is in the world")) << host.output();
  Process client({kGame, "--headless", "--join", "127.0.0.1:" + port, "--user-dir", f / "client", "--log-level",
                  "info", "--seconds", "60"});
  EXPECT_TRUE(client.ReadUntil(SeesTwoPlayers)) << client.output();
  EXPECT_TRUE(host.ReadUntil(SeesTwoPlayers)) << host.output();
  client.Signal(SIGTERM);
  host.Signal(SIGTERM);
  EXPECT_EQ(client.Finish(), 128 + SIGTERM);
  EXPECT_EQ(host.Finish(), 128 + SIGTERM);
}

// What one process's run report (`--report`) shows of the other players' bodies: how far each
// went from where this device first saw it, and how many of its gun shots this device cast.
struct OtherPlayers {
  struct Seen {
    double first[3] = {0, 0, 0};
    double farthest = 0.0;
    int shots = 0;
  };
  std::map<std::string, Seen> bodies;

  static OtherPlayers Read(const std::string& reportFile) {
    OtherPlayers out;
    std::ifstream in(reportFile);
    std::string text;
    while (std::getline(in, text)) {
      const nlohmann::json line = nlohmann::json::parse(text, nullptr, false);
      if (!line.is_object() || !line.contains("players")) continue;  // a line still being written
      for (const nlohmann::json& p : line["players"]) {
        if (p.value("mine", true)) continue;
        const std::string name = p.value("name", "");
        const bool known = out.bodies.count(name) > 0;
        Seen& s = out.bodies[name];
        const nlohmann::json& at = p["at"];
        double d2 = 0.0;
        for (int i = 0; i < 3; ++i) {
          if (!known) s.first[i] = at[i].get<double>();
          d2 += (at[i].get<double>() - s.first[i]) * (at[i].get<double>() - s.first[i]);
        }
        s.farthest = std::max(s.farthest, std::sqrt(d2));
        s.shots = std::max(s.shots, p.value("shots", 0));
      }
    }
    return out;
  }
  // Some other player went farther than `metres` and fired at least once.
  bool SawOneMoveAndShoot(double metres) const {
    for (const auto& [name, s] : bodies) {
      if (s.farthest > metres && s.shots > 0) return true;
    }
    return false;
  }
  std::string Describe() const {
    std::string text = bodies.empty() ? "no other player seen" : "";
    for (const auto& [name, s] : bodies) {
      text += "\"" + name + "\" went " + std::to_string(s.farthest) + " m, fired " + std::to_string(s.shots) + "; ";
    }
    return text;
  }
};

// What a host's report says of when each shared variable last changed, against what its lines show:
// a variable whose hash differs from the line before must have changed since that line.
struct ChangeMarks {
  int entries = 0, unmarked = 0, changed = 0, wrong = 0;
  std::string firstWrong;

  static ChangeMarks Read(const std::string& reportFile) {
    ChangeMarks out;
    std::ifstream in(reportFile);
    std::string text;
    std::map<std::pair<int64_t, std::string>, uint64_t> before;
    int64_t beforeSlot = -1;
    while (std::getline(in, text)) {
      const nlohmann::json line = nlohmann::json::parse(text, nullptr, false);
      if (!line.is_object() || !line.contains("state")) continue;
      const int64_t slot = line["slot"].get<int64_t>();
      std::map<std::pair<int64_t, std::string>, uint64_t> now;
      for (const nlohmann::json& v : line["state"]) {
        ++out.entries;
        const std::pair<int64_t, std::string> key{v[0].get<int64_t>(), v[1].get<std::string>()};
        now[key] = v[2].get<uint64_t>();
        if (v.size() < 4) {
          ++out.unmarked;
          continue;
        }
        const int64_t since = v[3].get<int64_t>();
        const auto was = before.find(key);
        const bool moved = beforeSlot >= 0 && was != before.end() && was->second != now[key];
        out.changed += moved ? 1 : 0;
        if (since > slot || (moved && since < beforeSlot)) {
          if (out.wrong++ == 0) out.firstWrong = text.substr(0, 200) + "... " + v.dump();
        }
      }
      before = std::move(now);
      beforeSlot = slot;
    }
    return out;
  }
};

// Bots play the host's player and the joining player, as people would through the controls; each
// process reports what it sees of the other.
TEST(TwoProcesses, AHostAndAJoiningPlayerEachSeeTheOtherMoveAndShoot) {
  Folder f("bots");
  const std::string port = std::to_string(FreeUdpPort());
  const std::vector<std::string> common = {"--headless", "--bot", "--log-level", "warning", "--report-every", "0.5",
                                           "--seconds", "150"};
  std::vector<std::string> hostArgs = {kGame, "--host", "--port", port, "--bot-seed", "3", "--user-dir", f / "host",
                                       "--report", f / "host.jsonl"};
  std::vector<std::string> clientArgs = {kGame, "--join", "127.0.0.1:" + port, "--bot-seed", "4", "--user-dir",
                                         f / "client", "--report", f / "client.jsonl"};
  hostArgs.insert(hostArgs.end(), common.begin(), common.end());
  clientArgs.insert(clientArgs.end(), common.begin(), common.end());
  Process host(hostArgs);
  // The client joins once the host reports its own player in the world.
  auto hostInWorld = [&](const std::string&) {
    std::ifstream in(f / "host.jsonl");
    std::string text;
    while (std::getline(in, text)) {
      if (text.find("\"mine\":true") != std::string::npos) return true;
    }
    return false;
  };
  ASSERT_TRUE(host.ReadUntil(hostInWorld)) << host.output();
  Process client(clientArgs);
  // The bots find a gun and something to shoot at within their first half minute or so; the wait
  // ends as soon as both sides have seen it.
  constexpr double kMetres = 3.0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  OtherPlayers byHost, byClient;
  auto never = [](const std::string&) { return false; };
  while (std::chrono::steady_clock::now() < until) {
    host.ReadUntil(never, 0.25);
    client.ReadUntil(never, 0.25);
    byHost = OtherPlayers::Read(f / "host.jsonl");
    byClient = OtherPlayers::Read(f / "client.jsonl");
    if (byHost.SawOneMoveAndShoot(kMetres) && byClient.SawOneMoveAndShoot(kMetres)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  EXPECT_TRUE(byHost.SawOneMoveAndShoot(kMetres)) << "the host saw: " << byHost.Describe() << "\n" << host.output();
  EXPECT_TRUE(byClient.SawOneMoveAndShoot(kMetres)) << "the client saw: " << byClient.Describe() << "\n"
                                                    << client.output();
  // The soak's desync check trusts the host's marks of when each variable last changed.
  const ChangeMarks marks = ChangeMarks::Read(f / "host.jsonl");
  EXPECT_GT(marks.changed, 0) << "no shared variable changed between the host's lines";
  EXPECT_EQ(marks.unmarked, 0) << "of " << marks.entries;
  EXPECT_EQ(marks.wrong, 0) << marks.firstWrong;
  client.Signal(SIGTERM);
  host.Signal(SIGTERM);
  EXPECT_EQ(client.Finish(), 128 + SIGTERM) << client.output();
  EXPECT_EQ(host.Finish(), 128 + SIGTERM) << host.output();
}

TEST(TwoProcesses, APrivateOnlineMatchTakesTheRightPasswordOnly) {
  Folder f("online");
  Process services({kServices, "--host", "127.0.0.1", "--port", "0"});
  ASSERT_TRUE(services.ReadUntil([](const std::string& out) { return out.find('\n') != std::string::npos; }));
  std::smatch m;
  const std::string first = services.output();
  ASSERT_TRUE(std::regex_search(first, m, std::regex("port (\\d+)"))) << first;
  const std::string at = "127.0.0.1:" + m[1].str();
  const std::string port = std::to_string(FreeUdpPort());
  const std::vector<std::string> secret = {"VARNOKETH_MATCH_PASSWORD=ember-42"};

  Process host({kGame, "--headless", "--host", "--online", "--match-name", "Alpha", "--port", port, "--services", at,
                "--user-dir", f / "host", "--log-level", "info", "--seconds", "60"},
               secret);
  ASSERT_TRUE(host.ReadUntilText("Create match succeeded")) << host.output();
  ASSERT_TRUE(host.ReadUntilText("is in the world")) << host.output();

  Process wrong({kGame, "--headless", "--join-match", "Alpha", "--services", at, "--user-dir", f / "wrong",
                 "--log-level", "info", "--seconds", "60"},
                {"VARNOKETH_MATCH_PASSWORD=guess"});
  EXPECT_TRUE(wrong.ReadUntilText("Connecting success False")) << wrong.output();
  wrong.Signal(SIGTERM);
  wrong.Finish();
  EXPECT_FALSE(SeesTwoPlayers(wrong.output()));

  Process client({kGame, "--headless", "--join-match", "Alpha", "--services", at, "--user-dir", f / "client",
                  "--log-level", "info", "--seconds", "60"},
                 secret);
  EXPECT_TRUE(client.ReadUntil(SeesTwoPlayers)) << client.output();
  EXPECT_TRUE(host.ReadUntil(SeesTwoPlayers)) << host.output();
  EXPECT_EQ(Occurrences(host.output() + client.output() + wrong.output(), "ember-42"), 0) << "no password in a log";
  client.Signal(SIGTERM);
  host.Signal(SIGTERM);
  services.Signal(SIGTERM);
  client.Finish();
  host.Finish();
  services.Finish();
}

// The one character's record in a device's store: its key and its position entry.
std::string PositionKey(eng::KeyValueStore& s) {
  const std::string key = eng::fmt::Split(s.GetString("CHARACTERS"), ',').at(1);
  return "POS" + s.GetString("UID") + "_varnoketh_" + key + "_Survivor";
}

TEST(Restart, TheCharacterComesBackWhereItWasSaved) {
  Folder f("restart");
  const std::vector<std::string> run = {kGame, "--headless", "--scene", "varnoketh", "--user-dir", f / "user",
                                        "--log-level", "error", "--seconds", "6"};
  ASSERT_EQ(Process(run).Finish(), 0);
  {
    auto store = eng::KeyValueStore::Open(f / "user/store.db", {});
    ASSERT_TRUE(store);
    const std::string pos = store->GetString(PositionKey(*store));
    EXPECT_EQ(eng::fmt::Split(pos, ']').size(), 3u) << "saved after five seconds: " << pos;
    // Somewhere no spawn point is, on the ground.
    store->SetString(PositionKey(*store), "7]0]3");
    store->Save();
  }
  ASSERT_EQ(Process(run).Finish(), 0);
  auto store = eng::KeyValueStore::Open(f / "user/store.db", {});
  const auto pos = eng::fmt::Split(store->GetString(PositionKey(*store)), ']');
  ASSERT_EQ(pos.size(), 3u);
  EXPECT_NEAR(std::stof(pos[0]), 7.0f, 0.3f);
  EXPECT_NEAR(std::stof(pos[2]), 3.0f, 0.3f);
}

// Killed at a random moment of play after it has saved a few times, the game leaves a whole record:
// every one of the eleven entries there and of one write.
TEST(Restart, AKilledGameLeavesAWholeRecord) {
  Folder f("killed");
  std::mt19937 random(std::random_device{}());
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    Process game({kGame, "--headless", "--scene", "varnoketh", "--user-dir", f / "user", "--log-level", "info"});
    // A save's log line comes before its frame is committed: after the second, the first is on disk.
    const int saves = std::uniform_int_distribution<int>(2, 7)(random);
    ASSERT_TRUE(game.ReadUntil([&](const std::string& out) { return Occurrences(out, "SAVE : HAS KEY") >= saves; }, 60.0))
        << game.output();
    game.Signal(SIGKILL);
    EXPECT_EQ(game.Finish(), 128 + SIGKILL);

    auto store = eng::KeyValueStore::Open(f / "user/store.db", {});
    ASSERT_TRUE(store);
    const std::string uid = store->GetString("UID");
    const std::string key = eng::fmt::Split(store->GetString("CHARACTERS"), ',').at(1);
    const std::string record = uid + "_varnoketh_" + key + "_Survivor";
    EXPECT_EQ(store->GetString("PLAYER_" + record), uid);
    EXPECT_EQ(store->GetString("NAME_" + record), "Survivor");
    EXPECT_EQ(store->GetString("CHARACTERKEY_" + record), key);
    EXPECT_TRUE(store->HasKey("ITEM_" + record));
    EXPECT_TRUE(store->HasKey("EQUIP_" + record));
    EXPECT_TRUE(store->HasKey("FPSINDEX" + record));
    // Zombies hunt the idle player: killed after a death, the record is the reset one, all of a piece.
    if (store->GetInt("HEALTH" + record) == 0) {
      EXPECT_EQ(store->GetString("LEVELNAME" + record), "");
      EXPECT_EQ(store->GetString("POS" + record), "");
      EXPECT_EQ(store->GetInt("FOOD" + record), 0);
      EXPECT_EQ(store->GetInt("WATER" + record), 0);
    } else {
      EXPECT_EQ(store->GetString("LEVELNAME" + record), "varnoketh");
      EXPECT_EQ(eng::fmt::Split(store->GetString("POS" + record), ']').size(), 3u);
      EXPECT_GT(store->GetInt("FOOD" + record), 0);
      EXPECT_GT(store->GetInt("WATER" + record), 0);
    }
  }
}

}  // namespace
