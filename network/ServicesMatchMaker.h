#pragma once
// The matchmaking seam of the network manager, answered by the device's online services client.
// A match this device created is kept alive with heartbeats until it is dropped.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "network/MatchMaker.h"

namespace eng::services {
class ServicesClient;
}

namespace game {

class ServicesMatchMaker final : public MatchMaker {
 public:
  // Where this device's players reach it when it hosts (address and port).
  using HostEndpoint = std::function<std::pair<std::string, int>()>;

  ServicesMatchMaker(eng::services::ServicesClient& client, HostEndpoint hostEndpoint);

  void CreateMatch(const std::string& name, int size, bool listed, const std::string& password,
                   MatchAnswer answer) override;
  void ListMatches(int page, int pageSize, const std::string& nameFilter, bool includePrivate,
                   ListAnswer answer) override;
  void JoinMatch(uint64_t networkId, const std::string& password, MatchAnswer answer) override;
  void DropMatch(uint64_t networkId) override;
  void KeepAlive(int players) override;

  // Matches this device created and still holds the right to refresh and drop.
  size_t HostedMatches() const { return hosted_->size(); }

 private:
  eng::services::ServicesClient& client_;
  HostEndpoint hostEndpoint_;
  // Host tokens by match id. Shared with the answers in flight, which may outlive a dropped request.
  std::shared_ptr<std::unordered_map<uint64_t, std::string>> hosted_;
};

}  // namespace game
