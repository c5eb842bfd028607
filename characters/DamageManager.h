#pragma once
// Everything in the world that can be hurt carries one DamageManager: player characters, zombies,
// animals, vehicles, treasure boxes and breakable props. It owns the hit points, the team and the
// network identity of its object. The host alone decides whether a hit counts; every machine runs the
// change hook of HP, so hiding the body and spawning the dead body happen everywhere.
//
//   manager->ApplyDamage(30, direction, attackerNetId, attackerTeam);  // any machine; host changes HP
//   manager->ReSpawn(spawner);                                         // owner: back to HPmax
//
// Characters, vehicles and boxes derive from it and override the virtual operations below.
// What it needs from parts built on top of it (spectator camera, player list, spawn points, loot)
// it finds through the small interfaces of characters/DamageSeams.h, and skips when they are absent.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "characters/DamagePackage.h"
#include "engine/audio/AudioSource.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/SyncVar.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Types.h"

namespace eng {
class Transform;
}  // namespace eng

namespace game {

class DamageManager : public eng::net::NetworkBehaviour {
 public:
  VK_COMPONENT(DamageManager)
  // How long a dead object stays before it is destroyed (DestroyOnDead), and a dead body's life with
  // dieByLifeTime.
  static constexpr float kDestroyDelaySeconds = 5.0f;
  static constexpr float kShortBodyLifeSeconds = 3.0f;
  // The dead body flies along the hit direction at this many times its length, in metres per second.
  static constexpr float kBodyPush = 5.0f;
  // The wait before a respawn where the game has no player manager to say.
  static constexpr float kDefaultRespawnDelaySeconds = 3.0f;

  bool IsAlive = true;
  bool Furniture = false;
  eng::net::SyncVar<uint8_t> HP{100};
  uint8_t HPmax = 250;
  eng::Template DeadReplacement;
  float DeadReplaceLifeTime = 180.0f;
  bool DestroyOnDead = true;
  std::vector<eng::AudioClipAsset> SoundPain;
  eng::Ref<eng::AudioSource> Audiosource;
  bool dieByLifeTime = false;
  bool spectreThis = false;
  bool IsMine = false;
  eng::net::SyncVar<uint8_t> Team{0};
  eng::net::SyncVar<int32_t> NetID{-1};
  eng::net::SyncVar<std::string> UserID{""};
  eng::net::SyncVar<std::string> UserName{""};
  eng::net::SyncVar<int32_t> LastHitByID{-1};

  // Damage. ApplyDamage runs on every machine (clients hear the pain sound of the hits they
  // simulate); only the host's DoApplyDamage changes HP.
  void DirectDamage(const DamagePackage& pack);
  void ApplyDamage(uint8_t damage, const glm::vec3& direction, int32_t attackerID, uint8_t team);
  void DoApplyDamage(uint8_t damage, const glm::vec3& direction, int32_t attackerID, uint8_t team);
  // Change hook of HP: hides the object at 0, shows it again at HPmax, spawns this life's dead body.
  void OnHPChanged(uint8_t hp);

  // Death and respawn over the network.
  void CmdOnDead(int32_t killer, int32_t me, std::string killtype);
  void RpcODead(int32_t killer, int32_t me, std::string killtype);
  void ReSpawn(uint8_t team, int32_t spawner);
  void ReSpawn(int32_t spawner);
  void CmdRespawn(uint8_t team, int32_t spawner);
  void RpcRespawn(uint8_t team, int32_t spawner);
  // Back from the dead where it fell, at full hit points (the reward of a video): the owner asks,
  // the host decides.
  void Revive() { Command(&DamageManager::CmdRevive); }
  void CmdRevive();
  void RpcRevive();

  // The dead body.
  void SpawnDeadBody();
  void CopyTransformsRecurse(eng::Transform& source, eng::GameObject& target);
  void LookAfterDead(eng::GameObject& body);

  // Virtual operations, in the order subclasses know them.
  void Start() override;
  void Update() override;
  virtual void SetEnable(bool enable);
  virtual void OnKilled(int32_t killer, int32_t me, const std::string& killtype) {}
  virtual void OnThisThingDead() {}
  virtual void OnRespawn();
  virtual void OnDestroyed() {}

  void OnStartClient() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;

  const glm::vec3& DirectionHit() const { return directionHit; }
  uint8_t LastHP() const { return lastHP; }
  bool AlreadyDead() const { return alreadyDead; }

  static void Describe(auto& t) {
    t.Field("IsAlive", &DamageManager::IsAlive);
    t.Field("Furniture", &DamageManager::Furniture);
    t.Field("HPmax", &DamageManager::HPmax);
    t.Field("DeadReplacement", &DamageManager::DeadReplacement);
    t.Field("DeadReplaceLifeTime", &DamageManager::DeadReplaceLifeTime);
    t.Field("DestroyOnDead", &DamageManager::DestroyOnDead);
    t.Field("SoundPain", &DamageManager::SoundPain);
    t.Field("Audiosource", &DamageManager::Audiosource);
    t.Field("dieByLifeTime", &DamageManager::dieByLifeTime);
    t.Field("spectreThis", &DamageManager::spectreThis);
    t.Field("IsMine", &DamageManager::IsMine);
    // Wire order and dirty bits as every peer knows them.
    eng::net::Sync(t, "HP", &DamageManager::HP, 1u, &DamageManager::OnHPChanged);
    eng::net::Sync(t, "Team", &DamageManager::Team, 2u);
    eng::net::Sync(t, "NetID", &DamageManager::NetID, 4u);
    eng::net::Sync(t, "UserID", &DamageManager::UserID, 8u);
    eng::net::Sync(t, "UserName", &DamageManager::UserName, 16u);
    eng::net::Sync(t, "LastHitByID", &DamageManager::LastHitByID, 32u);
    eng::net::Cmd(t, "CmdOnDead", &DamageManager::CmdOnDead);
    eng::net::Rpc(t, "RpcODead", &DamageManager::RpcODead);
    eng::net::Cmd(t, "CmdRespawn", &DamageManager::CmdRespawn);
    eng::net::Rpc(t, "RpcRespawn", &DamageManager::RpcRespawn);
    eng::net::Cmd(t, "CmdRevive", &DamageManager::CmdRevive);
    eng::net::Rpc(t, "RpcRevive", &DamageManager::RpcRevive);
    t.Method("DirectDamage", &DamageManager::DirectDamage);
  }

 private:
  // Whether this device hosts the game (also answers while the object's identity is going away).
  bool OnHost() const;
  // The host's checks of a client's respawn request: dead, waited long enough, a team it may take.
  bool RespawnAllowed(uint8_t team) const;

  glm::vec3 directionHit{0.0f};
  uint8_t lastHP = 0;
  bool alreadyDead = false;
  bool isQuitting = false;
  double diedAt = 0.0;  // host: when HP last fell to 0
  bool revivedLife_ = false;  // host: this life began with a revive, so its death earns none
};

}  // namespace game
