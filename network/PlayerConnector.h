#pragma once
// The small networked object a connection has before it has a character. On the owning device it
// tells the host who the player is and asks for a character of the chosen preset (by itself after
// SpawnwDelay seconds, or through RequestSpawn); the host has the character made and handed to the
// connection in its place and removes the connector everywhere.
//
// The host trusts nothing the client says about who it is: the connection number is the
// connector's own network identifier, whatever the command carries, a connector asks for one
// character only, and it names as its character only a body its own connection owns.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include <glm/vec3.hpp>

#include "characters/BodyUpgrades.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/SyncVar.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"

namespace game {

class PlayerConnector : public eng::net::NetworkBehaviour {
 public:
  VK_COMPONENT(PlayerConnector)

  eng::net::SyncVar<eng::Ref<eng::GameObject>> PlayingCharacter{eng::Ref<eng::GameObject>()};
  uint32_t NetID = 0;
  float SpawnwDelay = 1.0f;
  bool AutoSpawn = true;
  eng::net::SyncVar<int32_t> ConnectID{-1};
  double timetmp = 0.0;

  // Owner: takes its identifier as the connection number and tells the host the player's identity.
  void GetNetID();
  // Owner: asks for the chosen character at spawn point `spawnpoint` (-1: any) and goes away.
  void RequestSpawn(int spawnpoint);
  void RequestSpawnWithTeam(uint8_t team, int spawnpoint);

  void CmdTellServerMyInfo(int32_t id, std::string username, std::string team, std::string gamekey);
  void CmdRequestSpawnPlayer(glm::vec3 position, int32_t connectid, std::string userid, std::string usename,
                             int32_t characterindex, std::string characterkey, int32_t spawn);
  void CmdRequestSpawnWithTeam(glm::vec3 position, int32_t connectid, std::string userid, std::string usename,
                               int32_t characterindex, std::string characterkey, uint8_t team, int32_t spawn);
  void CmdTellServerMyCharacter(eng::Ref<eng::GameObject> player);
  // The player's bought upgrades, put on its character by the host (held to the shops' top tier).
  void CmdTellServerMyUpgrades(int32_t vida, float velocidade, int32_t damage);
  // The password of a private match, checked by the host before it makes a character.
  void CmdTellServerMyPassword(std::string password);

  void Start() override;
  void Update() override;
  void OnStartLocalPlayer() override;

  static void Describe(auto& t) {
    t.Field("SpawnwDelay", &PlayerConnector::SpawnwDelay);
    t.Field("AutoSpawn", &PlayerConnector::AutoSpawn);
    eng::net::Sync(t, "PlayingCharacter", &PlayerConnector::PlayingCharacter, 1u);
    eng::net::Sync(t, "ConnectID", &PlayerConnector::ConnectID, 2u);
    eng::net::Cmd(t, "CmdTellServerMyInfo", &PlayerConnector::CmdTellServerMyInfo);
    eng::net::Cmd(t, "CmdRequestSpawnPlayer", &PlayerConnector::CmdRequestSpawnPlayer);
    eng::net::Cmd(t, "CmdRequestSpawnWithTeam", &PlayerConnector::CmdRequestSpawnWithTeam);
    eng::net::Cmd(t, "CmdTellServerMyCharacter", &PlayerConnector::CmdTellServerMyCharacter);
    eng::net::Cmd(t, "CmdTellServerMyUpgrades", &PlayerConnector::CmdTellServerMyUpgrades);
    eng::net::Cmd(t, "CmdTellServerMyPassword", &PlayerConnector::CmdTellServerMyPassword);
    t.Method("RequestSpawn", &PlayerConnector::RequestSpawn);
  }

 private:
  // The owner's spawn request with the local player's identity and chosen preset.
  void SendSpawnRequest(bool withTeam, uint8_t team, int spawnpoint);
  // Host: the connector's own number; logs when the client claimed another.
  int32_t TrustedId(const char* command, int32_t claimed) const;
  // Host: the character is made once per connector, then the connector goes.
  void SpawnFor(int32_t connectid, const std::string& userid, const std::string& usename, int32_t characterindex,
                const std::string& characterkey, uint8_t team, int32_t spawn);
  double Now() const;
  // Host: refuses (logged, counted) the first text a player may not use.
  bool AcceptTexts(const char* command, std::initializer_list<std::pair<const char*, std::string_view>> texts) const;
  // Host: another live connection already plays a body with this user id.
  bool UserIdTaken(const std::string& userid) const;

  bool spawnRequested_ = false;
  bool spawnAsked_ = false;  // owner: the request is on its way; the host's removal follows
  BodyUpgrades upgrades_;  // host: what this connection's player bought, as accepted
  bool admitted_ = false;  // host: the match's password was presented
};

}  // namespace game
