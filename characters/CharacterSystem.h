#pragma once
// The networked body of every character: the local player, remote players, zombies and animals. On
// top of the damage model it adds body states and walking, the synchronisation of position and
// heading, attack animations, interaction with what is in front, the character's side of pick-ups,
// chat and spawn messages.
//
//   body->MoveTo(direction);          // the owner walks (first-person input, each frame)
//   body->Sit();                      // next body state (stand -> crouch -> ... -> stand)
//   body->Interactive(origin, dir);   // "Pickup" whatever is in front, on the host
//
// Authority: the owner's device moves its player body and sends the position to the host at most
// SendRate times a second; the host moves AI bodies (FarSendRate while no player is near). Every
// other machine trails one sample behind and eases toward it. Commands from a device that does not
// own the body are refused by the network layer; the host also refuses values no owner could send
// (not finite, or out of the body's reach) with a log line.
// Pieces of later parts (rays, storage, chat log, score board, save store) are reached through
// characters/CharacterSeams.h and skipped when absent.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "characters/BodyStatePreset.h"
#include "characters/BodyUpgrades.h"
#include "characters/DamageManager.h"
#include "characters/RateGate.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Types.h"
#include "items/ItemData.h"  // the pick-up message takes a reference to an item, which needs the type
#include "network/NetworkSeams.h"

namespace eng {
class Animator;
class CharacterController;
}  // namespace eng

namespace game {

class CharacterInventory;
class CharacterMotor;
class CharacterRays;

class CharacterSystem : public DamageManager, public NetIdHolder {
 public:
  VK_COMPONENT(CharacterSystem)
  // Reach of the interaction ray ("Pickup") and of talking to someone in front.
  static constexpr float kInteractReach = 3.0f;
  static constexpr float kDialogReach = 4.0f;
  // How far from its body a client may say its interaction ray starts, and how far a directly
  // chosen object may be: the reach plus what the body moves between two position samples.
  static constexpr float kRayOriginSlack = 2.5f;
  static constexpr float kDirectReach = 6.0f;
  // Device key that allows attacks (1) or drops them (0, the pause after a revive).
  static constexpr const char* kAttackAllowedKey = "INVULNERAVEL";
  // Longest chat text in bytes (the character cap allows up to four bytes a character).
  static constexpr size_t kMaxChatLength = 400;
  // How far from its body a client may say its shot or blow starts (the camera sits above the
  // feet, and the body moves between position samples), the longest reach it may ask for, and how
  // far from the body it may say a thrown object appears.
  static constexpr float kShotOriginSlack = 3.0f;
  static constexpr float kMaxAttackReach = 1000.0f;
  static constexpr float kThrowSlack = 3.0f;
  // How much farther than a placing tool's reach from the body a client may place (the camera sits
  // above the feet, and the body moves between position samples), and how close to the asked point
  // the accepting placing area must be.
  static constexpr float kPlaceSlack = 2.5f;
  static constexpr float kPlaceAreaProbe = 0.3f;
  // Each frame a remote body closes this share of the gap to its interpolated target.
  static constexpr float kEase = 0.6f;
  // After a respawn the owner puts its body at a spawn point of its choosing: for this long the host
  // lets it appear at any of them. Its record's place it reports once, within the first seconds.
  static constexpr double kRespawnJumpSeconds = 5.0;
  static constexpr double kSpawnReportSeconds = 10.0;

  eng::net::SyncVar<std::string> CharacterKey{""};
  eng::Ref<CharacterInventory> inventory;
  eng::Ref<eng::Animator> animator;
  CharacterRays* rayActive = nullptr;  // found at creation; a later part's component
  eng::Ref<eng::CharacterController> controller;
  eng::Ref<CharacterMotor> Motor;
  bool Sprint = false;
  bool IsMine = false;  // recomputed every frame; hides the damage model's flag of the same name
  std::vector<BodyStatePreset> MovementPreset{BodyStatePreset{}};
  float CurrentMoveSpeed = 0.9f;
  float CurrentMoveSpeedMax = 1.5f;
  float TurnSpeed = 5.0f;
  eng::net::SyncVar<uint8_t> MovementIndex{0};
  glm::vec3 MoveVelocity{0.0f};
  bool invulneravel = false;
  float PrimaryWeaponDistance = 1.0f;
  int PrimaryItemType = 0;
  int AttackType = 0;
  uint8_t Damage = 2;
  float DamageLength = 1.0f;
  uint8_t Penetrate = 1;
  glm::vec3 DamageOffset{0.0f, 1.0f, 0.0f};
  int Dano = 0;
  int Dificuldade = 0;
  std::vector<eng::AudioClipAsset> DamageSound;
  std::vector<eng::AudioClipAsset> SoundIdle;
  float spdMovAtkMult = 1.0f;
  eng::net::SyncVar<glm::vec3> positionSync{glm::vec3(0.0f)};
  eng::net::SyncVar<float> rotationYSync{0.0f};
  bool SynTransfrom = true;
  float FarSendRate = 1.0f;
  float SendRate = 5.0f;
  bool isSeeAround = false;
  float currentSendingRate = 5.0f;
  bool isServerControl = false;
  // The owning player's bought upgrades, as its host accepted them (player bodies only).
  eng::net::SyncVar<uint8_t> BoughtVida{BodyUpgrades::kDefaultVida};
  eng::net::SyncVar<float> BoughtVelocidade{-1.0f};
  eng::net::SyncVar<int32_t> BoughtDamage{0};

  // ---- movement
  void MoveTo(const glm::vec3& dir);
  void Move(const glm::vec3& directionVector);
  void MoveToPosition(const glm::vec3& position);
  float GetCurrentMoveSpeed();
  void Sit();
  void Sit(uint8_t state);

  // ---- attack animation
  void AttackAnimation(int attacktype);
  void AttackAnimation();
  void AttackTo(const glm::vec3& direction, int attacktype);

  // ---- attacks: every machine casts the same rays; only the host's hits change hit points
  void DoDamage();
  void DoDamageByItemIndex(const glm::vec3& origin, const glm::vec3& direction, int itemid, uint8_t seed);
  void DoDamage(const glm::vec3& origin, const glm::vec3& direction, uint8_t num, uint8_t spread, uint8_t seed,
                uint8_t damage, float distance, uint8_t penetrate, int32_t id, uint8_t team);
  void DoOverlapDamage(const glm::vec3& origin, const glm::vec3& direction, uint8_t damage, float distance, float dot,
                       int32_t id, uint8_t team);
  void doDamage(const glm::vec3& origin, const glm::vec3& direction, uint8_t num, uint8_t spread, uint8_t seed,
                uint8_t damage, float distance, uint8_t penetrate, int32_t id, uint8_t team);
  void doOverlapDamage(const glm::vec3& origin, const glm::vec3& direction, uint8_t damage, float distance, float dot,
                       int32_t id, uint8_t team);
  // False while the device's attack gate is closed (the pause after a revive).
  bool AttacksAllowed() const;
  // Catalogue position of what the body's hand point shows (its published equipment), or -1.
  int HeldItemIndex() const;

  // ---- interaction (first-person control calls these on the local player)
  void Checking(const glm::vec3& origin, const glm::vec3& direction);
  void Interactive(const glm::vec3& origin, const glm::vec3& direction);
  void Interactive(eng::GameObject& target);
  void NPCDialog(const glm::vec3& origin, const glm::vec3& direction);

  // ---- pick-ups: the host hands world items, backpacks and storage to the owner's device
  void PickupItemCallback(eng::Ref<ItemData> item);
  void PickupItemBackpackCallback(eng::Ref<eng::GameObject> backpack);
  void PickupStockCallback(eng::Ref<eng::GameObject> stocker);

  // ---- sounds
  void PlayDamageSound();
  void PlayIdleSound();

  // ---- network messages
  void CmdChangeState(uint8_t state);
  void CmdUpdateTransform(glm::vec3 position, float rotationY);
  void CmdAttackAnimation(uint8_t attacktype);
  void RpcAttackAnimation(uint8_t attacktype);
  void CmdattackTo(glm::vec3 direction, uint8_t attacktype);
  void CmdDirectObjectInteractive(eng::Ref<eng::GameObject> objectid);
  void CmdInteractive(glm::vec3 origin, glm::vec3 direction);
  void TargetReciveItem(std::string itemid, int numtag, int num, eng::Ref<eng::GameObject> Itemobj);
  void TargetReciveItemBackpack(std::string itemdata);
  void TargetReciveStock(eng::Ref<eng::GameObject> objectid);
  // The owner's answer to TargetReciveItem: whether the item went into the inventory. The host
  // removes the world copy everywhere, or frees it for the next pick-up.
  void CmdPickupTaken(std::string itemid, eng::Ref<eng::GameObject> Itemobj, bool taken);
  void CmdSendMessage(std::string text);
  void RpcGotMessage(std::string text);
  void CmdOnSpawned(glm::vec3 position);
  void RpcOnSpawned(glm::vec3 position);
  void CmdOriginDamage();
  void RpcOriginDamage();
  void CmddoDamagebyItemIndex(glm::vec3 origin, glm::vec3 direction, int itemid, uint8_t seed);
  void RpcdoDamagebyItemIndex(glm::vec3 origin, glm::vec3 direction, int itemid, uint8_t seed);
  void CmddoDamage(glm::vec3 origin, glm::vec3 direction, uint8_t num, uint8_t spread, uint8_t seed, uint8_t damage,
                   float distance, uint8_t penetrate, int32_t id, uint8_t team);
  void RpcdoDamage(glm::vec3 origin, glm::vec3 direction, uint8_t num, uint8_t spread, uint8_t seed, uint8_t damage,
                   float distance, uint8_t penetrate, int32_t id, uint8_t team);
  void CmddoOverlapDamage(glm::vec3 origin, glm::vec3 direction, uint8_t damage, float distance, float dot, int32_t id,
                          uint8_t team);
  void RpcdoOverlapDamage(glm::vec3 origin, glm::vec3 direction, uint8_t damage, float distance, float dot,
                          int32_t id, uint8_t team);
  void CmdRequestThrowObject(glm::vec3 position, glm::quat rotation, std::string itemID, glm::vec3 force);
  void CmdRequestSpawnObject(glm::vec3 position, glm::quat rotation, std::string itemID, std::string itemData);

  // ---- virtual operations added to the damage model's
  virtual void PlayAttackAnimation(bool attacking, int attacktype) {}
  virtual void PlayMoveAnimation(float magnitude) {}

  // Host: puts a player's accepted upgrades on its body, which starts at its new full health.
  void ApplyUpgrades(const BodyUpgrades& upgrades);

  // NetIdHolder: the host gives a player's body its connection number.
  void SetNetID(int netId) override { NetID = netId; }

  void Awake() override;
  void Update() override;
  void OnStartServer() override;
  void OnRespawn() override;

  // The frame's work, in order (subclasses run their own steps before it).
  void UpdateFunction();
  void UpdatePosition();
  void MoveAnimation();
  float CurrentHeading() const;
  // The connection that owns this body on the host, or -1 (an AI body, or not networked).
  int OwnerConnection() const;

  static void Describe(auto& t) {
    DamageManager::Describe(t);
    t.Field("Sprint", &CharacterSystem::Sprint);
    t.Field("IsMine", &CharacterSystem::IsMine);
    t.Field("MovementPreset", &CharacterSystem::MovementPreset);
    t.Field("CurrentMoveSpeed", &CharacterSystem::CurrentMoveSpeed);
    t.Field("CurrentMoveSpeedMax", &CharacterSystem::CurrentMoveSpeedMax);
    t.Field("TurnSpeed", &CharacterSystem::TurnSpeed);
    t.Field("invulneravel", &CharacterSystem::invulneravel);
    t.Field("PrimaryWeaponDistance", &CharacterSystem::PrimaryWeaponDistance);
    t.Field("PrimaryItemType", &CharacterSystem::PrimaryItemType);
    t.Field("AttackType", &CharacterSystem::AttackType);
    t.Field("Damage", &CharacterSystem::Damage);
    t.Field("DamageLength", &CharacterSystem::DamageLength);
    t.Field("Penetrate", &CharacterSystem::Penetrate);
    t.Field("DamageOffset", &CharacterSystem::DamageOffset);
    t.Field("Dano", &CharacterSystem::Dano);
    t.Field("Dificuldade", &CharacterSystem::Dificuldade);
    t.Field("DamageSound", &CharacterSystem::DamageSound);
    t.Field("SoundIdle", &CharacterSystem::SoundIdle);
    t.Field("spdMovAtkMult", &CharacterSystem::spdMovAtkMult);
    t.Field("SynTransfrom", &CharacterSystem::SynTransfrom);
    t.Field("FarSendRate", &CharacterSystem::FarSendRate);
    t.Field("SendRate", &CharacterSystem::SendRate);
    t.Field("isSeeAround", &CharacterSystem::isSeeAround);
    t.Field("isServerControl", &CharacterSystem::isServerControl);
    // Wire order and dirty bits follow the damage model's.
    eng::net::Sync(t, "CharacterKey", &CharacterSystem::CharacterKey, 64u);
    eng::net::Sync(t, "MovementIndex", &CharacterSystem::MovementIndex, 128u);
    eng::net::Sync(t, "positionSync", &CharacterSystem::positionSync, 256u);
    eng::net::Sync(t, "rotationYSync", &CharacterSystem::rotationYSync, 512u);
    eng::net::Sync(t, "BoughtVida", &CharacterSystem::BoughtVida, 4096u);
    eng::net::Sync(t, "BoughtVelocidade", &CharacterSystem::BoughtVelocidade, 8192u);
    eng::net::Sync(t, "BoughtDamage", &CharacterSystem::BoughtDamage, 16384u);
    eng::net::Cmd(t, "CmdChangeState", &CharacterSystem::CmdChangeState);
    eng::net::Cmd(t, "CmdUpdateTransform", &CharacterSystem::CmdUpdateTransform);
    eng::net::Cmd(t, "CmdAttackAnimation", &CharacterSystem::CmdAttackAnimation);
    eng::net::Rpc(t, "RpcAttackAnimation", &CharacterSystem::RpcAttackAnimation);
    eng::net::Cmd(t, "CmdattackTo", &CharacterSystem::CmdattackTo);
    eng::net::Cmd(t, "CmdDirectObjectInteractive", &CharacterSystem::CmdDirectObjectInteractive);
    eng::net::Cmd(t, "CmdInteractive", &CharacterSystem::CmdInteractive);
    eng::net::TargetRpc(t, "TargetReciveItem", &CharacterSystem::TargetReciveItem);
    eng::net::TargetRpc(t, "TargetReciveItemBackpack", &CharacterSystem::TargetReciveItemBackpack);
    eng::net::TargetRpc(t, "TargetReciveStock", &CharacterSystem::TargetReciveStock);
    eng::net::Cmd(t, "CmdPickupTaken", &CharacterSystem::CmdPickupTaken);
    eng::net::Cmd(t, "CmdSendMessage", &CharacterSystem::CmdSendMessage);
    eng::net::Rpc(t, "RpcGotMessage", &CharacterSystem::RpcGotMessage);
    eng::net::Cmd(t, "CmdOnSpawned", &CharacterSystem::CmdOnSpawned);
    eng::net::Rpc(t, "RpcOnSpawned", &CharacterSystem::RpcOnSpawned);
    eng::net::Cmd(t, "CmdOriginDamage", &CharacterSystem::CmdOriginDamage);
    eng::net::Rpc(t, "RpcOriginDamage", &CharacterSystem::RpcOriginDamage);
    eng::net::Cmd(t, "CmddoDamagebyItemIndex", &CharacterSystem::CmddoDamagebyItemIndex);
    eng::net::Rpc(t, "RpcdoDamagebyItemIndex", &CharacterSystem::RpcdoDamagebyItemIndex);
    eng::net::Cmd(t, "CmddoDamage", &CharacterSystem::CmddoDamage);
    eng::net::Rpc(t, "RpcdoDamage", &CharacterSystem::RpcdoDamage);
    eng::net::Cmd(t, "CmddoOverlapDamage", &CharacterSystem::CmddoOverlapDamage);
    eng::net::Rpc(t, "RpcdoOverlapDamage", &CharacterSystem::RpcdoOverlapDamage);
    eng::net::Cmd(t, "CmdRequestThrowObject", &CharacterSystem::CmdRequestThrowObject);
    eng::net::Cmd(t, "CmdRequestSpawnObject", &CharacterSystem::CmdRequestSpawnObject);
    t.Method("PickupItemCallback", &CharacterSystem::PickupItemCallback);
    t.Method("PickupItemBackpackCallback", &CharacterSystem::PickupItemBackpackCallback);
    t.Method("PickupStockCallback", &CharacterSystem::PickupStockCallback);
    t.Method("PlayDamageSound", &CharacterSystem::PlayDamageSound);
    t.Method("PlayIdleSound", &CharacterSystem::PlayIdleSound);
  }

 private:
  void SetupAwake();
  void OnTransformSyn();
  void SendTransform();
  void Interpolate();
  // Puts the body at `position` on this machine, as the spawn messages do.
  void Place(const glm::vec3& position);
  bool IsAIBody() const { return NetID.Get() == -1; }
  // Host-side checks of what a client sent; false (with a log line) refuses the command.
  bool AcceptFinite(const char* command, const glm::vec3& v) const;
  // A client's word on where its body is (a sample, or a spawn report): inside the world and within
  // the body's top speed of where the host last had it, or at a place the body may appear at in one
  // go. A refusal is counted and puts the body back where the host has it.
  bool MoveAllowed(const char* command, const glm::vec3& to, bool spawnReport);
  bool RefuseMove(const char* command, const std::string& why);
  bool NearSpawnPoint(const glm::vec3& to) const;
  // A client's attack: finite, starting at its body, aimed somewhere, within the longest reach.
  bool AcceptAttack(const char* command, const glm::vec3& origin, const glm::vec3& direction, float distance) const;
  // The weapon shot on this machine; `bonus` is added to the weapon's damage (the host's Dano).
  void RunWeaponShot(const glm::vec3& origin, const glm::vec3& direction, int itemid, uint8_t seed, uint8_t bonus);
  void RunNaturalAttack(const glm::vec3& origin);
  void PlayRandom(const std::vector<eng::AudioClipAsset>& clips);
  double Now() const;

  glm::vec3 positionSyncTmp{0.0f};
  float rotationYSyncTmp = 0.0f;
  glm::vec3 positionLastTrip{0.0f};
  glm::vec3 positionLate{0.0f};
  double timeTmpsending = 0.0;
  double timeLastTrip = 0.0;
  float latencyTime = 0.0f;
  glm::vec3 positionInterpolate{0.0f};
  glm::quat rotationInterpolate{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 previousPosition{0.0f};
  bool warnedNoPresets = false;
  RateGate shotGate;  // host: a client's gun shots kept to the held gun's FireRate
  RateGate placeGate;  // host: a client's placements kept to the held tool's FireRate
  // Host: the last place of a client's body it accepted and when; where and when the body started;
  // when it last respawned, sat in a car and was put back.
  glm::vec3 movedFrom_{0.0f};
  double movedAt_ = -1.0;
  glm::vec3 startPosition_{0.0f};
  double startedAt_ = -1.0;
  double respawnedAt_ = -1.0;
  double seatedAt_ = -1.0;
  double correctedAt_ = -1.0;
  bool spawnReported_ = false;
};

}  // namespace game
