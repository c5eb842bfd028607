// Whatever a remote services host answers, the game's client turns it into a reply that is either
// ok with values in their ranges or refused with a reason; never a crash, a hang or a wrapped number.
//
// Input: one byte choosing the request, one choosing the answer's status, then the answer's body.
// A stand-in services host on loopback gives that answer to whatever the client asks.
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include <httplib.h>

#include "engine/runtime/Runtime.h"
#include "engine/services/ServicesClient.h"

namespace {

using namespace eng::services;

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "fuzz_services_answers: %s\n", why.c_str());
  std::abort();
}

constexpr int kStatuses[] = {200, 201, 204, 400, 403, 404, 409, 500, 503};

struct StandIn {
  httplib::Server http;
  std::thread runner;
  int port = 0;
  std::mutex mutex;
  int status = 200;
  std::string body;

  StandIn() {
    auto answer = [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(mutex);
      res.status = status;
      res.set_content(body, "application/json");
    };
    http.set_tcp_nodelay(true);  // headers and body go out in two writes
    http.Get(".*", answer);
    http.Post(".*", answer);
    port = http.bind_to_any_port("127.0.0.1");
    if (port <= 0) Fail("the stand-in cannot bind");
    runner = std::thread([this] { http.listen_after_bind(); });
  }
  void Set(int s, std::string b) {
    std::lock_guard lock(mutex);
    status = s;
    body = std::move(b);
  }
};

struct Device {
  eng::Runtime rt;
  ServicesClient* client = nullptr;
  explicit Device(int port) : rt(Options()) {
    client = &rt.AddModule<ServicesClient>(rt, ServicesClient::Options{"127.0.0.1:" + std::to_string(port), 5.0});
  }
  static eng::RuntimeOptions Options() {
    eng::RuntimeOptions o;
    o.echoLevel = std::getenv("VK_FUZZ_VERBOSE") ? eng::LogLevel::Warning : eng::LogLevel::Off;
    return o;
  }
};

template <class T>
void CheckRefusal(const ServicesReply<T>& r) {
  if (!r.ok && r.error.empty()) Fail("a failed reply gives no reason");
  if (r.ok && (r.status < 200 || r.status >= 300)) Fail("a reply is ok on status " + std::to_string(r.status));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static StandIn* standIn = new StandIn();  // serves until exit
  static Device* device = new Device(standIn->port);
  standIn->Set(kStatuses[data[1] % std::size(kStatuses)], std::string(reinterpret_cast<const char*>(data + 2), size - 2));
  ServicesClient& client = *device->client;
  bool answered = false;
  switch (data[0] % 6) {
    case 0:
      client.CreateMatch({"fuzz", 4, true, "", "127.0.0.1", 7777}, [&](const ServicesReply<CreatedMatch>& r) {
        CheckRefusal(r);
        answered = true;
      });
      break;
    case 1:
      client.ListMatches({0, 20, "f"}, [&](const ServicesReply<MatchPage>& r) {
        CheckRefusal(r);
        if (r.ok) {
          if (r.value.page < 0 || r.value.pageSize < 0 || r.value.total < 0) Fail("a page with a negative count");
          for (const MatchListing& m : r.value.matches) {
            if (m.size < 0 || m.players < 0 || m.players > m.size) Fail("a match with players out of range");
          }
        }
        answered = true;
      });
      break;
    case 2:
      client.JoinMatch(1, "", [&](const ServicesReply<HostEndpoint>& r) {
        CheckRefusal(r);
        if (r.ok && r.value.port == 0) Fail("a host endpoint without a port");
        answered = true;
      });
      break;
    case 3:
      client.Heartbeat(1, "token", 2, [&](const ServicesReply<Empty>& r) {
        CheckRefusal(r);
        answered = true;
      });
      break;
    case 4:
      client.DropMatch(1, "token", [&](const ServicesReply<Empty>& r) {
        CheckRefusal(r);
        answered = true;
      });
      break;
    case 5:
      client.UtcNow([&](const ServicesReply<eng::fmt::DateTime>& r) {
        CheckRefusal(r);
        if (r.ok && (r.value.month < 1 || r.value.month > 12 || r.value.day < 1 || r.value.day > 31)) Fail("a date out of range");
        answered = true;
      });
      break;
  }
  // The answer comes back on the main thread at a Poll; a loopback round trip takes well under this.
  for (int i = 0; i < 200000 && !answered; ++i) {
    client.Poll();
    if (!answered) std::this_thread::yield();
  }
  if (!answered) Fail("no reply was delivered");
  return 0;
}
