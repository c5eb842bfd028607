#pragma once
// What the network manager asks of an online matchmaking service: create, list, join and drop matches.
//
// The game talks to the service only through this seam; the device's services client plugs in behind
// it. Answers must arrive on the main thread, during a frame.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace game {

// One listed match.
struct MatchSummary {
  std::string name;
  int currentSize = 0;
  int maxSize = 0;
  bool isPrivate = false;
  uint64_t networkId = 0;
};

// A match this device created or joined.
struct MatchInfo {
  uint64_t networkId = 0;
  int port = 0;
  int domain = 0;
  std::string address;
};

class MatchMaker {
 public:
  using ListAnswer = std::function<void(bool success, const std::string& extendedInfo,
                                        const std::optional<std::vector<MatchSummary>>& matches)>;
  using MatchAnswer = std::function<void(bool success, const std::string& extendedInfo, const MatchInfo& match)>;

  virtual ~MatchMaker() = default;
  virtual void CreateMatch(const std::string& name, int size, bool listed, const std::string& password,
                           MatchAnswer answer) = 0;
  virtual void ListMatches(int page, int pageSize, const std::string& nameFilter, bool includePrivate,
                           ListAnswer answer) = 0;
  virtual void JoinMatch(uint64_t networkId, const std::string& password, MatchAnswer answer) = 0;
  virtual void DropMatch(uint64_t networkId) = 0;
  // Called periodically while this device hosts a listed match, so the service keeps listing it;
  // `players` is how many are in the game now, the host included.
  virtual void KeepAlive(int players) {}
};

}  // namespace game
