/*
 * Builds one runtime per device inside the constructor, with index 0 as the host, then drives them
 * all from the calling thread. Setup gives each runtime its network module, a transport factory
 * and a configured manager, but starts nothing. The start methods bring up the host and then the
 * clients, and the step methods move every device on by one frame at a time. Waiting is therefore
 * counted in steps: a condition is tested between frames until it holds or the steps run out.
 */
#include "engine/net/testing/LocalMatch.h"

#include <chrono>
#include <thread>

#include "engine/net/EnetTransport.h"
#include "engine/net/NetworkIdentity.h"

namespace eng::net::testing {

const char* ToString(TransportKind kind) { return kind == TransportKind::Memory ? "Memory" : "Enet"; }

LocalMatch::LocalMatch(LocalMatchOptions options) : options_(std::move(options)) {
  RegisterLayerTypes();
  if (options_.transport == TransportKind::Memory) network_ = std::make_unique<MemoryNetwork>();
  // The bound is inclusive because the host takes index 0: 3 clients give devices 0 to 3. The
  // network must exist by now, since Setup hands its address to the factories.
  for (int i = 0; i <= options_.clients; ++i) Setup(i);
}

LocalMatch::~LocalMatch() {
  // Clients first, so the host does not see them time out; runtimes before the network they use.
  for (size_t i = devices_.size(); i-- > 0;) devices_[i].runtime.reset();
}

void LocalMatch::Setup(int index) {
  RuntimeOptions ro;
  ro.dataDir = options_.dataDir;
  ro.deviceName = index == 0 ? "host" : "client" + std::to_string(index);
  ro.seed = 1000u + static_cast<uint32_t>(index);
  ro.echoLevel = options_.echoLevel;
  if (index == 0) ro.storePath = options_.hostStorePath;
  if (index == 0) ro.drawsPicture = options_.hostDrawsPicture;
  Device d;
  d.runtime = std::make_unique<Runtime>(ro);
  Runtime& rt = *d.runtime;
  d.net = &rt.AddModule<NetworkSystem>(rt);
  MemoryNetwork* network = network_.get();
  Log* log = &rt.log();
  TransportSettings settings;
  settings.log = [log](std::string_view line) { log->Warning("transport: " + std::string(line)); };
  if (network) {
    d.net->SetTransportFactory([network, settings] { return std::make_unique<MemoryTransport>(*network, settings); });
  } else {
    d.net->SetTransportFactory([settings] { return std::make_unique<EnetTransport>(settings); });
  }
  {
    Runtime::Scope scope(rt);
    if (options_.prepare) options_.prepare(rt, index);
    NetworkManager* m = options_.makeManager ? options_.makeManager(rt, index) : nullptr;
    if (!m) m = rt.FindObjectOfType<NetworkManager>(true);
    // True only when neither makeManager nor the device's objects supplied a manager.
    bool fromCode = !m;
    if (!m) m = rt.CreateObject("NetworkManager")->AddComponent<NetworkManager>();
    m->networkAddress = network ? "localhost" : "127.0.0.1";
    // Port 0 lets the system pick a free port on ENet; StartClient later copies the one the host
    // got.
    m->networkPort = network ? 7777 : 0;
    // A supplied manager keeps its own limit when the option is 4, so asking for exactly 4 cannot
    // override it.
    if (fromCode || options_.maxConnections != 4) m->maxConnections = options_.maxConnections;
    if (!options_.onlineScene.empty()) m->onlineScene = options_.onlineScene;
    if (!options_.offlineScene.empty()) m->offlineScene = options_.offlineScene;
    if (!options_.autoCreatePlayer) m->autoCreatePlayer = false;
    if (!options_.playerTemplate.empty()) m->playerPrefab = rt.templates().Find(options_.playerTemplate);
    for (const std::string& name : options_.spawnTemplates) m->spawnPrefabs.push_back(rt.templates().Find(name));
    d.manager = Ref<NetworkManager>(m);
  }
  devices_.push_back(std::move(d));
}

bool LocalMatch::StartHost() {
  Runtime::Scope scope(host());
  return manager(0).StartHost();
}

bool LocalMatch::StartClient(int i) {
  Runtime::Scope scope(device(i));
  // The host must already be listening, or there is no bound port to copy.
  if (options_.transport == TransportKind::Enet) manager(i).networkPort = net(0).BoundPort();
  return manager(i).StartClient();
}

bool LocalMatch::StartAll(int maxSteps) {
  if (!StartHost()) return false;
  for (int i = 1; i < deviceCount(); ++i) {
    if (!StartClient(i)) return false;
  }
  if (!StepUntil([this] { return AllReady(); }, maxSteps)) return false;
  StepFrames(3);  // the first objects reach every client
  return true;
}

bool LocalMatch::AllReady() {
  NetworkSystem& h = net(0);
  if (!h.isServer() || h.clientLoadingScene()) return false;
  // The host's own connection counts too: with 3 clients this waits for 4.
  if (static_cast<int>(h.Connections().size()) != deviceCount()) return false;
  bool wantPlayers = options_.autoCreatePlayer && manager(0).playerPrefab;
  for (int conn : h.Connections()) {
    if (!h.IsReady(conn)) return false;
    if (wantPlayers && !h.PlayerForConnection(conn)) return false;
  }
  for (int i = 1; i < deviceCount(); ++i) {
    NetworkSystem& c = net(i);
    if (!c.clientConnected() || c.clientLoadingScene() || !c.clientReady()) return false;
  }
  return true;
}

void LocalMatch::StepAll(float dt) {
  for (auto& d : devices_) d.runtime->Step(dt);
  if (network_) network_->Advance(dt);
  // ENet runs on real time, which dt does not move, so each step sleeps briefly.
  if (!network_) std::this_thread::sleep_for(std::chrono::microseconds(300));
}

void LocalMatch::StepFrames(int frames) {
  for (int i = 0; i < frames; ++i) StepAll();
}

bool LocalMatch::StepUntil(const std::function<bool()>& pred, int maxSteps) {
  for (int i = 0; i < maxSteps; ++i) {
    if (pred()) return true;
    StepAll();
  }
  // Tests once more after the last step, so maxSteps of 0 still checks the condition once.
  return pred();
}

}  // namespace eng::net::testing
