/*
 * Carries a player from a bare connection to a character, with the owner's half and the host's
 * half in one class. On the owning device GetNetID sends identity, upgrades and password, and
 * Update later sends the spawn request when the delay has run out. On the host the first commands
 * only fill ConnectID, upgrades_ and admitted_; both spawn commands then meet in SpawnFor, which
 * reads that state, so the order of sending matters. Two flags keep it to one character:
 * spawnAsked_ on the owner and spawnRequested_ on the host.
 */
#include "network/PlayerConnector.h"

#include <algorithm>
#include <vector>

#include "characters/CharacterSystem.h"
#include "core/CharacterManager.h"
#include "core/GameManager.h"
#include "core/Quarnel.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkSystem.h"
#include "engine/runtime/Runtime.h"
#include "network/GameNetwork.h"
#include "network/NetworkSyncObject.h"
#include "network/PlayerManager.h"
#include "network/PlayerSeams.h"
#include "network/PlayerTexts.h"

namespace game {

double PlayerConnector::Now() const { return runtime().time().time; }

// The automatic spawn delay counts from here: with a start at 10.0 and SpawnwDelay 1.0, Update
// asks in the first frame after 11.0.
void PlayerConnector::Start() { timetmp = Now(); }

void PlayerConnector::OnStartLocalPlayer() { GetNetID(); }

// ---- the owner's side -----------------------------------------------------------------------------

void PlayerConnector::GetNetID() {
  eng::net::NetworkSystem* net = runtime().GetModule<eng::net::NetworkSystem>();
  // Without an active client ConnectID keeps its -1, and Update does nothing while it has that
  // value.
  if (!net || !net->isClient()) {
    runtime().log().Warning("PlayerConnector: GetNetID needs an active client");
    return;
  }
  NetID = netId();
  // Setting the number here opens the gate in Update, so the automatic spawn request can only
  // follow the commands sent below.
  ConnectID = static_cast<int32_t>(NetID);
  GameManager* game = FindAndKeep(runtime(), Quarnel(runtime()).gameManager);
  Command(&PlayerConnector::CmdTellServerMyInfo, ConnectID.Get(), game ? game->UserName : std::string(),
          game ? game->Team : std::string(), Quarnel(runtime()).GameKeyVersion);
  // Each player's upgrades are its own device's; the host puts them on its character.
  const BodyUpgrades mine = ReadDeviceUpgrades(runtime().store());
  // SpawnFor puts on the body whatever upgrades the host holds at that moment, so they have to be
  // told before the spawn is asked for.
  Command(&PlayerConnector::CmdTellServerMyUpgrades, int32_t{mine.Vida}, mine.Velocidade, int32_t{mine.Damage});
  GameNetwork* network = FindAndKeep(runtime(), Quarnel(runtime()).gameNetwork);
  // An empty password is sent when there is no network manager. The host notes the result in
  // admitted_, which SpawnFor checks for a remote client.
  Command(&PlayerConnector::CmdTellServerMyPassword, network ? network->JoinPassword : std::string());
}

void PlayerConnector::RequestSpawn(int spawnpoint) { SendSpawnRequest(false, 0, spawnpoint); }

void PlayerConnector::RequestSpawnWithTeam(uint8_t team, int spawnpoint) { SendSpawnRequest(true, team, spawnpoint); }

// Both public requests end here and differ only in the command they send. Identity and preset are
// read at this moment, not at connection time, so a choice made during the delay still counts. A
// missing manager gives empty texts and preset 0.
void PlayerConnector::SendSpawnRequest(bool withTeam, uint8_t team, int spawnpoint) {
  if (spawnAsked_) return;
  GameManager* game = FindAndKeep(runtime(), Quarnel(runtime()).gameManager);
  CharacterManager* characters = FindAndKeep(runtime(), Quarnel(runtime()).characterManager);
  const std::string userId = game ? game->UserID : std::string();
  const std::string userName = game ? game->UserName : std::string();
  const std::string key = game ? game->CharacterKey : std::string();
  const int32_t index = characters ? characters->CharacterIndex : 0;
  if (withTeam) {
    Command(&PlayerConnector::CmdRequestSpawnWithTeam, glm::vec3(0.0f), ConnectID.Get(), userId, userName, index, key,
            team, spawnpoint);
  } else {
    Command(&PlayerConnector::CmdRequestSpawnPlayer, glm::vec3(0.0f), ConnectID.Get(), userId, userName, index, key,
            spawnpoint);
  }
  // Asked once. The host removes the connector everywhere; removing it here first would leave the
  // host's last word on it (its ownership passing to the character) arriving for nothing.
  spawnAsked_ = true;
}

void PlayerConnector::Update() {
  // Only the owner's copy acts, only once it has its number, and not after its object has been
  // marked for removal.
  if (!isLocalPlayer() || ConnectID.Get() == -1 || runtime().IsScheduledForDestruction(&gameObject())) return;
  PlayerManager* players = FindAndKeep(runtime(), Quarnel(runtime()).playerManager);
  // PlayerManager is the one that finds the local body; the connector copies its result and tells
  // the host once, because the reference is then set and this block is skipped.
  if (!PlayingCharacter.Get() && players && players->PlayingCharacter) {
    PlayingCharacter = eng::Ref<eng::GameObject>(&players->PlayingCharacter->gameObject());
    if (PlayingCharacter.Get()) Command(&PlayerConnector::CmdTellServerMyCharacter, PlayingCharacter.Get());
  }
  if (GameManager* game = FindAndKeep(runtime(), Quarnel(runtime()).gameManager)) game->PlayerNetID = ConnectID.Get();
  // A player who already has a body gets no second one. spawnAsked_ stays set after the first
  // request, so the timer cannot send another.
  if (!PlayingCharacter.Get() && AutoSpawn && !spawnAsked_ && Now() - timetmp > SpawnwDelay) {
    timetmp = Now();
    RequestSpawn(-1);
  }
}

// ---- the host's side ------------------------------------------------------------------------------

int32_t PlayerConnector::TrustedId(const char* command, int32_t claimed) const {
  // The claim serves only the warning: if a client sends 12 from a connector whose identifier is
  // 9, the result is 9 and the command carries on with it.
  const auto own = static_cast<int32_t>(netId());
  if (claimed != own) {
    runtime().log().Warning(std::string("PlayerConnector: ") + command + " claimed id " + std::to_string(claimed) +
                            ", using the connector's own " + std::to_string(own));
  }
  return own;
}

// Stops at the first text for which PlayerTextProblem returns a reason, and passes the text's
// label with that reason to Refuse. True means that none had a problem.
bool PlayerConnector::AcceptTexts(const char* command, std::initializer_list<std::pair<const char*, std::string_view>> texts) const {
  for (const auto& [what, text] : texts) {
    const std::string problem = PlayerTextProblem(text);
    if (!problem.empty()) return Refuse(command, std::string(what) + ": " + problem);
  }
  return true;
}

// Looks through the bodies in the scene for one with the same id that is owned by a different
// connection. An empty id counts as free, and so does any id when there is no network system.
bool PlayerConnector::UserIdTaken(const std::string& userid) const {
  eng::net::NetworkSystem* net = runtime().GetModule<eng::net::NetworkSystem>();
  if (!net || userid.empty()) return false;
  const std::vector<int> live = net->Connections();
  for (CharacterSystem* body : runtime().FindObjectsOfType<CharacterSystem>()) {
    const int owner = body->OwnerConnection();
    // Bodies without an owner (a negative number) and the asker's own bodies do not block the id.
    if (body->UserID.Get() != userid || owner < 0 || owner == connectionToClient()) continue;
    // A body can still carry the number of a connection that has gone. If "u7" belongs to
    // connection 3 and the live ones are 0 and 5, the id is free, so a returning player can use it
    // again.
    if (std::find(live.begin(), live.end(), owner) != live.end()) return true;
  }
  return false;
}

void PlayerConnector::CmdTellServerMyInfo(int32_t id, std::string username, std::string team, std::string gamekey) {
  // The texts are checked before anything changes, so a refused command leaves ConnectID and the
  // boards as they were. The host's own player skips the check.
  if (FromRemoteClient() && !AcceptTexts("CmdTellServerMyInfo", {{"name", username}, {"team", team}})) return;
  id = TrustedId("CmdTellServerMyInfo", id);
  ConnectID = id;
  if (NetworkSyncObject* shared = NetworkObject(runtime())) {
    for (PlayerInfoBoard* board : shared->gameObject().GetComponents<PlayerInfoBoard>()) {
      board->UpdatePlayerInfo(id, 0, username, team, gamekey);
    }
  }
  runtime().log().Info(std::to_string(id) + " has connect to the server");
}

void PlayerConnector::CmdRequestSpawnPlayer(glm::vec3 position, int32_t connectid, std::string userid,
                                            std::string usename, int32_t characterindex, std::string characterkey,
                                            int32_t spawn) {
  (void)position;  // the spawn point places the character
  // This variant has no team argument, so SpawnFor gets team 0.
  SpawnFor(TrustedId("CmdRequestSpawnPlayer", connectid), userid, usename, characterindex, characterkey, 0, spawn);
}

void PlayerConnector::CmdRequestSpawnWithTeam(glm::vec3 position, int32_t connectid, std::string userid,
                                              std::string usename, int32_t characterindex, std::string characterkey,
                                              uint8_t team, int32_t spawn) {
  (void)position;
  SpawnFor(TrustedId("CmdRequestSpawnWithTeam", connectid), userid, usename, characterindex, characterkey, team,
           spawn);
}

void PlayerConnector::SpawnFor(int32_t connectid, const std::string& userid, const std::string& usename,
                               int32_t characterindex, const std::string& characterkey, uint8_t team, int32_t spawn) {
  // These checks concern remote clients only. They come before spawnRequested_ is set, so a
  // refused request does not use up the connector's one character.
  if (FromRemoteClient()) {
    const char* command = "CmdRequestSpawnPlayer";
    if (!AcceptTexts(command, {{"user id", userid}, {"name", usename}, {"character key", characterkey}})) return;
    // A user id belongs to the connection that plays it; another live one cannot take it over.
    if (UserIdTaken(userid)) return (void)Refuse(command, "user id already played by another connection");
    GameNetwork* network = FindAndKeep(runtime(), Quarnel(runtime()).gameNetwork);
    // A connector whose password was not accepted passes only if the network manager also admits
    // an empty password.
    if (network && !admitted_ && !network->PasswordAdmits(std::string())) {
      return (void)Refuse(command, "no password presented for this private match");
    }
  }
  if (spawnRequested_) {
    // A second request before the removal took effect would leave a body nobody plays.
    runtime().log().Warning("PlayerConnector: connection " + std::to_string(connectionToClient()) +
                            " already asked for its character");
    return;
  }
  // Set before the character is made and never cleared, so the connector cannot start a second
  // spawn, whatever the first one yields.
  spawnRequested_ = true;
  if (GameNetwork* network = FindAndKeep(runtime(), Quarnel(runtime()).gameNetwork)) {
    eng::GameObject* player = network->RequestSpawnPlayer(glm::vec3(0.0f), connectid, userid, usename, characterindex,
                                                          characterkey, team, spawn, connectionToClient());
    // The network manager may return null, or an object without a CharacterSystem; the upgrades
    // are then dropped.
    if (auto* body = player ? player->GetComponent<CharacterSystem>() : nullptr) body->ApplyUpgrades(upgrades_);
  } else {
    runtime().log().Warning("PlayerConnector: no network manager to make the character");
  }
  // The connector goes even when no character was made. A client left without a body is then
  // covered by the timeout in PlayerManager.
  runtime().Destroy(&gameObject());
}

void PlayerConnector::CmdTellServerMyUpgrades(int32_t vida, float velocidade, int32_t damage) {
  BodyUpgrades told{vida, velocidade, damage};
  // HoldToTopTier stands first so that it also runs for the host's own player; the other way
  // round, the short circuit would skip it. Only a remote client's excess is reported, and the
  // command still goes on to store the held values.
  if (HoldToTopTier(told) && FromRemoteClient()) {
    Refuse("CmdTellServerMyUpgrades", "upgrades beyond what the shops sell, held to the top tier");
  }
  upgrades_ = told;
}

void PlayerConnector::CmdTellServerMyPassword(std::string password) {
  GameNetwork* network = FindAndKeep(runtime(), Quarnel(runtime()).gameNetwork);
  // The host's own player is admitted without a check, and so is everyone when there is no network
  // manager to ask.
  if (!FromRemoteClient() || !network || network->PasswordAdmits(password)) {
    admitted_ = true;
    return;
  }
  Refuse("CmdTellServerMyPassword", "wrong password for this private match");
  // A wrong password costs the whole connection, not just the spawn request.
  if (auto* net = runtime().GetModule<eng::net::NetworkSystem>()) net->Disconnect(connectionToClient());
}

void PlayerConnector::CmdTellServerMyCharacter(eng::Ref<eng::GameObject> player) {
  eng::GameObject* body = player.Get();
  auto* id = body ? body->GetComponent<eng::net::NetworkIdentity>() : nullptr;
  // An empty reference passes and clears PlayingCharacter. A real body must have a network
  // identity that belongs to the sending connection, otherwise the old value stays.
  if (body && (!id || id->connectionToClient() != connectionToClient())) {
    runtime().log().Warning("PlayerConnector: connection " + std::to_string(connectionToClient()) +
                            " named a character it does not own");
    return;
  }
  PlayingCharacter = player;
}

}  // namespace game
