// The services over real HTTP on loopback: the matchmaking round trip, bad requests answered 400
// with a JSON error, secrets kept out of the log, "/utc/now", and the stand-alone executable.

#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/runtime/Format.h"
#include "engine/services/EmbeddedServices.h"

// Sends real HTTP requests to the services and checks status codes, JSON bodies and log lines.
// Most tests use a fixture that starts an embedded instance with a clock the test can move and a
// log it can read back, then talks to it through a blocking client. The last tests start the
// stand-alone executable as a child process, learn its port from its standard output and judge it
// by its exit code. The environment declared here is passed on to that child.
extern char** environ;

namespace eng::services {
namespace {

using nlohmann::json;

// 2026-12-22T21:57:41Z
constexpr int64_t kKnownMillis = 1797976661000;

// Gives each test its own running service, so matches, log lines and clock changes do not carry
// over between tests. SetUp must succeed in starting the service before the client is made,
// because the port is known only from then on.
class ServicesHttp : public ::testing::Test {
 protected:
  void SetUp() override {
    ServicesOptions options;
    // The service reads the time through this while the test thread changes it, hence the atomic.
    // Time stands still unless a test moves it, so matches do not expire on a slow machine.
    options.clock = [this] { return nowMs.load(); };
    options.matchTtlSeconds = 30;
    // The line is a view, so it is copied into a string before the call returns. The lock is
    // needed because the service logs from its own threads while the test reads.
    options.log = [this](std::string_view line) {
      std::lock_guard lock(logMutex);
      log.emplace_back(line);
    };
    services = std::make_unique<EmbeddedServices>(options);
    ASSERT_TRUE(services->Start()) << services->LastError();
    http = std::make_unique<httplib::Client>("127.0.0.1", services->Port());
  }

  // Status 0 stands for no HTTP answer at all, such as a failed connection.
  struct Reply {
    int status = 0;
    json body;
  };
  Reply Post(const std::string& path, const std::string& body) {
    auto r = http->Post(path.c_str(), body, "application/json");
    if (!r) return {};
    // Parsing with exceptions turned off gives a discarded value for text that is not JSON. Such a
    // body is not an object, so later checks fail with a message instead of a throw.
    return {r->status, json::parse(r->body, nullptr, false)};
  }
  Reply Get(const std::string& path) {
    auto r = http->Get(path.c_str());
    if (!r) return {};
    return {r->status, json::parse(r->body, nullptr, false)};
  }
  // Returns a copy made under the lock, so the caller can walk the lines while the service keeps
  // logging.
  std::vector<std::string> Log() {
    std::lock_guard lock(logMutex);
    return log;
  }

  // Members are destroyed in reverse order, so the client goes first, then the service, and only
  // then the log, its mutex and the clock. The service's callbacks use those three through the
  // fixture, so keep them declared above it.
  std::atomic<int64_t> nowMs{kKnownMillis};
  std::mutex logMutex;
  std::vector<std::string> log;
  std::unique_ptr<EmbeddedServices> services;
  std::unique_ptr<httplib::Client> http;
};

// Builds a valid request that tests then spoil or trim. The password field is left out when empty,
// so an open match is sent without the field and not with an empty one.
json NewMatch(const std::string& name, const std::string& password = "") {
  json m = {{"name", name}, {"size", 4}, {"hostAddress", "203.0.113.9"}, {"hostPort", 7777}};
  if (!password.empty()) m["password"] = password;
  return m;
}

TEST_F(ServicesHttp, MatchmakingRoundTrip) {
  const Reply created = Post("/matches", NewMatch("Zed Hunters", "s3cret").dump());
  ASSERT_EQ(created.status, 201) << created.body.dump();
  const uint64_t id = created.body.at("id").get<uint64_t>();
  const std::string token = created.body.at("hostToken").get<std::string>();
  ASSERT_EQ(Post("/matches", NewMatch("Quiet Farm").dump()).status, 201);
  json unlisted = NewMatch("Hidden Zed");
  // An unlisted match is created like any other but stays out of listings: three matches exist,
  // yet the total below is 2.
  unlisted["listed"] = false;
  ASSERT_EQ(Post("/matches", unlisted.dump()).status, 201);

  // The total counts all listed matches while the page holds only one. Pages count from 0, so page
  // 1 is the second match.
  const Reply all = Get("/matches?page=0&pageSize=1");
  ASSERT_EQ(all.status, 200);
  EXPECT_EQ(all.body.at("total"), 2);
  ASSERT_EQ(all.body.at("matches").size(), 1u);
  EXPECT_EQ(all.body.at("matches")[0].at("name"), "Zed Hunters");
  EXPECT_EQ(all.body.at("matches")[0].at("private"), true);
  EXPECT_FALSE(all.body.at("matches")[0].contains("hostAddress")) << "the address comes only with a join";
  const Reply second = Get("/matches?page=1&pageSize=1");
  EXPECT_EQ(second.body.at("matches")[0].at("name"), "Quiet Farm");
  EXPECT_EQ(second.body.at("matches")[0].at("private"), false);
  // The filter is decoded from the URL, ignores case and matches part of a name. The unlisted
  // match also has the first word in its name but does not turn up.
  const Reply filtered = Get("/matches?name=zed%20hun");
  ASSERT_EQ(filtered.body.at("matches").size(), 1u);
  EXPECT_EQ(filtered.body.at("matches")[0].at("id"), id);

  const std::string join = "/matches/" + std::to_string(id) + "/join";
  const Reply wrong = Post(join, json{{"password", "guess"}}.dump());
  EXPECT_EQ(wrong.status, 403);
  EXPECT_EQ(wrong.body.at("error"), "wrong password");
  // An empty body is accepted as a join without a password, so the refusal is 403 and not the 400
  // given for a broken body.
  EXPECT_EQ(Post(join, "").status, 403) << "no password at all";
  const Reply right = Post(join, json{{"password", "s3cret"}}.dump());
  ASSERT_EQ(right.status, 200);
  EXPECT_EQ(right.body.at("hostAddress"), "203.0.113.9");
  EXPECT_EQ(right.body.at("hostPort"), 7777);

  const std::string base = "/matches/" + std::to_string(id);
  EXPECT_EQ(Post(base + "/heartbeat", json{{"hostToken", "not it"}}.dump()).status, 403);
  EXPECT_EQ(Post(base + "/heartbeat", json{{"hostToken", token}}.dump()).status, 200);
  EXPECT_EQ(Post(base + "/drop", json{{"hostToken", "not it"}}.dump()).status, 403);
  EXPECT_EQ(Post(base + "/drop", json{{"hostToken", token}}.dump()).status, 200);
  EXPECT_EQ(Post(join, json{{"password", "s3cret"}}.dump()).status, 404);
  // Only the second match is left in the listing: the first was dropped and the third was never
  // listed.
  EXPECT_EQ(Get("/matches").body.at("total"), 1);

  // A host that stops answering loses its match once the time-to-live has passed.
  nowMs += 31'000;
  EXPECT_EQ(Get("/matches").body.at("total"), 0);
}

// A host that names no address is listed at the one its request came from, which other machines
// can reach; a full match takes no more joins.
TEST_F(ServicesHttp, AHostWithoutAnAddressIsListedWhereItCameFromAndAFullMatchRefusesJoins) {
  json m = NewMatch("Two Seats");
  // Without this field the service has to take the address from the connection, which is loopback
  // in this test.
  m.erase("hostAddress");
  m["size"] = 2;
  const Reply created = Post("/matches", m.dump());
  ASSERT_EQ(created.status, 201) << created.body.dump();
  const std::string join = "/matches/" + std::to_string(created.body.at("id").get<uint64_t>()) + "/join";
  // The host already holds one of the two seats, so this join takes the last one and the next gets
  // 409. The player count of 2 afterwards shows that joins are counted without a heartbeat and
  // that a refused join is not.
  const Reply first = Post(join, "{}");
  ASSERT_EQ(first.status, 200);
  EXPECT_EQ(first.body.at("hostAddress"), "127.0.0.1");
  const Reply second = Post(join, "{}");
  EXPECT_EQ(second.status, 409) << "the host and one player fill two seats";
  EXPECT_EQ(second.body.at("error"), "the match is full");
  EXPECT_EQ(Get("/matches").body.at("matches")[0].at("players"), 2);
}

TEST_F(ServicesHttp, ASecondServicesOnAPortInUseFailsToStart) {
  ServicesOptions options;
  // Asks for the very port the fixture's service is holding, so the bind has to fail and be
  // reported through the return value and the error text.
  options.port = services->Port();
  options.log = [](std::string_view) {};
  EmbeddedServices second(options);
  EXPECT_FALSE(second.Start());
  EXPECT_NE(second.LastError().find("could not bind"), std::string::npos) << second.LastError();
  EXPECT_EQ(Get("/utc/now").status, 200) << "the first still answers";
}

TEST_F(ServicesHttp, BadRequestsAnswer400WithAJsonError) {
  struct Case {
    const char* name;
    const char* method;
    std::string path;
    std::string body;
    int status;
  };
  // Both helpers start from a valid match and change a single field, so a refusal can be blamed on
  // that field alone.
  auto with = [](const char* field, json value) {
    json m = NewMatch("m");
    m[field] = std::move(value);
    return m.dump();
  };
  auto without = [](const char* field) {
    json m = NewMatch("m");
    m.erase(field);
    return m.dump();
  };
  // The numbers test different limits. 18446744073709551615 fits an unsigned 64-bit value but
  // would turn into -1 if cut to an int, and the twenty-digit size does not fit 64 bits at all. No
  // match exists here, so the 400 for a bad join, heartbeat or drop body shows that the body is
  // checked before the match is looked up; a well-formed join gets 404.
  const std::vector<Case> cases = {
      {"not JSON", "POST", "/matches", "{name: zed", 400},
      {"an array", "POST", "/matches", "[1, 2]", 400},
      {"a bare string", "POST", "/matches", "\"zed\"", 400},
      {"empty object", "POST", "/matches", "{}", 400},
      {"no body", "POST", "/matches", "", 400},
      {"no name", "POST", "/matches", without("name"), 400},
      {"no host port", "POST", "/matches", without("hostPort"), 400},
      {"host address a number", "POST", "/matches", with("hostAddress", 12), 400},
      {"size as text", "POST", "/matches", with("size", "4"), 400},
      {"fractional size", "POST", "/matches", with("size", 4.5), 400},
      {"huge size", "POST", "/matches", with("size", 1e12), 400},
      {"size past 64 bits", "POST", "/matches", R"({"name":"m","size":99999999999999999999,"hostAddress":"a","hostPort":1})", 400},
      {"size past int but in u64", "POST", "/matches", with("size", 18446744073709551615ull), 400},
      {"negative size", "POST", "/matches", with("size", -4), 400},
      {"port past 65535", "POST", "/matches", with("hostPort", 70000), 400},
      {"name a number", "POST", "/matches", with("name", 12), 400},
      {"very long name", "POST", "/matches", with("name", std::string(5000, 'z')), 400},
      {"listed as text", "POST", "/matches", with("listed", "yes"), 400},
      {"password a number", "POST", "/matches", with("password", 1234), 400},
      {"page not a number", "GET", "/matches?page=first", "", 400},
      {"negative page", "GET", "/matches?page=-1", "", 400},
      {"giant page size", "GET", "/matches?pageSize=100000", "", 400},
      {"page past int", "GET", "/matches?page=99999999999999", "", 400},
      {"join: body not JSON", "POST", "/matches/1/join", "}{", 400},
      {"join: password a list", "POST", "/matches/1/join", R"({"password": ["a"]})", 400},
      {"heartbeat without a token", "POST", "/matches/1/heartbeat", "{}", 400},
      {"drop without a token", "POST", "/matches/1/drop", R"({"hostToken": null})", 400},
      {"id not a number", "POST", "/matches/abc/join", "{}", 404},
      {"no such match", "POST", "/matches/123456/join", "{}", 404},
      {"unknown route", "GET", "/nowhere", "", 404},
      {"body over the limit", "POST", "/matches", std::string(100 * 1024, ' '), 413},
  };
  for (const Case& c : cases) {
    // Wrapped in a string so that the text is compared and not the pointers.
    const Reply r = std::string(c.method) == "GET" ? Get(c.path) : Post(c.path, c.body);
    EXPECT_EQ(r.status, c.status) << c.name;
    ASSERT_TRUE(r.body.is_object()) << c.name << ": answer is not a JSON object";
    ASSERT_TRUE(r.body.contains("error") && r.body.at("error").is_string()) << c.name << ": " << r.body.dump();
    EXPECT_FALSE(r.body.at("error").get<std::string>().empty()) << c.name;
  }
  // No refused request may leave a match behind, not even one with a single wrong field.
  EXPECT_EQ(services->Matches().Count(), 0u);
  // Refusals are logged, and the service still answers after all of them.
  EXPECT_GE(Log().size(), 20u);
  EXPECT_EQ(Get("/utc/now").status, 200);
}

TEST_F(ServicesHttp, PasswordsAndTokensNeverReachTheLog) {
  const Reply created = Post("/matches", NewMatch("Vault", "hunter2-secret").dump());
  ASSERT_EQ(created.status, 201);
  const std::string token = created.body.at("hostToken");
  const std::string id = std::to_string(created.body.at("id").get<uint64_t>());
  Post("/matches/" + id + "/join", json{{"password", "wrong-guess-xyz"}}.dump());
  // The wrong token is the real one plus a letter, so echoing it would also reveal the real one,
  // and the search below would find it.
  Post("/matches/" + id + "/drop", json{{"hostToken", token + "x"}}.dump());
  // A broken body that carries a password: refused, and not echoed.
  Post("/matches", R"({"name": "v", "password": "leaky-pass-123", "size": "x")");
  // 200 equal letters are easy to find in a log line, should a message quote the password it
  // received.
  json tooLong = NewMatch("v", std::string(200, 'q'));
  Post("/matches", tooLong.dump());

  const std::vector<std::string> lines = Log();
  EXPECT_GE(lines.size(), 4u) << "the refusals themselves are logged";
  for (const std::string& line : lines) {
    // Each line is searched for all the secrets, including the token that the service made itself.
    for (const std::string& secret : {std::string("hunter2-secret"), std::string("wrong-guess-xyz"),
                                      std::string("leaky-pass-123"), std::string(200, 'q'), token}) {
      EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
  }
}

TEST_F(ServicesHttp, UtcNowAnswersAnIsoDateFromTheServicesClock) {
  const Reply r = Get("/utc/now");
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(r.body.at("utc"), "2026-12-22T21:57:41Z");
  EXPECT_EQ(r.body.at("unixMillis"), kKnownMillis);
  const auto parsed = fmt::ParseIsoDateTime(r.body.at("utc").get<std::string>());
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(*parsed, (fmt::DateTime{2026, 12, 22, 21, 57, 41}));

  // Ten days of 86,400,000 ms each take 22 December to 1 January, so day, month and year all have
  // to roll over while the time of day stays the same.
  nowMs += 86'400'000 * 10LL;  // ten days on, across the new year
  const auto later = fmt::ParseIsoDateTime(Get("/utc/now").body.at("utc").get<std::string>());
  ASSERT_TRUE(later.has_value());
  EXPECT_EQ(*later, (fmt::DateTime{2027, 1, 1, 21, 57, 41}));
}

// ---- The stand-alone executable.

struct Child {
  pid_t pid = -1;
  int out = -1;
  ~Child() {
    // The id is -1 before a spawn and after Wait has collected the child. The check matters, as
    // kill with -1 would signal every process the user may signal. Waiting after the kill keeps a
    // dead child from lingering as a zombie.
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (out >= 0) close(out);
  }
  // Spawns the services with `args`, standard output on a pipe.
  bool Spawn(std::vector<std::string> args) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, standard output becomes the write end of the pipe; the read end belongs to the
    // parent alone, so the child closes it.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    args.insert(args.begin(), VK_SERVICES_EXE);
    // The pointers refer to the strings in args, so the program name has to be inserted first, and
    // args must not change until the spawn is done. The list must end with a null pointer.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&pid, VK_SERVICES_EXE, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to close its copy of the write end. Otherwise a child that exits without
    // printing would leave ReadLine blocked, because the pipe would never report its end.
    close(fds[1]);
    out = fds[0];
    return rc == 0;
  }
  // Reads one byte at a time so that nothing after the newline is taken from the pipe. It blocks
  // until a line is complete; if the child closes its output first, whatever has arrived is
  // returned, possibly nothing.
  std::string ReadLine() {
    std::string line;
    char c;
    while (read(out, &c, 1) == 1 && c != '\n') line.push_back(c);
    return line;
  }
  // The exit code, or -1 when it did not end in time.
  int Wait() {
    int status = 0;
    // Polls without blocking, 10000 times with at least 1 ms between, so a child that hangs costs
    // about ten seconds or a little more and not the whole run.
    for (int i = 0; i < 10000; ++i) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        // The child is collected and the system may reuse its id, so it is forgotten here to keep
        // the destructor from signalling a stranger.
        pid = -1;
        // Death by a signal is reported as 128 plus its number, as shells do: SIGKILL, 9, gives
        // 137. It cannot be mistaken for a clean exit with 0.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return -1;
  }
};

TEST(ServicesExecutable, ServesUntilToldToStop) {
  Child services;
  // Port 0 lets the system choose a free port, so parallel test runs do not collide.
  ASSERT_TRUE(services.Spawn({"--host", "127.0.0.1", "--port", "0", "--match-ttl", "5"}));
  const std::string line = services.ReadLine();
  ASSERT_EQ(line.rfind("port ", 0), 0u) << line;
  // Skips the five characters of the prefix, so "port 54321" gives 54321.
  const auto port = fmt::ParseInt(line.substr(5));
  ASSERT_TRUE(port && *port > 0);

  httplib::Client http("127.0.0.1", *port);
  const auto now = http.Get("/utc/now");
  ASSERT_TRUE(now);
  EXPECT_EQ(now->status, 200);
  const auto created = http.Post("/matches", NewMatch("from outside").dump(), "application/json");
  ASSERT_TRUE(created);
  EXPECT_EQ(created->status, 201);

  // Exit code 0 means that the program handles SIGTERM and ends by itself; dying from the signal
  // would come back as 143.
  kill(services.pid, SIGTERM);
  EXPECT_EQ(services.Wait(), 0);
}

TEST(ServicesExecutable, RefusesABadCommandLine) {
  for (std::vector<std::string> args : {std::vector<std::string>{"--match-ttl", "-3"},
                                        std::vector<std::string>{"--port", "seventy"},
                                        std::vector<std::string>{"--no-such-flag"}}) {
    // A fresh child for each command line. If one of them were accepted, the program would keep
    // serving, Wait would return -1 and the destructor would kill it.
    Child services;
    ASSERT_TRUE(services.Spawn(args));
    EXPECT_EQ(services.Wait(), 2) << args[0];
  }
}

}  // namespace
}  // namespace eng::services
