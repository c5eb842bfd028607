/*
 * Keeps the table of live matches and answers create, list, join, heartbeat and drop calls on it.
 * Arguments are mostly checked before the lock is taken; then mutex_ guards the map while
 * SweepExpired clears silent matches, so a call that looks one up does not act on one already past
 * its time. Password hashing is kept outside the lock, which is why Join locks twice. A refusal
 * travels back as a MatchOutcome built by Refuse, not as an exception.
 */
#include "engine/services/MatchRegistry.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/net/Message.h"
#include "engine/runtime/Format.h"

namespace eng::services {

int64_t SystemUnixMillis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The switch has no default, so a compiler can warn when a new enumerator lacks a text; the final
// "?" covers a value outside the enum.
const char* ToString(MatchError error) {
  switch (error) {
    case MatchError::None: return "none";
    case MatchError::BadRequest: return "bad request";
    case MatchError::NotFound: return "no such match";
    case MatchError::WrongPassword: return "wrong password";
    case MatchError::WrongToken: return "wrong host token";
    case MatchError::Full: return "the service has no room for more matches";
    case MatchError::MatchFull: return "the match is full";
  }
  return "?";
}

namespace {

// An empty message falls back to the error's standard text, so a refused outcome carries something
// to show. The value stays default-built.
template <class T>
MatchOutcome<T> Refuse(MatchError error, std::string message = {}) {
  MatchOutcome<T> out;
  out.error = error;
  out.message = message.empty() ? ToString(error) : std::move(message);
  return out;
}

// Names and addresses end up on other players' screens and in logs: printable UTF-8 only.
bool IsCleanText(const std::string& text) {
  if (!net::IsValidUtf8(text)) return false;
  // The cast matters: where char is signed, the bytes of a multi-byte UTF-8 character are negative
  // and would count as below 0x20, refusing every accented name.
  return std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

}  // namespace

// An empty clock becomes the system clock. A time to live that is NaN, infinite, zero or negative
// becomes 30 seconds, which also keeps those values out of the integer conversion in SweepExpired.
MatchRegistry::MatchRegistry(UnixClock clock, double ttlSeconds, MatchLimits limits)
    : clock_(clock ? std::move(clock) : UnixClock(SystemUnixMillis)),
      ttlSeconds_(std::isfinite(ttlSeconds) && ttlSeconds > 0.0 ? ttlSeconds : 30.0),
      limits_(limits) {}

// Reads the clock without taking mutex_, so an injected clock must stand calls from several
// threads at once.
int64_t MatchRegistry::NowMillis() const { return clock_(); }

// The caller must hold mutex_. A match goes only when its silence exceeds the limit: with 30
// seconds, one last seen 30000 ms ago stays and one at 30001 ms is erased. Erasing here
// invalidates pointers and iterators to the erased matches.
void MatchRegistry::SweepExpired() {
  const int64_t now = clock_();
  const auto ttl = static_cast<int64_t>(ttlSeconds_ * 1000.0);
  std::erase_if(matches_, [&](const auto& entry) { return now - entry.second.lastSeenMillis > ttl; });
}

MatchOutcome<CreatedMatch> MatchRegistry::Create(const MatchSettings& s) {
  using Out = CreatedMatch;
  // The limits apply to the trimmed name, and that is also the one stored. They count bytes, so
  // accented letters use up more than one.
  const std::string name = fmt::Trim(s.name);
  if (name.empty() || name.size() > limits_.maxNameBytes || !IsCleanText(name)) {
    return Refuse<Out>(MatchError::BadRequest,
                       "name must be 1.." + std::to_string(limits_.maxNameBytes) + " bytes of printable UTF-8");
  }
  if (s.size < 1 || s.size > limits_.maxSize) {
    return Refuse<Out>(MatchError::BadRequest, "size must be 1.." + std::to_string(limits_.maxSize));
  }
  if (s.password.size() > limits_.maxPasswordBytes) {
    return Refuse<Out>(MatchError::BadRequest,
                       "password must be at most " + std::to_string(limits_.maxPasswordBytes) + " bytes");
  }
  // IsCleanText lets the space character through, hence the separate search for it.
  if (s.hostAddress.empty() || s.hostAddress.size() > limits_.maxAddressBytes || !IsCleanText(s.hostAddress) ||
      s.hostAddress.find(' ') != std::string::npos) {
    return Refuse<Out>(MatchError::BadRequest, "host address must be a host name or IP address");
  }
  if (s.hostPort == 0) return Refuse<Out>(MatchError::BadRequest, "host port must be 1..65535");

  // Hashing is slow on purpose; do it before taking the lock.
  Match m;
  // The settings are copied whole, so the plain password must be cleared from the copy before it
  // is stored. Without a password m.password stays empty, which is what marks the match as open.
  m.settings = s;
  m.settings.name = name;
  m.settings.password.clear();
  if (!s.password.empty()) m.password = HashPassword(s.password);
  CreatedMatch created;
  // 16 random bytes give a token of 32 hex digits. Only its hash is stored; the token itself
  // leaves in the reply and cannot be read back later.
  created.hostToken = RandomHex(16);
  m.tokenHash = Sha256(created.hostToken);

  std::lock_guard lock(mutex_);
  SweepExpired();
  // Checked after the sweep, so expired matches free their places first.
  if (matches_.size() >= limits_.maxMatches) return Refuse<Out>(MatchError::Full);
  m.lastSeenMillis = clock_();
  // Ids only count up and are not reused after a drop, so an old id cannot reach a newer match and
  // the map's order stays the order of creation.
  created.id = nextId_++;
  matches_.emplace(created.id, std::move(m));
  MatchOutcome<Out> out;
  out.value = std::move(created);
  return out;
}

MatchOutcome<MatchPage> MatchRegistry::List(int page, int pageSize, const std::string& nameFilter) {
  if (page < 0) return Refuse<MatchPage>(MatchError::BadRequest, "page must be 0 or more");
  if (pageSize < 1 || pageSize > limits_.maxPageSize) {
    return Refuse<MatchPage>(MatchError::BadRequest, "page size must be 1.." + std::to_string(limits_.maxPageSize));
  }
  if (nameFilter.size() > limits_.maxFilterBytes) {
    return Refuse<MatchPage>(MatchError::BadRequest, "name filter is too long");
  }
  const std::string filter = fmt::ToLower(fmt::Trim(nameFilter));
  MatchOutcome<MatchPage> out;
  out.value.page = page;
  out.value.pageSize = pageSize;
  // Widened before multiplying, since a large page number times the page size could overflow int.
  // Page 2 of size 20 starts at index 40 and takes indexes 40 to 59.
  const int64_t first = static_cast<int64_t>(page) * pageSize;

  std::lock_guard lock(mutex_);
  SweepExpired();
  for (const auto& [id, m] : matches_) {
    if (!m.settings.listed) continue;
    if (!filter.empty() && fmt::ToLower(m.settings.name).find(filter) == std::string::npos) continue;
    // Each match that passes the filters is numbered, even off the page, so the loop runs to the
    // end to get the full total. A page past the end comes back empty, with the total still right.
    const int64_t index = out.value.total++;
    if (index >= first && index < first + pageSize) {
      out.value.matches.push_back({id, m.settings.name, m.settings.size, m.password.has_value(), m.players});
    }
  }
  return out;
}

// Works in three steps: copy the hash and address under the lock, check the password without it,
// then lock again to take a place. Joining does not renew lastSeenMillis; only the host's
// heartbeat keeps a match alive.
MatchOutcome<HostEndpoint> MatchRegistry::Join(MatchId id, const std::string& password) {
  std::optional<SaltedHash> stored;
  HostEndpoint endpoint;
  {
    std::lock_guard lock(mutex_);
    SweepExpired();
    const auto it = matches_.find(id);
    if (it == matches_.end()) return Refuse<HostEndpoint>(MatchError::NotFound);
    if (it->second.players >= it->second.settings.size) return Refuse<HostEndpoint>(MatchError::MatchFull);
    stored = it->second.password;
    endpoint = {it->second.settings.hostAddress, it->second.settings.hostPort};
  }
  // An open match ignores whatever password the player typed; a private one checks it (outside the
  // lock: the stretching is slow on purpose).
  if (stored && !VerifyPassword(password, *stored)) return Refuse<HostEndpoint>(MatchError::WrongPassword);
  {
    // Counted at once so lists show the player before the host's next heartbeat sets the true count.
    std::lock_guard lock(mutex_);
    // Looked up afresh, because the match may have been dropped or swept while the lock was free,
    // which would leave the earlier iterator dangling.
    const auto it = matches_.find(id);
    if (it == matches_.end()) return Refuse<HostEndpoint>(MatchError::NotFound);
    // Another player may have taken the last place while the password was checked.
    if (it->second.players >= it->second.settings.size) return Refuse<HostEndpoint>(MatchError::MatchFull);
    ++it->second.players;
  }
  MatchOutcome<HostEndpoint> out;
  out.value = std::move(endpoint);
  return out;
}

// The caller must hold mutex_ and keep it for as long as it uses the returned pointer. On failure
// the result is null and `error` tells why; on success `error` is left untouched.
MatchRegistry::Match* MatchRegistry::FindForHost(MatchId id, const std::string& hostToken, MatchError& error) {
  SweepExpired();
  const auto it = matches_.find(id);
  if (it == matches_.end()) {
    error = MatchError::NotFound;
    return nullptr;
  }
  if (!ConstantTimeEqual(Sha256(hostToken), it->second.tokenHash)) {
    error = MatchError::WrongToken;
    return nullptr;
  }
  return &it->second;
}

MatchOutcome<Empty> MatchRegistry::Heartbeat(MatchId id, const std::string& hostToken, std::optional<int> players) {
  std::lock_guard lock(mutex_);
  MatchError error = MatchError::None;
  Match* m = FindForHost(id, hostToken, error);
  if (!m) return Refuse<Empty>(error);
  // Checked before anything is changed, so a heartbeat with a bad count does not extend the
  // match's life either.
  if (players && (*players < 0 || *players > m->settings.size)) {
    return Refuse<Empty>(MatchError::BadRequest, "players must be 0.." + std::to_string(m->settings.size));
  }
  m->lastSeenMillis = clock_();
  // Replaces the count outright, including the places Join added since the last report.
  if (players) m->players = *players;
  return {};
}

MatchOutcome<Empty> MatchRegistry::Drop(MatchId id, const std::string& hostToken) {
  std::lock_guard lock(mutex_);
  MatchError error = MatchError::None;
  if (!FindForHost(id, hostToken, error)) return Refuse<Empty>(error);
  matches_.erase(id);
  return {};
}

size_t MatchRegistry::Count() {
  std::lock_guard lock(mutex_);
  SweepExpired();
  return matches_.size();
}

}  // namespace eng::services
