#pragma once
// The game's side of the online services, as a runtime module. Every call returns at once: the
// request goes to a worker thread, and its answer comes back as a callback on the main thread from
// Poll, which the runtime runs at the start of each frame (BeginFrame). So a slow or unreachable
// service never holds up a frame.
//
// With no address configured the module starts the services in-process on loopback (see
// EmbeddedServices) and talks to those.
//
//   auto& services = rt.AddModule<ServicesClient>(rt, ServicesClient::Options{"matchmaker.lan:27080"});
//   services.ListMatches({0, 20, "zed"}, [](const ServicesReply<MatchPage>& r) { if (r.ok) ...; });

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/runtime/Format.h"
#include "engine/runtime/Module.h"
#include "engine/services/MatchRegistry.h"

namespace eng {
class Runtime;
}

namespace eng::services {

class EmbeddedServices;

template <class T>
struct ServicesReply {
  bool ok = false;
  int status = 0;     // the HTTP status; 0 when the service could not be reached
  std::string error;  // why it failed, for the log or the player
  T value{};
};

struct ListQuery {
  int page = 0;
  int pageSize = 20;
  std::string nameFilter;
};

class ServicesClient final : public Module {
 public:
  struct Options {
    std::string address;  // "host:port" (an "http://" in front is allowed); empty: in-process
    double timeoutSeconds = 5.0;
  };

  ServicesClient(Runtime& runtime, Options options);
  ~ServicesClient() override;

  void CreateMatch(const MatchSettings& settings, std::function<void(const ServicesReply<CreatedMatch>&)> done);
  void ListMatches(const ListQuery& query, std::function<void(const ServicesReply<MatchPage>&)> done);
  // The host's address to connect to directly.
  void JoinMatch(MatchId id, const std::string& password, std::function<void(const ServicesReply<HostEndpoint>&)> done);
  // `players`: how many are in the match now, the host included; below 0 leaves the count alone.
  void Heartbeat(MatchId id, const std::string& hostToken, int players,
                 std::function<void(const ServicesReply<Empty>&)> done);
  void DropMatch(MatchId id, const std::string& hostToken, std::function<void(const ServicesReply<Empty>&)> done);
  void UtcNow(std::function<void(const ServicesReply<fmt::DateTime>&)> done);

  // Runs the callbacks of every answer that has come in, in the order the requests were made.
  void Poll();
  // Requests made and not yet delivered by Poll.
  size_t Pending() const;
  // Where requests go ("127.0.0.1:port" for the in-process services).
  const std::string& Address() const { return address_; }
  bool Embedded() const { return embedded_ != nullptr; }

  void BeginFrame() override { Poll(); }
  void Shutdown() override;

 private:
  struct Answer {
    int status = 0;
    std::string body;
    std::string error;  // transport failure
  };
  struct Job {
    std::string method;
    std::string path;
    std::string body;
    std::function<void(const Answer&)> deliver;  // runs on the main thread
  };

  void Submit(std::string method, std::string path, std::string body, std::function<void(const Answer&)> deliver);
  void WorkerLoop();
  void DrainServiceLog();

  Runtime& runtime_;
  Options options_;
  std::string address_;
  std::string host_;
  int port_ = 0;
  std::unique_ptr<EmbeddedServices> embedded_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> queue_;
  std::deque<std::pair<Answer, std::function<void(const Answer&)>>> done_;
  std::vector<std::string> serviceLog_;  // lines from the in-process services' threads
  size_t pending_ = 0;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace eng::services
