// varnoketh-services: the matchmaking and time services as a stand-alone process.
//   varnoketh-services [--host 0.0.0.0] [--port 27080] [--match-ttl 30]
// Stops cleanly on SIGINT or SIGTERM. Exit codes: 0 stopped, 1 could not bind, 2 bad command line.

#include <CLI/CLI.hpp>
#include <signal.h>

#include <cstdio>
#include <thread>

#include "engine/services/ServicesServer.h"

int main(int argc, char** argv) {
  eng::services::ServicesOptions options;
  options.host = "0.0.0.0";
  options.port = 27080;
  CLI::App app{"Varnoketh online services: matchmaking and UTC time"};
  app.add_option("--host", options.host, "Address to listen on")->capture_default_str();
  app.add_option("--port", options.port, "Port to listen on (0: any free one)")->capture_default_str();
  app.add_option("--match-ttl", options.matchTtlSeconds, "Seconds a match lives without a heartbeat")
      ->check(CLI::Range(1.0, 86400.0))
      ->capture_default_str();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : 2;
  }

  // Signals are taken by a thread of our own, so stopping runs as ordinary code, not in a handler.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  eng::services::ServicesServer server(options);
  if (!server.Bind()) return 1;
  std::printf("port %u\n", static_cast<unsigned>(server.Port()));
  std::fflush(stdout);
  std::thread waiter([&] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.Stop();
  });
  server.Run();
  // Run also returns if the listening socket fails; let the waiter go either way.
  pthread_kill(waiter.native_handle(), SIGTERM);
  waiter.join();
  return 0;
}
