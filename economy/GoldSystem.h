#pragma once
// On the player character: the life timer whose length scales what a coin pays, and the balance on
// "GoldTexto". Only this device's own body keeps them; the timer is stored under the life-time key
// of the character named by "PlayerK" in the active scene, so an unfinished life continues after a
// scene load. It waits one second after the body appears, then runs and stores every frame.
#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"

namespace game {

class CharacterInventory;

class GoldSystem : public eng::Behaviour {
 public:
  VK_COMPONENT(GoldSystem)
  static constexpr float kStartDelay = 1.0f;
  static constexpr float kFallFloor = -40.0f;
  static constexpr float kFallRescueHeight = 1.0f;

  bool comecou = false;
  float TempoVivo = 0.0f;
  eng::Ref<eng::GameObject> Tempo;  // "TempoTexto"
  eng::Ref<eng::GameObject> Gold;   // "GoldTexto"
  bool zerar = false;               // set by the death screen: the next frame restarts at 0
  eng::Ref<CharacterInventory> Inventario;

  void Start() override;
  void Update() override;

  static void Describe(auto& t) {
    t.Field("comecou", &GoldSystem::comecou);
    t.Field("TempoVivo", &GoldSystem::TempoVivo);
    t.Field("zerar", &GoldSystem::zerar);
  }

  // Internal: the end of the start delay.
  void BeginTimer();

 private:
  void FallGuard();
  bool local = false;
};

}  // namespace game
