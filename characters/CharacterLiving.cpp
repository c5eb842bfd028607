#include "characters/CharacterLiving.h"

#include <algorithm>
#include <string>

#include <glm/vec3.hpp>

#include "characters/CharacterSystem.h"
#include "characters/FPSItemEquipment.h"
#include "core/Quarnel.h"
#include "items/ItemManager.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"

namespace game {

uint8_t FillNeed(uint8_t value, uint8_t max, uint8_t num) {
  // In int, so a value already above its maximum (a stored record) gives a negative room, not a wrap.
  const int room = static_cast<int>(max) - static_cast<int>(value);
  return room >= num ? static_cast<uint8_t>(value + num) : max;
}

CharacterSystem* CharacterLiving::Body() {
  if (!character) character = gameObject().GetComponent<CharacterSystem>();
  return character.Get();
}

int CharacterLiving::NeedClock::Due(double now) {
  // Runs the timetable owes up to now; the small margin keeps a frame that lands a rounding error
  // short of a due time from counting it late.
  const double periods = (now - first) / period + 1e-6;
  if (periods < 0.0) return 0;
  const long long owed = static_cast<long long>(periods) + 1;
  const long long due = owed - done;
  if (due <= 0) return 0;
  done = owed;
  return static_cast<int>(due);
}

void CharacterLiving::Tick() {
  const double now = runtime().time().time;
  for (int n = stomachClock.Due(now); n > 0; --n) stomachUpdate();
  for (int n = hungryClock.Due(now); n > 0; --n) hungryUpdate();
  for (int n = thirstClock.Due(now); n > 0; --n) thirstilyUpdate();
}

void CharacterLiving::Awake() { Body(); }

void CharacterLiving::Start() {
  Body();
  // Started on every machine and checked on each run, so a device that becomes the host later (or a
  // body handed to the host) keeps its needs without restarting anything.
  const double first = runtime().time().time + kFirstRunSeconds;
  stomachClock = NeedClock{first, kStomachPeriod};
  hungryClock = NeedClock{first, kHungryPeriod};
  thirstClock = NeedClock{first, kThirstPeriod};
  // Repeating calls keep running while the object is inactive and stop only with the component.
  runtime().InvokeRepeating(*this, [this] { Tick(); }, kFirstRunSeconds, kTickSeconds);
}

void CharacterLiving::Update() {
  // Maxima can be lowered by scene data or a loaded record; the host keeps the values inside them.
  if (!isServer()) return;
  if (Hungry.Get() > HungryMax) Hungry = HungryMax;
  if (Water.Get() > WaterMax) Water = WaterMax;
}

// ---- the owner's requests -------------------------------------------------------------------------

void CharacterLiving::Eating(uint8_t num) { Command(&CharacterLiving::CmdEatUpdate, num); }

void CharacterLiving::Drinking(uint8_t num) { Command(&CharacterLiving::CmdDrinkUpdate, num); }

void CharacterLiving::Healing(uint8_t num) {
  if (Body()) Command(&CharacterLiving::CmdHealthUpdate, num);
}

// ---- the host's side ------------------------------------------------------------------------------

NeedAmounts LargestConsumable(const ItemManager* catalogue) {
  NeedAmounts most;
  if (!catalogue) return most;
  for (int i = 0; i < catalogue->Count(); ++i) {
    const FPSItemEquipment* view = catalogue->GetFPSitem(i);
    const ConsumableItem* item = view ? view->gameObject().GetComponent<ConsumableItem>() : nullptr;
    if (!item) continue;
    const NeedAmounts gives = item->Gives();
    most.Food = std::max(most.Food, gives.Food);
    most.Drink = std::max(most.Drink, gives.Drink);
    most.Health = std::max(most.Health, gives.Health);
  }
  return most;
}

bool CharacterLiving::AcceptNeedRequest(const char* command, uint8_t& num, uint8_t NeedAmounts::*need) {
  CharacterSystem* body = Body();
  // A dead body fed or healed would stand up without a respawn, or die and be counted twice.
  if (body && (!body->IsAlive || body->HP.Get() == 0)) {
    if (FromRemoteClient()) return Refuse(command, "the body is dead");
    runtime().log().Warning(std::string(command) + " refused on \"" + gameObject().name + "\": the body is dead");
    return false;
  }
  if (!FromRemoteClient()) return true;  // the host's own effects give what they say
  // One request is one consumable used: no more than the catalogue's best gives.
  const uint8_t most = LargestConsumable(Quarnel(runtime()).itemManager.Get()).*need;
  if (num <= most) return true;
  Refuse(command, std::to_string(num) + " is more than one consumable gives (" + std::to_string(most) + ")");
  num = most;
  return most > 0;
}

void CharacterLiving::CmdEatUpdate(uint8_t num) {
  if (AcceptNeedRequest("CmdEatUpdate", num, &NeedAmounts::Food)) Hungry = FillNeed(Hungry.Get(), HungryMax, num);
}

void CharacterLiving::CmdDrinkUpdate(uint8_t num) {
  if (AcceptNeedRequest("CmdDrinkUpdate", num, &NeedAmounts::Drink)) Water = FillNeed(Water.Get(), WaterMax, num);
}

void CharacterLiving::CmdHealthUpdate(uint8_t num) {
  CharacterSystem* body = Body();
  if (!body || !AcceptNeedRequest("CmdHealthUpdate", num, &NeedAmounts::Health)) return;
  body->HP = FillNeed(body->HP.Get(), body->HPmax, num);
}

void CharacterLiving::Respawn() {
  if (!isServer()) return;  // the host's refill reaches every client
  Hungry = HungryMax;
  Water = WaterMax;
}

// ---- the repeating steps --------------------------------------------------------------------------

void CharacterLiving::stomachUpdate() {
  if (!isServer()) return;
  CharacterSystem* body = Body();
  if (!body || !body->IsAlive) return;
  // The body is its own attacker with no team: a death from hunger or thirst credits nobody.
  const glm::vec3 up{0.0f, 1.0f, 0.0f};
  const int32_t self = body->NetID.Get();
  if (Water.Get() == 0) body->ApplyDamage(kThirstDamage, up, self, 0);
  // The first damage may have killed it; a dead body takes no more.
  if (Hungry.Get() == 0 && body->IsAlive) body->ApplyDamage(kHungerDamage, up, self, 0);
}

void CharacterLiving::hungryUpdate() {
  if (!isServer()) return;
  if (Hungry.Get() > 0) Hungry = static_cast<uint8_t>(Hungry.Get() - 1);
}

void CharacterLiving::thirstilyUpdate() {
  if (!isServer()) return;
  if (Water.Get() > 0) Water = static_cast<uint8_t>(Water.Get() - 1);
}

}  // namespace game
