#include "characters/DamageManager.h"

#include "characters/DamageSeams.h"
#include "engine/audio/AudioSource.h"
#include "engine/net/NetworkSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/runtime/Runtime.h"

namespace game {

bool DamageManager::OnHost() const {
  auto* net = runtime().GetModule<eng::net::NetworkSystem>();
  return net && net->isServer();
}

// ---- damage ---------------------------------------------------------------------------------------

void DamageManager::DirectDamage(const DamagePackage& pack) { ApplyDamage(pack.Damage, pack.Direction, pack.ID, pack.Team); }

void DamageManager::ApplyDamage(uint8_t damage, const glm::vec3& direction, int32_t attackerID, uint8_t team) {
  directionHit = direction;
  DoApplyDamage(damage, direction, attackerID, team);
  if (Audiosource && !SoundPain.empty()) {
    const int pick = runtime().random().Range(0, static_cast<int>(SoundPain.size()));
    Audiosource->PlayOneShot(SoundPain[static_cast<size_t>(pick)], 1.0f);
  }
}

void DamageManager::DoApplyDamage(uint8_t damage, const glm::vec3& direction, int32_t attackerID, uint8_t team) {
  if (!isServer()) return;  // clients simulate hits for effects; hit points are the host's
  const uint8_t old = HP;
  directionHit = direction;
  lastHP = old;
  if (team != 0 && team == Team.Get()) return;  // no friendly fire inside a team
  if (old == 0) return;                          // already dead: no second death
  if (damage < old) {
    HP = static_cast<uint8_t>(old - damage);
    return;
  }
  HP = 0;
  LastHitByID = attackerID;
  Command(&DamageManager::CmdOnDead, LastHitByID.Get(), NetID.Get(), std::string("Kill"));
}

void DamageManager::OnHPChanged(uint8_t hp) {
  // The field still holds the value before this change, on the host and on clients alike; a client
  // never ran DoApplyDamage, so this is where it learns what the object had before a lethal hit.
  lastHP = HP.Get();
  if (hp == 0) {
    if (hp != lastHP) diedAt = runtime().time().time;
    SetEnable(false);
  } else if (hp >= HPmax && !IsAlive) {
    SetEnable(true);  // a respawned object reappears
  }
  if (!IsAlive && lastHP != 0 && !alreadyDead) {
    SpawnDeadBody();
    alreadyDead = true;
  }
  HP = hp;
}

void DamageManager::Update() {
  if (HP.Get() > HPmax) HP = HPmax;
}

// ---- death and respawn ----------------------------------------------------------------------------

void DamageManager::CmdOnDead(int32_t killer, int32_t me, std::string killtype) {
  // Death is the host's finding; no client announces one.
  if (FromRemoteClient()) return (void)Refuse("CmdOnDead", "only the host decides a death");
  if (Furniture) {
    if (auto* loot = gameObject().GetComponent<DeathLoot>()) loot->DropLoot();
  }
  RpcAll(&DamageManager::RpcODead, killer, me, killtype);
}

void DamageManager::RpcODead(int32_t killer, int32_t me, std::string killtype) {
  // The call can arrive before the synchronised attacker: the killer it names is the one credited.
  if (!isServer()) LastHitByID = killer;
  OnThisThingDead();
  OnKilled(killer, me, killtype);
  if (!DestroyOnDead) return;
  // The host's destruction of a networked object reaches every client; a client destroys only what
  // the host does not know, so no destroy message arrives for an object that is already gone.
  if (isServer() || netId() == 0) runtime().Destroy(&gameObject(), kDestroyDelaySeconds);
}

void DamageManager::ReSpawn(uint8_t team, int32_t spawner) { Command(&DamageManager::CmdRespawn, team, spawner); }

void DamageManager::ReSpawn(int32_t spawner) { ReSpawn(Team.Get(), spawner); }

bool DamageManager::RespawnAllowed(uint8_t team) const {
  if (HP.Get() != 0 || IsAlive) return Refuse("CmdRespawn", "the body is alive");
  const auto* spawns = runtime().FindObjectOfType<SpawnPointSource>(true);
  const double delay = spawns ? spawns->RespawnDelaySeconds() : kDefaultRespawnDelaySeconds;
  if (runtime().time().time - diedAt < delay) return Refuse("CmdRespawn", "before the respawn delay has passed");
  // A body comes back in its own team, unless the match mode hands out the one asked for.
  const auto* teams = runtime().FindObjectOfType<TeamChoice>();
  if (team != Team.Get() && !(teams && teams->MayChooseTeam(team))) {
    return Refuse("CmdRespawn", "team " + std::to_string(team) + " is not the body's own");
  }
  return true;
}

void DamageManager::CmdRespawn(uint8_t team, int32_t spawner) {
  if (FromRemoteClient() && !RespawnAllowed(team)) return;
  revivedLife_ = false;
  HP = HPmax;
  Team = team;
  RpcAll(&DamageManager::RpcRespawn, team, spawner);
}

void DamageManager::RpcRespawn(uint8_t team, int32_t spawner) {
  HP = HPmax;
  Team = team;
  if (isLocalPlayer()) {
    if (auto* spawns = runtime().FindObjectOfType<SpawnPointSource>(true)) {
      transform().SetPosition(spawns->FindASpawnPoint(spawner));
    }
    runtime().log().Info("RPC respawn");
  }
  OnRespawn();
  gameObject().SendMessage("Respawn");
}

void DamageManager::OnRespawn() { alreadyDead = false; }

// The layer already refuses a command on a body the sender does not own; what is left to check is
// that the body is dead, so a revive can neither heal a living body nor come twice for one death.
void DamageManager::CmdRevive() {
  if (HP.Get() != 0 || IsAlive) return (void)Refuse("CmdRevive", "the body is alive");
  // After a revive the next death offers none: a second one in a row comes from no honest client.
  if (revivedLife_ && FromRemoteClient()) return (void)Refuse("CmdRevive", "the life that ended began with a revive");
  revivedLife_ = true;
  HP = HPmax;
  RpcAll(&DamageManager::RpcRevive);
}

void DamageManager::RpcRevive() {
  if (!IsAlive) SetEnable(true);
  alreadyDead = false;
  // The grace after a revive belongs to the device that plays the body.
  if (isLocalPlayer()) gameObject().SendMessage("Invulneravel");
}

// ---- showing and hiding ---------------------------------------------------------------------------

void DamageManager::SetEnable(bool enable) {
  IsAlive = enable;
  const std::vector<eng::Transform*> children = transform().children();
  for (eng::Transform* child : children) child->gameObject().SetActive(enable);
  for (eng::Renderer* r : gameObject().GetComponentsInChildren<eng::Renderer>(true)) r->SetEnabled(enable);
  for (eng::Collider* c : gameObject().GetComponentsInChildren<eng::Collider>(true)) c->SetEnabled(enable);
}

// ---- the dead body --------------------------------------------------------------------------------

void DamageManager::SpawnDeadBody() {
  if (isQuitting || !DeadReplacement) return;
  eng::GameObject* body = runtime().Instantiate(DeadReplacement, transform().position(), glm::quat(1, 0, 0, 0));
  if (!body) return;
  if (spectreThis) LookAfterDead(*body);
  CopyTransformsRecurse(transform(), *body);
  if (dieByLifeTime) DeadReplaceLifeTime = kShortBodyLifeSeconds;
  runtime().Destroy(body, DeadReplaceLifeTime);
}

void DamageManager::CopyTransformsRecurse(eng::Transform& source, eng::GameObject& target) {
  eng::Transform& node = target.transform();
  node.SetPositionAndRotation(source.position(), source.rotation());
  if (auto* body = target.GetComponent<eng::Rigidbody>()) {
    body->AddForce(directionHit * kBodyPush, eng::ForceMode::VelocityChange);
  }
  const std::vector<eng::Transform*> children = node.children();
  for (eng::Transform* child : children) {
    for (eng::Transform* match : source.children()) {
      if (match->gameObject().name == child->gameObject().name) {
        CopyTransformsRecurse(*match, child->gameObject());
        break;
      }
    }
  }
}

void DamageManager::LookAfterDead(eng::GameObject& body) {
  if (auto* camera = runtime().FindObjectOfType<SpectatorTarget>(true)) camera->LookingAtObject(body);
}

// ---- life cycle -----------------------------------------------------------------------------------

void DamageManager::Start() {
  if (!Audiosource) Audiosource = gameObject().GetComponent<eng::AudioSource>();
}

void DamageManager::OnStartClient() {
  // A late joiner receives a dead object's state without the hook: hide it, and spawn no body.
  if (HP.Get() == 0) SetEnable(false);
}

void DamageManager::OnDestroy() {
  if (isQuitting) return;
  OnDestroyed();
  if (OnHost() && NetID.Get() != -1) {
    if (auto* roster = runtime().FindObjectOfType<PlayerRoster>(true)) roster->RemovePlayer(NetID.Get());
  }
}

void DamageManager::OnApplicationQuit() { isQuitting = true; }

}  // namespace game
