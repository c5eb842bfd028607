// The game's client module: answers come back as callbacks on the main thread during a frame, in
// the order asked, from the in-process services when no address is configured; an unreachable or
// misconfigured service fails the request instead of holding up frames.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/runtime/Runtime.h"
#include "engine/services/EmbeddedServices.h"
#include "engine/services/ServicesClient.h"

namespace eng::services {
namespace {

// Drives the client module from a quiet runtime and checks what its callbacks receive. A test adds
// the module, queues requests and then steps frames through StepUntil, since replies are handed
// over during a frame and not inside the request call. Callbacks write into locals of the test,
// and the waiting condition reads those same locals. The services behind the client are the
// in-process ones, a second embedded instance, or a small fake HTTP server that sends answers the
// real one would not.
RuntimeOptions Quiet() {
  RuntimeOptions o;
  o.echoLevel = LogLevel::Off;
  return o;
}

// Steps frames (with a short sleep so the worker can answer) until `done` holds; bounded.
bool StepUntil(Runtime& rt, const std::function<bool()>& done) {
  // Up to 5000 frames with a sleep of at least 1 ms each give a slow worker about five seconds or
  // more. The condition runs up to twice per pass, so it must have no side effects.
  for (int i = 0; i < 5000 && !done(); ++i) {
    rt.Step(1.0f / 60.0f);
    if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Evaluated once more so that the caller can tell success from running out of frames.
  return done();
}

// With no password given, the empty string makes an open match. The address and port here are what
// a later join is expected to hand back.
MatchSettings Hosted(std::string name, std::string password = {}) {
  MatchSettings s;
  s.name = std::move(name);
  s.size = 6;
  s.password = std::move(password);
  s.hostAddress = "127.0.0.1";
  s.hostPort = 7777;
  return s;
}

TEST(ServicesClient, AnswersArriveOnTheMainThreadDuringFramesInRequestOrder) {
  Runtime rt(Quiet());
  auto& services = rt.AddModule<ServicesClient>(rt, ServicesClient::Options{});
  ASSERT_TRUE(services.Embedded());
  EXPECT_EQ(services.Address().rfind("127.0.0.1:", 0), 0u) << services.Address();

  const auto mainThread = std::this_thread::get_id();
  std::vector<std::string> order;
  bool offMainThread = false;
  // Starts below any real frame number, so the later check for at least 0 also shows that a
  // callback ran.
  int64_t deliveredInFrame = -1;
  auto note = [&](std::string what) {
    offMainThread |= std::this_thread::get_id() != mainThread;
    deliveredInFrame = rt.time().frameCount;
    order.push_back(std::move(what));
  };

  CreatedMatch created;
  // The callbacks capture locals by reference, so those locals must live until the frames that
  // deliver the replies.
  services.CreateMatch(Hosted("Night Shift", "pw"), [&](const ServicesReply<CreatedMatch>& r) {
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.status, 201);
    created = r.value;
    note("create");
  });
  services.UtcNow([&](const ServicesReply<fmt::DateTime>& r) {
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_GE(r.value.year, 2024);
    note("utc");
  });
  // Sent right after the create without waiting for it, so finding the match depends on requests
  // being carried out in order. The lower-case filter also shows that the name search ignores
  // case.
  services.ListMatches({0, 10, "night"}, [&](const ServicesReply<MatchPage>& r) {
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.value.matches.size(), 1u);
    EXPECT_EQ(r.value.matches[0].name, "Night Shift");
    EXPECT_TRUE(r.value.matches[0].isPrivate);
    note("list");
  });
  // Nothing is delivered from inside the calls, only from a frame.
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(services.Pending(), 3u);

  ASSERT_TRUE(StepUntil(rt, [&] { return order.size() == 3; }));
  EXPECT_EQ(order, (std::vector<std::string>{"create", "utc", "list"}));
  EXPECT_FALSE(offMainThread);
  EXPECT_GE(deliveredInFrame, 0);
  EXPECT_EQ(services.Pending(), 0u);

  // A default reply has status 0, and an HTTP answer sets it to a real code such as 403. Waiting
  // on a nonzero status therefore means waiting for the answer, whether it is a success or a
  // refusal.
  ServicesReply<HostEndpoint> wrong, right;
  services.JoinMatch(created.id, "nope", [&](const ServicesReply<HostEndpoint>& r) { wrong = r; });
  services.JoinMatch(created.id, "pw", [&](const ServicesReply<HostEndpoint>& r) { right = r; });
  ASSERT_TRUE(StepUntil(rt, [&] { return wrong.status != 0 && right.status != 0; }));
  EXPECT_FALSE(wrong.ok);
  EXPECT_EQ(wrong.status, 403);
  EXPECT_EQ(wrong.error, "wrong password");
  EXPECT_TRUE(rt.log().Contains("join match failed: wrong password", LogLevel::Warning));
  EXPECT_FALSE(rt.log().Contains("nope")) << "the typed password stays out of the log";
  ASSERT_TRUE(right.ok) << right.error;
  EXPECT_EQ(right.value.address, "127.0.0.1");
  EXPECT_EQ(right.value.port, 7777);

  ServicesReply<Empty> beat, drop, again;
  ServicesReply<MatchPage> counted;
  // The order of these four matters. The heartbeat sets 3 players before the list reads them, the
  // list runs while the match still exists, and the second drop finds it gone and gets 404.
  // Waiting for the last reply covers the earlier ones.
  services.Heartbeat(created.id, created.hostToken, 3, [&](const ServicesReply<Empty>& r) { beat = r; });
  services.ListMatches({}, [&](const ServicesReply<MatchPage>& r) { counted = r; });
  services.DropMatch(created.id, created.hostToken, [&](const ServicesReply<Empty>& r) { drop = r; });
  services.DropMatch(created.id, created.hostToken, [&](const ServicesReply<Empty>& r) { again = r; });
  ASSERT_TRUE(StepUntil(rt, [&] { return again.status != 0; }));
  EXPECT_TRUE(beat.ok) << beat.error;
  ASSERT_TRUE(counted.ok && counted.value.matches.size() == 1u) << counted.error;
  EXPECT_EQ(counted.value.matches[0].players, 3) << "the host's count, as its heartbeat gave it";
  EXPECT_TRUE(drop.ok) << drop.error;
  EXPECT_FALSE(again.ok);
  EXPECT_EQ(again.status, 404);
}

TEST(ServicesClient, TalksToAConfiguredAddress) {
  // Declared before the runtime, so it is destroyed after it and the client never outlives the
  // service it talks to.
  EmbeddedServices remote;  // stands in for a services machine elsewhere
  ASSERT_TRUE(remote.Start());
  ASSERT_TRUE(remote.Matches().Create(Hosted("Elsewhere")).ok());

  Runtime rt(Quiet());
  // The address carries a scheme and a trailing slash, and both have to be accepted along with the
  // plain host:port form used elsewhere.
  auto& services = rt.AddModule<ServicesClient>(
      rt, ServicesClient::Options{"http://127.0.0.1:" + std::to_string(remote.Port()) + "/"});
  EXPECT_FALSE(services.Embedded());
  ServicesReply<MatchPage> page;
  services.ListMatches({}, [&](const ServicesReply<MatchPage>& r) { page = r; });
  ASSERT_TRUE(StepUntil(rt, [&] { return page.status != 0; }));
  ASSERT_TRUE(page.ok) << page.error;
  ASSERT_EQ(page.value.matches.size(), 1u);
  EXPECT_EQ(page.value.matches[0].name, "Elsewhere");
}

TEST(ServicesClient, UnreachableOrMisconfiguredServicesFailTheRequest) {
  struct Case {
    const char* address;
    const char* errorMentions;
  };
  const std::vector<Case> cases = {
      {"127.0.0.1:1", "could not reach"},  // nothing listens on port 1
      {"no-port-here", "no services address"},
      {"host:99999", "no services address"},
      {":80", "no services address"},
  };
  for (const Case& c : cases) {
    Runtime rt(Quiet());
    auto& services = rt.AddModule<ServicesClient>(rt, ServicesClient::Options{c.address, 2.0});
    // A separate flag is needed because these failures leave the status at 0, which looks the same
    // as a reply that has not arrived.
    bool called = false;
    ServicesReply<fmt::DateTime> reply;
    services.UtcNow([&](const ServicesReply<fmt::DateTime>& r) {
      called = true;
      reply = r;
    });
    ASSERT_TRUE(StepUntil(rt, [&] { return called; })) << c.address;
    EXPECT_FALSE(reply.ok) << c.address;
    EXPECT_EQ(reply.status, 0) << c.address;
    EXPECT_NE(reply.error.find(c.errorMentions), std::string::npos) << c.address << ": " << reply.error;
    EXPECT_TRUE(rt.log().Contains("UTC time failed", LogLevel::Warning)) << c.address;
  }
}

TEST(ServicesClient, NumbersOutOfRangeInAnAnswerFailTheRequestInsteadOfWrapping) {
  // A service that answers with a port no socket has and a player count above the match size.
  httplib::Server fake;
  // 72000 is above 65535; cut down to 16 bits it would become 6464, a believable but wrong port.
  // The client has to refuse it instead.
  fake.Post(R"(/matches/(\d+)/join)", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"hostAddress": "10.0.0.1", "hostPort": 72000})", "application/json");
  });
  fake.Get("/matches", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"matches": [{"id": 1, "name": "x", "size": 4, "private": false, "players": 9}],
                        "page": 0, "pageSize": 20, "total": 1})", "application/json");
  });
  // Match ids no whole 64-bit number holds.
  fake.Post("/matches", [](const httplib::Request& req, httplib::Response& res) {
    // The match name in the request body picks the bad id. 2.2e55 is far above the 64-bit limit of
    // about 1.8e19, and -3 would wrap to a huge value if stored unsigned.
    const std::string id = req.body.find("\"huge\"") != std::string::npos ? "2.2e55" : "-3";
    res.set_content(R"({"id": )" + id + R"(, "hostToken": "9f2c"})", "application/json");
  });
  const int port = fake.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread serving([&] { fake.listen_after_bind(); });  // the bound socket queues connections until then

  Runtime rt(Quiet());
  auto& services = rt.AddModule<ServicesClient>(rt, ServicesClient::Options{"127.0.0.1:" + std::to_string(port)});
  ServicesReply<HostEndpoint> join;
  ServicesReply<MatchPage> list;
  services.JoinMatch(1, "", [&](const ServicesReply<HostEndpoint>& r) { join = r; });
  services.ListMatches({}, [&](const ServicesReply<MatchPage>& r) { list = r; });
  std::vector<ServicesReply<CreatedMatch>> created(2);
  services.CreateMatch(Hosted("huge"), [&](const ServicesReply<CreatedMatch>& r) { created[0] = r; });
  services.CreateMatch(Hosted("negative"), [&](const ServicesReply<CreatedMatch>& r) { created[1] = r; });
  // The first created reply is not waited for by name, because it is delivered before the second
  // one.
  const bool answered =
      StepUntil(rt, [&] { return join.status != 0 && list.status != 0 && created[1].status != 0; });
  // Stop and join come before the assertion. A failed ASSERT returns from the test at once, and
  // destroying a thread that is still joinable ends the whole process.
  fake.stop();
  serving.join();
  ASSERT_TRUE(answered);
  EXPECT_FALSE(join.ok);
  EXPECT_NE(join.error.find("out of range: hostPort"), std::string::npos) << join.error;
  EXPECT_FALSE(list.ok);
  EXPECT_NE(list.error.find("out of range: players"), std::string::npos) << list.error;
  for (const auto& c : created) {
    EXPECT_FALSE(c.ok);
    EXPECT_NE(c.error.find("out of range: id"), std::string::npos) << c.error;
  }
}

TEST(ServicesClient, ARefusalWithAnEmptyReasonStillSaysWhy) {
  // A service that refuses with its own reason, with an empty one, and with blanks.
  httplib::Server fake;
  fake.Get("/matches", [](const httplib::Request& req, httplib::Response& res) {
    res.status = 403;
    const std::string reason = req.get_param_value("name");
    // The name filter of the query selects the answer. The last one is a space and a JSON newline
    // escape, so the reason is present but has nothing to read in it.
    res.set_content(reason == "own" ? R"({"error": "closed today"})" : reason == "empty" ? R"({"error": ""})" : R"({"error": " \n"})",
                    "application/json");
  });
  const int port = fake.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread serving([&] { fake.listen_after_bind(); });

  Runtime rt(Quiet());
  auto& services = rt.AddModule<ServicesClient>(rt, ServicesClient::Options{"127.0.0.1:" + std::to_string(port)});
  std::vector<ServicesReply<MatchPage>> replies(3);
  const char* names[] = {"own", "empty", "blank"};
  for (int i = 0; i < 3; ++i) {
    // The index is captured by value because the loop variable changes before the replies arrive;
    // the vector is already at full size, so its elements stay put.
    services.ListMatches({0, 20, names[i]}, [&replies, i](const ServicesReply<MatchPage>& r) { replies[i] = r; });
  }
  const bool answered = StepUntil(rt, [&] { return replies[2].status != 0; });
  fake.stop();
  serving.join();
  ASSERT_TRUE(answered);
  EXPECT_EQ(replies[0].error, "closed today");
  for (int i = 1; i < 3; ++i) {
    EXPECT_FALSE(replies[i].ok);
    // With no usable reason, the message falls back to the status code.
    EXPECT_EQ(replies[i].error, "status 403") << names[i];
  }
}

TEST(ServicesClient, ShuttingDownWithRequestsInFlightNeitherHangsNorCallsBack) {
  // Lives outside the inner block so that a callback run during shutdown would still have a valid
  // counter to raise.
  int calls = 0;
  {
    Runtime rt(Quiet());
    auto& services = rt.AddModule<ServicesClient>(rt, ServicesClient::Options{});
    // No frame is stepped after these calls, so destroying the runtime has to deal with all 50
    // requests and drop their callbacks.
    for (int i = 0; i < 50; ++i) {
      services.CreateMatch(Hosted("m" + std::to_string(i)), [&](const ServicesReply<CreatedMatch>&) { ++calls; });
    }
  }  // the runtime shuts its modules down here
  EXPECT_EQ(calls, 0) << "no callback runs once the device is gone";
}

TEST(ServicesClient, ACallbackThatThrowsDoesNotSwallowTheOthers) {
  Runtime rt(Quiet());
  auto& services = rt.AddModule<ServicesClient>(rt, ServicesClient::Options{});
  bool second = false;
  // The exception must not leave the frame: the next reply still has to be delivered, and the
  // exception's text has to show up in the log as an error.
  services.UtcNow([](const ServicesReply<fmt::DateTime>&) { throw std::runtime_error("game bug"); });
  services.UtcNow([&](const ServicesReply<fmt::DateTime>&) { second = true; });
  ASSERT_TRUE(StepUntil(rt, [&] { return second; }));
  EXPECT_TRUE(rt.log().Contains("game bug", LogLevel::Error));
}

}  // namespace
}  // namespace eng::services
