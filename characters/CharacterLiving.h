#pragma once
// The survival needs of a living body: food (Hungry) and water (Water). The host lowers them on
// fixed periods and hurts the body every second while one is empty; eating, drinking and healing
// raise them (and the hit points) up to their maxima. Clients only read the two values for display.
//
//   living->Eating(10);    // owner: asks the host for 10 food
//   living->Drinking(10);  // owner: 10 water
//   living->Healing(10);   // owner: 10 hit points of the body beside it
//
// The body is the CharacterSystem on the same object; without one the needs still fall but nothing
// is hurt or healed. Commands from a device that does not own the body are refused by the network
// layer; the host also refuses to heal a dead body, which only a respawn brings back.
#include <cstdint>

#include "characters/CharacterSeams.h"
#include "characters/ConsumableSeams.h"
#include "characters/RateGate.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/SyncVar.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Types.h"
#include "engine/scene/Ref.h"

namespace game {

class CharacterSystem;

class CharacterLiving : public eng::net::NetworkBehaviour, public SurvivalNeeds {
 public:
  VK_COMPONENT(CharacterLiving)
  // Periods of the needs, in seconds; each first runs this long after the first frame.
  static constexpr float kFirstRunSeconds = 1.0f;
  static constexpr float kStomachPeriod = 1.0f;
  static constexpr float kHungryPeriod = 40.0f;
  static constexpr float kThirstPeriod = 28.0f;
  // Hit points lost each stomach period with no water, and with no food.
  static constexpr uint8_t kThirstDamage = 2;
  static constexpr uint8_t kHungerDamage = 1;

  eng::net::SyncVar<uint8_t> Hungry{100};
  uint8_t HungryMax = 100;
  eng::net::SyncVar<uint8_t> Water{100};
  uint8_t WaterMax = 100;
  eng::Ref<CharacterSystem> character;  // found before the first frame unless the scene sets it

  // Owner: ask the host for more food, water or hit points.
  void Eating(uint8_t num);
  void Drinking(uint8_t num);
  void Healing(uint8_t num);
  void HealthUpdate(uint8_t amount) override { Healing(amount); }

  // Owner: uses the consumable at catalogue position `itemIndex`; the host applies that item's own
  // amounts, so no device can name them.
  void UseItem(int itemIndex);
  void CmdUseItem(int itemIndex);

  // Host: add up to the maximum.
  void CmdEatUpdate(uint8_t num);
  void CmdDrinkUpdate(uint8_t num);
  void CmdHealthUpdate(uint8_t num);

  // Message from the damage model when the body comes back: both needs full again.
  void Respawn();

  // The repeating host steps; public so a save or a test can run one period at once.
  void stomachUpdate();
  void hungryUpdate();
  void thirstilyUpdate();

  void Awake() override;
  void Start() override;
  void Update() override;

  static void Describe(auto& t) {
    t.Field("HungryMax", &CharacterLiving::HungryMax);
    t.Field("WaterMax", &CharacterLiving::WaterMax);
    t.Field("character", &CharacterLiving::character);
    // Wire order and dirty bits as every peer knows them.
    eng::net::Sync(t, "Hungry", &CharacterLiving::Hungry, 1u);
    eng::net::Sync(t, "Water", &CharacterLiving::Water, 2u);
    eng::net::Cmd(t, "CmdEatUpdate", &CharacterLiving::CmdEatUpdate);
    eng::net::Cmd(t, "CmdDrinkUpdate", &CharacterLiving::CmdDrinkUpdate);
    eng::net::Cmd(t, "CmdHealthUpdate", &CharacterLiving::CmdHealthUpdate);
    eng::net::Cmd(t, "CmdUseItem", &CharacterLiving::CmdUseItem);
    t.Method("Eating", &CharacterLiving::Eating);
    t.Method("Drinking", &CharacterLiving::Drinking);
    t.Method("Healing", &CharacterLiving::Healing);
    t.Method("Respawn", &CharacterLiving::Respawn);
  }

 private:
  // A repeating step on its own fixed timetable (first, first + period, ...). The engine's repeating
  // calls wait "at least" a period from the frame they ran in, so a 1 s call slips up to a frame
  // each time (a full second every minute at 50 frames a second); a short tick that runs what the
  // timetable owes keeps every need on time to within one tick.
  static constexpr float kTickSeconds = 0.1f;
  struct NeedClock {
    double first = 0.0;
    double period = 1.0;
    long long done = 0;
    int Due(double now);
  };
  void Tick();

  NeedClock stomachClock, hungryClock, thirstClock;
  RateGate useGate;  // host: a client's item uses kept to the item's FireRate

  // The body beside this component, looked up again while missing: the body's own start may ask
  // for its health bonus before this component's start has run.
  CharacterSystem* Body();
  // The host's checks of a feeding or healing command: refused for a dead body; a client's amount is
  // cut to what one consumable of the catalogue gives (false when that leaves nothing to add).
  bool AcceptNeedRequest(const char* command, uint8_t& num, uint8_t NeedAmounts::*need);
};

// What `num` more of a need comes to: the sum, or the maximum when it would pass it.
uint8_t FillNeed(uint8_t value, uint8_t max, uint8_t num);

}  // namespace game
