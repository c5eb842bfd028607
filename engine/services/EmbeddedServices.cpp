#include "engine/services/EmbeddedServices.h"

#include <chrono>

namespace eng::services {

ServicesOptions EmbeddedServices::OnLoopback(ServicesOptions options) {
  options.host = "127.0.0.1";
  return options;
}

EmbeddedServices::EmbeddedServices(ServicesOptions options) : server_(OnLoopback(std::move(options))) {}

EmbeddedServices::~EmbeddedServices() { Stop(); }

bool EmbeddedServices::Start() {
  if (thread_.joinable()) return true;
  if (server_.Port() == 0 && !server_.Bind()) return false;
  thread_ = std::thread([this] { server_.Run(); });
  // A stop that came before the server marked itself running would be lost, and the thread would
  // serve forever: hand control back only once it is up.
  for (int i = 0; i < 5000 && !server_.IsRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return server_.IsRunning();
}

void EmbeddedServices::Stop() {
  if (!thread_.joinable()) return;
  server_.Stop();
  thread_.join();
}

std::string EmbeddedServices::Address() const { return "127.0.0.1:" + std::to_string(server_.Port()); }

}  // namespace eng::services
