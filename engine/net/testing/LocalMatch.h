#pragma once
// A whole match in one process for tests: a host and N clients, each its own Runtime, on one
// in-memory network (deterministic) or on ENet over loopback. Each device gets a NetworkSystem and a
// NetworkManager made from code (the default) or found in a scene that `prepare` loads.
//
//   eng::net::testing::LocalMatchOptions o;
//   o.clients = 3;
//   o.prepare = [](eng::Runtime& rt, int device) { MakeTemplates(rt); };
//   o.playerTemplate = "Player";
//   eng::net::testing::LocalMatch match(o);
//   ASSERT_TRUE(match.StartAll());
//   match.StepUntil([&] { return match.net(1).SpawnedCount() == 4; });

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/MemoryTransport.h"
#include "engine/net/NetworkManager.h"
#include "engine/net/NetworkSystem.h"
#include "engine/runtime/Runtime.h"

namespace eng::net::testing {

enum class TransportKind { Memory, Enet };
const char* ToString(TransportKind kind);

struct LocalMatchOptions {
  int clients = 3;
  int maxConnections = 4;
  TransportKind transport = TransportKind::Memory;
  std::string dataDir = "data";
  float dt = 1.0f / 60.0f;
  LogLevel echoLevel = LogLevel::Error;
  std::string playerTemplate;              // by name, from each device's templates; empty: no player
  std::vector<std::string> spawnTemplates;
  std::string onlineScene, offlineScene;
  bool autoCreatePlayer = true;
  std::string hostStorePath;  // the host's store file (a restart opens it again); empty: in memory
  bool hostDrawsPicture = true;  // false: a dedicated host, whose picture nobody sees
  // Runs on every device (0 = host) before its network starts: templates, scenes, extra modules.
  std::function<void(Runtime&, int device)> prepare;
  // Makes the device's manager. Default: the first NetworkManager in the device's objects (a scene
  // `prepare` loaded), else a plain one on a new object; the fields above are then applied to it.
  std::function<NetworkManager*(Runtime&, int device)> makeManager;
};

class LocalMatch {
 public:
  explicit LocalMatch(LocalMatchOptions options = {});
  ~LocalMatch();
  LocalMatch(const LocalMatch&) = delete;
  LocalMatch& operator=(const LocalMatch&) = delete;

  int deviceCount() const { return static_cast<int>(devices_.size()); }
  Runtime& device(int i) { return *devices_.at(i).runtime; }
  Runtime& host() { return device(0); }
  Runtime& client(int i) { return device(i); }  // 1..clients
  NetworkSystem& net(int i) { return *devices_.at(i).net; }
  NetworkManager& manager(int i) { return *devices_.at(i).manager.Get(); }
  MemoryNetwork* network() { return network_.get(); }
  const LocalMatchOptions& options() const { return options_; }

  bool StartHost();
  bool StartClient(int i);
  // Host, then every client; waits until each client is ready (and has its player when asked).
  bool StartAll(int maxSteps = 1200);
  // Every device ready, every connection ready on the host, players made when asked.
  bool AllReady();

  // One frame on every device (host first), with the network moved on in between.
  void StepAll(float dt);
  void StepAll() { StepAll(options_.dt); }
  void StepFrames(int frames);
  // Steps until pred holds; false when it did not within maxSteps.
  bool StepUntil(const std::function<bool()>& pred, int maxSteps = 1200);

 private:
  struct Device {
    std::unique_ptr<Runtime> runtime;
    NetworkSystem* net = nullptr;
    Ref<NetworkManager> manager;
  };
  void Setup(int index);

  LocalMatchOptions options_;
  std::unique_ptr<MemoryNetwork> network_;
  std::vector<Device> devices_;
};

}  // namespace eng::net::testing
