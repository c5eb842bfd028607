#pragma once
// The online services run inside the game, for when no services address is configured: the same
// ServicesServer on loopback, on a free port, on a background thread, so hosting online and listing
// matches work on one machine out of the box.

#include <memory>
#include <string>
#include <thread>

#include "engine/services/ServicesServer.h"

namespace eng::services {

class EmbeddedServices {
 public:
  // The host is always loopback; the port is picked by the system unless options.port says otherwise.
  explicit EmbeddedServices(ServicesOptions options = {});
  ~EmbeddedServices();
  EmbeddedServices(const EmbeddedServices&) = delete;
  EmbeddedServices& operator=(const EmbeddedServices&) = delete;

  // Binds and starts serving; returns once requests are being answered. False (see LastError) when
  // the address could not be taken.
  bool Start();
  void Stop();
  bool Running() const { return thread_.joinable(); }

  uint16_t Port() const { return server_.Port(); }
  // "127.0.0.1:port", the form ServicesClient takes.
  std::string Address() const;
  const std::string& LastError() const { return server_.LastError(); }
  MatchRegistry& Matches() { return server_.Matches(); }

 private:
  static ServicesOptions OnLoopback(ServicesOptions options);

  ServicesServer server_;
  std::thread thread_;
};

}  // namespace eng::services
