/*
 * Turns match creation, listing, joining, dropping and keep-alive into requests on the services
 * client, and passes the replies of the first three to the caller's answer. A successful creation
 * files its host token under the match id. DropMatch and KeepAlive work from that map alone, so
 * they reach only matches created through this object.
 */
#include "network/ServicesMatchMaker.h"

#include "engine/services/ServicesClient.h"

namespace game {

using eng::services::ServicesReply;

ServicesMatchMaker::ServicesMatchMaker(eng::services::ServicesClient& client, HostEndpoint hostEndpoint)
    : client_(client),
      hostEndpoint_(std::move(hostEndpoint)),
      hosted_(std::make_shared<std::unordered_map<uint64_t, std::string>>()) {}

void ServicesMatchMaker::CreateMatch(const std::string& name, int size, bool listed, const std::string& password,
                                     MatchAnswer answer) {
  eng::services::MatchSettings settings;
  settings.name = name;
  settings.size = size;
  settings.listed = listed;
  settings.password = password;
  // Named copies, not structured bindings: clang 14 cannot capture those in the lambda below.
  const auto endpoint = hostEndpoint_();
  const std::string address = std::get<0>(endpoint);
  const auto port = std::get<1>(endpoint);
  settings.hostAddress = address;
  settings.hostPort = static_cast<uint16_t>(port);
  // The lambda holds the shared token map, not this object, so a late reply can still file its
  // token. The token is stored before the answer runs, so the answer may already drop the new
  // match.
  client_.CreateMatch(settings, [hosted = hosted_, answer, address, port](const ServicesReply<eng::services::CreatedMatch>& r) {
    MatchInfo info;
    if (r.ok) {
      (*hosted)[r.value.id] = r.value.hostToken;
      info = {r.value.id, port, 0, address};
    }
    answer(r.ok, r.ok ? std::string() : r.error, info);
  });
}

void ServicesMatchMaker::ListMatches(int page, int pageSize, const std::string& nameFilter, bool includePrivate,
                                     ListAnswer answer) {
  client_.ListMatches({page, pageSize, nameFilter}, [answer, includePrivate](const ServicesReply<eng::services::MatchPage>& r) {
    if (!r.ok) {
      answer(false, r.error, std::nullopt);
      return;
    }
    std::vector<MatchSummary> matches;
    for (const auto& m : r.value.matches) {
      // Private matches are removed after the page arrives, so a page can come out short: 10
      // fetched with 3 private gives 7.
      if (m.isPrivate && !includePrivate) continue;
      matches.push_back({m.name, m.players, m.size, m.isPrivate, m.id});
    }
    answer(true, std::string(), matches);
  });
}

void ServicesMatchMaker::JoinMatch(uint64_t networkId, const std::string& password, MatchAnswer answer) {
  client_.JoinMatch(networkId, password, [answer, networkId](const ServicesReply<eng::services::HostEndpoint>& r) {
    MatchInfo info;
    if (r.ok) info = {networkId, r.value.port, 0, r.value.address};
    answer(r.ok, r.ok ? std::string() : r.error, info);
  });
}

void ServicesMatchMaker::DropMatch(uint64_t networkId) {
  auto it = hosted_->find(networkId);
  // An id that was only joined, or already dropped, ends here without a request.
  if (it == hosted_->end()) return;
  // Copied first because erasing the entry destroys the string the iterator refers to.
  std::string token = it->second;
  hosted_->erase(it);
  client_.DropMatch(networkId, token, [](const ServicesReply<eng::services::Empty>&) {});
}

void ServicesMatchMaker::KeepAlive(int players) {
  for (const auto& [id, token] : *hosted_) {
    client_.Heartbeat(id, token, players, [](const ServicesReply<eng::services::Empty>&) {});
  }
}

}  // namespace game
