/*
 * Turns a launch plan into a running game through the managers of the menu scene, and logs who
 * enters and leaves the world. StartPlannedGame finds the managers, makes sure a character exists
 * and is set up, applies the plan's network overrides and only then starts the game by its kind.
 * Joining a listed match takes many frames, so that kind is handed to a MatchJoiner object, whose
 * routine reports failure through the log rather than the return value.
 */
#include "app/GameStart.h"

#include <arpa/inet.h>

#include <algorithm>

#include "characters/CharacterSystem.h"
#include "core/CharacterManager.h"
#include "core/GameManager.h"
#include "core/MainMenuManager.h"
#include "core/Quarnel.h"
#include "engine/runtime/Format.h"
#include "engine/runtime/Routine.h"
#include "engine/scene/GameObject.h"
#include "network/GameNetwork.h"
#include "network/Popup.h"
#include "network/PopUpPassword.h"
#include "persistence/PlayerSave.h"

namespace app {

// Splits the text by its shape: brackets, several colons, one colon or none. Without a port `port`
// becomes 0, which StartPlannedGame takes as keeping the network manager's own. `port` is zeroed
// before its text is checked, so use the outputs only when this returns true.
bool ParseJoinAddress(const std::string& text, std::string& address, int& port) {
  std::string host = text;
  std::string portText;
  if (!host.empty() && host.front() == '[') {
    const size_t close = host.find(']');
    if (close == std::string::npos) return false;
    // For "[::1]:7777" the bracket closes at 4, the port text starts at 6 and the host is the 3
    // characters from 1. `host` is cut last because the lines before it index into the full text.
    portText = close + 1 < host.size() && host[close + 1] == ':' ? host.substr(close + 2) : std::string();
    if (close + 1 < host.size() && host[close + 1] != ':') return false;
    host = host.substr(1, close - 1);
  } else if (std::count(host.begin(), host.end(), ':') > 1) {
    // Bare IPv6 (no port); anything else with several colons is no address.
    in6_addr v6{};
    // Only the verdict matters: 1 means a valid address, and the parsed bytes are dropped.
    if (inet_pton(AF_INET6, host.c_str(), &v6) != 1) return false;
  } else if (std::count(host.begin(), host.end(), ':') == 1) {
    const size_t colon = host.find(':');
    portText = host.substr(colon + 1);
    host = host.substr(0, colon);
    if (portText.empty()) return false;
  }
  if (host.empty()) return false;
  port = 0;
  if (!portText.empty()) {
    auto p = eng::fmt::ParseInt(portText);
    if (!p || *p < 1 || *p > 65535) return false;
    port = *p;
  }
  address = host;
  return true;
}

// Compares this call's players with the last call's, so repeated calls log only changes. The
// connection is part of each entry: a player who returns under another number is logged as one
// arrival and one departure.
void PlayerRoster::Report(eng::Runtime& rt) {
  std::set<std::string> now;
  for (game::CharacterSystem* c : rt.FindObjectsOfType<game::CharacterSystem>()) {
    if (c->UserName.Get().empty()) continue;
    now.insert("\"" + c->UserName.Get() + "\" (connection " + std::to_string(c->NetID.Get()) + ")");
  }
  for (const std::string& name : now) {
    if (!seen_.count(name)) rt.log().Info("player " + name + " is in the world");
  }
  for (const std::string& name : seen_) {
    if (!now.count(name)) rt.log().Info("player " + name + " left the world");
  }
  seen_ = std::move(now);
}

namespace {

// Joins a listed match by name as the menu's match list does: ask for the list, pick the row, and
// answer the password window when the match is private.
class MatchJoiner : public eng::Behaviour {
 public:
  // Both fields are read by the routine, so they have to be filled in before it gets to them.
  VK_COMPONENT(MatchJoiner)
  std::string MatchName;
  std::string Password;
  static constexpr float kListWaitSeconds = 15.0f;
  void Start() override { runtime().StartRoutine(*this, Join()); }
  static void Describe(auto&) {}

 private:
  eng::Routine Join() {
    using namespace game;
    GameNetwork* network = Quarnel(runtime()).gameNetwork.Get();
    if (!network) co_return;
    // One deadline covers all rounds of asking, and is measured in game time.
    const double until = runtime().time().time + kListWaitSeconds;
    std::optional<MatchSummary> chosen;
    while (!chosen && runtime().time().time < until) {
      network->FindInternetMatch();
      while (!network->MatchListResponse && runtime().time().time < until) co_await eng::WaitFrames{1};
      // If the deadline passed without an answer, value_or gives an empty list and the loop does
      // nothing. Among matches of the same name the last one listed wins.
      for (const MatchSummary& m : network->MatchListResponse.value_or(std::vector<MatchSummary>{})) {
        if (m.name == MatchName) chosen = m;
      }
      // Pauses before asking again, so a match that gets listed a little late is still found
      // without a request every frame.
      if (!chosen) co_await eng::WaitSeconds{1.0f};
    }
    if (!chosen) {
      runtime().log().Error("no match named \"" + MatchName + "\" is listed");
      runtime().Quit(3);
      co_return;
    }
    network->GameSelected(*chosen);
    network->JoinGame();
    if (!chosen->isPrivate) co_return;
    co_await eng::WaitFrames{1};  // the password window starts
    Popup* popup = runtime().FindObjectOfType<Popup>(true);
    PopUpPassword* field = popup ? popup->PopupPasswordObject.Get() : nullptr;
    if (!field) {
      runtime().log().Error("the match is private and the menu has no password window");
      co_return;
    }
    field->SetPassword(Password);
    field->Ok();
  }
};

}  // namespace

void RegisterStartTypes() { eng::RegisterType<MatchJoiner>(); }

bool StartPlannedGame(eng::Runtime& rt, const LaunchPlan& plan, std::string* error) {
  using namespace game;
  if (plan.kind == LaunchKind::Menu) return true;
  QuarnelEntries& q = Quarnel(rt);
  GameManager* gm = FindAndKeep(rt, q.gameManager);
  GameNetwork* network = FindAndKeep(rt, q.gameNetwork);
  CharacterManager* characters = FindAndKeep(rt, q.characterManager);
  PlayerSave* save = FindAndKeep(rt, q.playerSave);
  if (!gm || !network || !characters || !save) {
    if (error) *error = "the menu scene lacks its game manager, network manager, character manager or save store";
    return false;
  }
  std::vector<CharacterSaveData> stored = save->LoadAllCharacters();
  if (stored.empty()) {
    characters->SelectCreateCharacter(0);
    if (!characters->CreateCharacter(plan.characterName.empty() ? kDefaultCharacterName : plan.characterName)) {
      if (error) *error = "no character could be made";
      return false;
    }
    // Read again because the list above was taken before the character existed, and front() below
    // needs an entry.
    stored = save->LoadAllCharacters();
  }
  characters->SetupCharacter(stored.front());
  std::string world = plan.world;
  // The plan's world comes first, then the one the menu holds, then the built-in default when
  // there is no menu object.
  if (world.empty()) {
    if (auto* menu = rt.FindObjectOfType<MainMenuManager>()) {
      world = menu->SceneStart;
    } else {
      world = MainMenuManager::kDefaultWorld;
    }
  }
  // Overrides are set before any game is started; 0 leaves the manager's own value.
  if (plan.port > 0) network->networkPort = plan.port;
  if (plan.maxPlayers > 0) network->SetPlayerLimit(plan.maxPlayers);
  switch (plan.kind) {
    case LaunchKind::Single: gm->StartGame(world, QuarnelGameType::Single); break;
    case LaunchKind::Host: gm->StartGame(world, QuarnelGameType::HostLan); break;
    case LaunchKind::HostOnline:
      if (!plan.matchName.empty()) network->matchName = plan.matchName;
      // Assigned even when empty, so no earlier password stays on the network manager, while the
      // match name is replaced only if the plan has one.
      network->HostPassword = plan.password;
      gm->StartGame(world, QuarnelGameType::HostOnline);
      break;
    case LaunchKind::JoinMatch: {
      // Returning true here means only that the search was set up; its outcome comes frames later.
      auto* joiner = rt.CreateObject("MatchJoiner")->AddComponent<MatchJoiner>();
      joiner->MatchName = plan.matchName;
      joiner->Password = plan.password;
      break;
    }
    case LaunchKind::Join:
      network->networkAddress = plan.address;
      // Drops any match selected earlier, so the join isn't left with both an address and a listed
      // match.
      network->MatchSelected.reset();
      gm->StartGame(world, QuarnelGameType::Connect);
      break;
    case LaunchKind::Menu: break;
  }
  return true;
}

}  // namespace app
