#pragma once
// The matchmaking service's state: the matches hosts have created, whom to send a joining player to,
// and which matches have gone quiet. Pure logic on an injectable clock, so tests step time by hand;
// the HTTP front (ServicesServer) only turns requests into these calls. Safe to call from several
// threads at once.
//
// A host creates a match and gets back an id and a host token; the token is what proves, later, that
// a refresh or a drop comes from that host. A host that stops refreshing for `ttlSeconds` loses its
// match. Players list matches (unlisted ones never show; ones with a password show as private) and
// join by id, getting the host's address to connect to directly: the service relays no game traffic.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/PasswordHash.h"

namespace eng::services {

// Milliseconds since the Unix epoch. Empty: the system clock.
using UnixClock = std::function<int64_t()>;
int64_t SystemUnixMillis();

using MatchId = uint64_t;

struct MatchSettings {
  std::string name;
  int size = 0;  // players the host admits, the host included
  bool listed = true;
  std::string password;  // empty: anyone may join
  std::string hostAddress;
  uint16_t hostPort = 0;
};

struct MatchListing {
  MatchId id = 0;
  std::string name;
  int size = 0;
  bool isPrivate = false;
  int players = 0;  // as the host last reported it, plus players sent there since
};

struct MatchPage {
  std::vector<MatchListing> matches;
  int page = 0;  // counted from 0
  int pageSize = 0;
  int total = 0;  // listed matches passing the filter, over all pages
};

struct HostEndpoint {
  std::string address;
  uint16_t port = 0;
};

enum class MatchError : uint8_t { None, BadRequest, NotFound, WrongPassword, WrongToken, Full, MatchFull };
const char* ToString(MatchError error);

template <class T>
struct MatchOutcome {
  MatchError error = MatchError::None;
  std::string message;  // for BadRequest, what was wrong; never echoes a password
  T value{};
  bool ok() const { return error == MatchError::None; }
};

struct CreatedMatch {
  MatchId id = 0;
  std::string hostToken;
};

struct Empty {};

struct MatchLimits {
  size_t maxNameBytes = 64;
  int maxSize = 64;
  size_t maxPasswordBytes = 128;
  size_t maxAddressBytes = 255;
  size_t maxMatches = 10000;
  int maxPageSize = 100;
  size_t maxFilterBytes = 64;
};

class MatchRegistry {
 public:
  explicit MatchRegistry(UnixClock clock = {}, double ttlSeconds = 30.0, MatchLimits limits = {});

  MatchOutcome<CreatedMatch> Create(const MatchSettings& settings);
  // `nameFilter`: case-insensitive part of the name; empty lists all.
  MatchOutcome<MatchPage> List(int page, int pageSize, const std::string& nameFilter);
  MatchOutcome<HostEndpoint> Join(MatchId id, const std::string& password);
  // `players`: how many are in the match now, the host included (0..size); none keeps the count.
  MatchOutcome<Empty> Heartbeat(MatchId id, const std::string& hostToken, std::optional<int> players = std::nullopt);
  MatchOutcome<Empty> Drop(MatchId id, const std::string& hostToken);

  // Matches still alive (expired ones are swept first).
  size_t Count();
  double TtlSeconds() const { return ttlSeconds_; }
  int64_t NowMillis() const;

 private:
  struct Match {
    MatchSettings settings;  // password left empty: only its hash is kept
    std::optional<SaltedHash> password;
    Digest tokenHash{};
    int64_t lastSeenMillis = 0;
    int players = 1;  // the host
  };

  void SweepExpired();
  Match* FindForHost(MatchId id, const std::string& hostToken, MatchError& error);

  UnixClock clock_;
  double ttlSeconds_;
  MatchLimits limits_;
  std::mutex mutex_;
  std::map<MatchId, Match> matches_;  // ordered by id, which is creation order
  MatchId nextId_ = 1;
};

}  // namespace eng::services
