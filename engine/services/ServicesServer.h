#pragma once
// The online services over HTTP with JSON bodies: matchmaking and the time service. The same class
// runs in the `varnoketh-services` executable and inside the game (EmbeddedServices). cpp-httplib
// stays in the .cpp.
//
//   POST /matches              {name, size, listed?, password?, hostAddress?, hostPort}
//                              (no hostAddress: the address the request came from)
//                              -> 201 {id, hostToken}
//   GET  /matches?page=0&pageSize=20&name=part
//                              -> 200 {matches: [{id, name, size, private}], page, pageSize, total}
//   POST /matches/{id}/join    {password?}  -> 200 {hostAddress, hostPort} | 403 | 404
//   POST /matches/{id}/heartbeat {hostToken} -> 200 {} | 403 | 404
//   POST /matches/{id}/drop    {hostToken}  -> 200 {} | 403 | 404
//   GET  /utc/now              -> 200 {utc: "2026-12-22T21:57:41Z", unixMillis}
// Every refusal answers {error: "..."}; a malformed request is a 400, never a crash. Request bodies
// (and so passwords) never reach the log.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/services/MatchRegistry.h"

namespace eng::services {

struct ServicesOptions {
  std::string host = "127.0.0.1";
  uint16_t port = 0;  // 0: any free port (see Port)
  double matchTtlSeconds = 30.0;
  UnixClock clock;  // empty: the system clock
  // One line per refused request and per start and stop. Empty: standard error. Called from the
  // service's threads.
  std::function<void(std::string_view)> log;
  int threads = 4;
};

class ServicesServer {
 public:
  explicit ServicesServer(ServicesOptions options = {});
  ~ServicesServer();
  ServicesServer(const ServicesServer&) = delete;
  ServicesServer& operator=(const ServicesServer&) = delete;

  // Takes the address; false (see LastError) when it cannot.
  bool Bind();
  uint16_t Port() const { return port_; }
  // Serves until Stop; returns at once when not bound.
  void Run();
  bool IsRunning() const;
  // From any thread.
  void Stop();

  MatchRegistry& Matches() { return matches_; }
  const std::string& LastError() const { return lastError_; }

 private:
  struct Impl;
  void Log(std::string_view text) const;

  ServicesOptions options_;
  MatchRegistry matches_;
  std::unique_ptr<Impl> impl_;
  uint16_t port_ = 0;
  std::string lastError_;
};

}  // namespace eng::services
