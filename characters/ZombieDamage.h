#pragma once
// On the player's car: an enemy the car runs into while it is driven fast enough takes a heavy hit
// (decided on the host, whoever drives) and pays the driver's device one gold; the car keeps its own
// health bar (wrecked at 0) and, every SaveInterval, its position and health under its object's name
// in the device's store. The health is the host's, synchronised to every machine: driver, passenger
// and bystander alike read the same CarLife.
#include <string>

#include "characters/DamagePackage.h"
#include "engine/audio/AudioSource.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/SyncVar.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SubtreeStamp.h"
#include "engine/scene/Types.h"

namespace game {

class PlayerVehicle;

class ZombieDamage : public eng::net::NetworkBehaviour, public eng::ContactReceiver {
 public:
  VK_COMPONENT(ZombieDamage)
  static constexpr float kStrikeSpeed = 5.0f;
  static constexpr uint8_t kStrikeDamage = 200;
  // The scene in which the car's state is neither loaded nor saved.
  static constexpr int kNoSaveBuildIndex = 3;

  DamagePackage dm;
  eng::Ref<eng::GameObject> CAR;
  eng::net::SyncVar<int32_t> CarLife{0};
  bool Fire = false;
  eng::Ref<eng::GameObject> FireFX;
  eng::Ref<eng::GameObject> Vida;   // the health fill: its x scale follows CarLife / VidaMax
  int VidaMax = 100;
  eng::Ref<eng::GameObject> BGLife;
  eng::AudioClipAsset GoldCoin;
  float SaveInterval = 5.0f;
  std::string SaveCar;
  float FillAmount = 1.0f;

  // Reads "x]y]z]life"; false (nothing changed) unless there are exactly four numbers.
  static bool ParseCarRecord(const std::string& text, glm::vec3& position, int& life);
  std::string CarRecord() const;

  // The driver's device earns the strike's gold and hears its coin.
  void PayDriverHere();

  void OnTriggerEnter(eng::Collider& other) override;
  void Start() override;
  void LateUpdate() override;

  static void Describe(auto& t) {
    t.Field("CAR", &ZombieDamage::CAR);
    t.Field("FireFX", &ZombieDamage::FireFX);
    t.Field("Vida", &ZombieDamage::Vida);
    t.Field("VidaMax", &ZombieDamage::VidaMax);
    t.Field("BGLife", &ZombieDamage::BGLife);
    t.Field("GoldCoin", &ZombieDamage::GoldCoin);
    t.Field("SaveInterval", &ZombieDamage::SaveInterval);
    eng::net::Sync(t, "CarLife", &ZombieDamage::CarLife, 1u);
  }

 private:
  eng::GameObject& Car();
  PlayerVehicle* CarState();
  bool SavesHere() const;
  double timeTemp = 0.0;
  // The car's own state as last found, looked for again when the car or its parts change.
  eng::SubtreeStamp carSeen_;
  PlayerVehicle* carOwnState_ = nullptr;
};

}  // namespace game
