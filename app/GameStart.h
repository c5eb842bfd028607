#pragma once
// Starting a game from the command line instead of the menu's buttons: the menu scene is loaded as
// usual and the same game manager call the menu makes starts the game, with the first stored character
// (one is made when the device has none).
#include <set>
#include <string>

#include "engine/runtime/Runtime.h"

namespace app {

enum class LaunchKind { Menu, Single, Host, HostOnline, Join, JoinMatch };

struct LaunchPlan {
  LaunchKind kind = LaunchKind::Menu;
  std::string world;    // the world to host or play; empty: the menu's remembered world
  std::string address;  // Join
  int port = 0;         // 0: the network manager's own
  std::string matchName;  // HostOnline: the listed name; JoinMatch: the match to join
  std::string password;   // a private match's password (from the environment, never the command line)
  std::string characterName;  // the character made when the device has none; empty: the default
  int maxPlayers = 0;         // a host's player limit, its own player included; 0: the world's own
};

// The environment variable that carries a match password, so it shows in no process list.
inline constexpr const char* kMatchPasswordVariable = "VARNOKETH_MATCH_PASSWORD";

// Logs each player character that appears in the world (and leaves it), as "player NAME is in the
// world", so a host's or a client's log tells who it sees.
class PlayerRoster {
 public:
  void Report(eng::Runtime& rt);

 private:
  std::set<std::string> seen_;
};

// The name of the automatic character.
inline constexpr const char* kDefaultCharacterName = "Survivor";

// Reads "ADDRESS[:PORT]" ("[::1]:7777" for IPv6); false for an empty address or a bad port.
bool ParseJoinAddress(const std::string& text, std::string& address, int& port);

// The start components' types (the match joiner); once before a scene names them.
void RegisterStartTypes();

// After the menu scene's first frame (its components have started, the device identity is known):
// chooses (or makes) the character and starts the planned game. False
// with `error` set when the menu scene lacks what is needed.
bool StartPlannedGame(eng::Runtime& rt, const LaunchPlan& plan, std::string* error);

// Whether a device draws its picture: all but a host without a window (a dedicated host), whose
// screen nobody sees. A headless player or bot keeps its interface, which it may be driven through.
inline bool DrawsPicture(bool headless, const LaunchPlan& plan) {
  return !(headless && (plan.kind == LaunchKind::Host || plan.kind == LaunchKind::HostOnline));
}

}  // namespace app
