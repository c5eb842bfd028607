/*
 * Carries a car's health from load to strike to display. On the host, Start sets CarLife from
 * VidaMax or the stored record and OnTriggerEnter spends it on strikes. LateUpdate then turns the
 * current value into driver control, fire, the bar and a periodic save. CarRecord writes the text
 * that ParseCarRecord reads, so the two must change together.
 */
#include "characters/ZombieDamage.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <sstream>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "characters/AIAuthority.h"
#include "characters/VehicleSeams.h"
#include "economy/GoldWallet.h"
#include "engine/physics/Collider.h"
#include "engine/runtime/Runtime.h"
#include "engine/store/KeyValueStore.h"

namespace game {

namespace {

// Accepts a field only if all of it is one finite number: "12x", an empty field and "nan" are
// refused.
bool ParseFloat(const std::string& field, float& out) {
  if (field.empty()) return false;
  const char* end = field.data() + field.size();
  auto [ptr, ec] = std::from_chars(field.data(), end, out);
  return ec == std::errc() && ptr == end && std::isfinite(out);
}

// The classic locale keeps the decimal point a dot, as ParseFloat needs. Default stream precision
// keeps six significant digits, so 1234.567 is written as 1234.57.
std::string Decimal(float v) {
  std::ostringstream s;
  s.imbue(std::locale::classic());
  s << v;
  return s.str();
}

}  // namespace

bool ZombieDamage::ParseCarRecord(const std::string& text, glm::vec3& position, int& life) {
  std::vector<std::string> fields;
  size_t from = 0;
  while (true) {
    // Empty fields are kept, so "1]2]3]" still counts as four and is then refused by ParseFloat.
    const size_t at = text.find(']', from);
    fields.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) break;
    from = at + 1;
  }
  if (fields.size() != 4) return false;
  float values[4];
  for (int i = 0; i < 4; ++i) {
    if (!ParseFloat(fields[i], values[i])) return false;
  }
  if (values[3] < static_cast<float>(INT_MIN) || values[3] > static_cast<float>(INT_MAX)) return false;
  // The outputs are written only after every check has passed, so a refused record leaves the
  // caller's values alone.
  position = glm::vec3(values[0], values[1], values[2]);
  life = static_cast<int>(values[3]);
  return true;
}

eng::GameObject& ZombieDamage::Car() { return CAR.Get() ? *CAR.Get() : gameObject(); }

bool ZombieDamage::SavesHere() const { return runtime().scenes().ActiveScene().buildIndex != kNoSaveBuildIndex; }

std::string ZombieDamage::CarRecord() const {
  // Falls back to its own object as Car() does; that method is not const and cannot be called
  // here.
  eng::GameObject* car = CAR.Get() ? CAR.Get() : &const_cast<ZombieDamage*>(this)->gameObject();
  const glm::vec3 p = car->transform().position();
  return Decimal(p.x) + "]" + Decimal(p.y) + "]" + Decimal(p.z) + "]" + std::to_string(CarLife.Get());
}

void ZombieDamage::Start() {
  dm = DamagePackage{};
  dm.Damage = kStrikeDamage;
  // Counting from now puts the first save a full SaveInterval after Start.
  timeTemp = runtime().time().time;
  // The health is the host's: a client's copy takes the host's value and never its own store's.
  if (!DecidesAI(*this)) return;
  // Full health goes in first, so a missing or unreadable record leaves the car whole.
  CarLife = VidaMax;
  if (!SavesHere()) return;
  eng::KeyValueStore& store = runtime().store();
  // LateUpdate saves under this same name, so renaming the car object leaves its old record
  // behind.
  const std::string key = Car().name;
  if (!store.HasKey(key)) return;
  glm::vec3 position;
  int life = 0;
  if (ParseCarRecord(store.GetString(key), position, life)) {
    Car().transform().SetPosition(position);
    CarLife = life;
  } else {
    runtime().log().Warning("ZombieDamage: the stored record of \"" + key + "\" is not four numbers; ignored");
  }
}

PlayerVehicle* ZombieDamage::CarState() {
  // Every car of the game carries its own state; a bare body driven by this device has only the slot.
  eng::GameObject& car = Car();
  if (carSeen_.Renew(&car)) carOwnState_ = car.GetComponent<PlayerVehicle>();
  if (carOwnState_) return carOwnState_;
  PlayerVehicle* active = ActivePlayerVehicle(runtime()).Get();
  // The slot counts only when it holds this very car; otherwise another car's speed and driver
  // would be used.
  return active && &active->VehicleObject() == &Car() ? active : nullptr;
}

// Credits the store of the device it runs on, so it must run on the driver's own. The amount is
// one gold whatever the strike cost the car.
void ZombieDamage::PayDriverHere() {
  EarnGold(runtime().store(), 1);
  if (auto* source = gameObject().GetComponent<eng::AudioSource>(); source && !GoldCoin.empty()) source->PlayOneShot(GoldCoin);
}

void ZombieDamage::OnTriggerEnter(eng::Collider& other) {
  if (!other.gameObject().CompareTag("Enemy")) return;
  // The host decides every strike, whoever drives; a client's copy of the car only follows it.
  if (!DecidesAI(*this)) return;
  PlayerVehicle* vehicle = CarState();
  if (!vehicle) return;
  const float speed = vehicle->CurrentSpeed();
  // Exactly kStrikeSpeed is not enough, and the negated test also turns away a speed that is not a
  // number.
  if (!(speed > kStrikeSpeed) || !vehicle->UnderControl()) return;
  dm = DamagePackage{};
  dm.Damage = kStrikeDamage;
  dm.ID = vehicle->DriverNetID();  // the kill is the driver's
  other.gameObject().SendMessage("OnHit", dm);
  // The strike costs the car its speed with the fraction dropped: at 12.7 a life of 100 becomes
  // 88. The result may go below 0, which LateUpdate treats as wrecked and shows as an empty bar.
  const int lifeLoss = static_cast<int>(speed);
  CarLife = CarLife.Get() - lifeLoss;
  // When this device drives the car it is paid directly; otherwise the vehicle passes the reward
  // on, if it implements CarStrikeReward.
  PlayerVehicle* mine = ActivePlayerVehicle(runtime()).Get();
  if (mine && &mine->VehicleObject() == &Car()) {
    PayDriverHere();
  } else if (auto* reward = dynamic_cast<CarStrikeReward*>(vehicle)) {
    reward->RewardDriver(lifeLoss);
  }
}

void ZombieDamage::LateUpdate() {
  PlayerVehicle* vehicle = CarState();
  // Control is withheld on every wrecked frame, while Fire makes the effect switch on only once.
  if (CarLife.Get() <= 0) {
    if (vehicle) vehicle->SetCanControl(false);
    if (!Fire) {
      if (eng::GameObject* fx = FireFX.Get()) fx->SetActive(true);
      Fire = true;
    }
  } else if (Fire) {
    if (eng::GameObject* fx = FireFX.Get()) fx->SetActive(false);
    if (vehicle) vehicle->SetCanControl(true);  // mended: the car answers its driver again
    Fire = false;
  }
  if (eng::GameObject* bg = BGLife.Get()) {
    if (eng::GameObject* camera = runtime().FindWithTag("MainCamera")) {
      const glm::vec3 look = Car().transform().position() - camera->transform().position();
      // A direction this short cannot be normalized reliably, so the bar keeps its last rotation.
      if (glm::length(look) > 1e-4f) {
        bg->transform().SetRotation(glm::quatLookAtLH(glm::normalize(look), glm::vec3(0.0f, 1.0f, 0.0f)));
      }
    }
  }
  // A maximum of 0 shows an empty bar instead of dividing by it.
  FillAmount = VidaMax <= 0 ? 0.0f : std::clamp(static_cast<float>(CarLife.Get()) / static_cast<float>(VidaMax), 0.0f, 1.0f);
  if (eng::GameObject* fill = Vida.Get()) {
    glm::vec3 scale = fill->transform().localScale();
    scale.x = FillAmount;
    fill->transform().SetLocalScale(scale);
  }
  const double now = runtime().time().time;
  if (SavesHere() && now - timeTemp >= SaveInterval) {
    // Restarting from now means one long frame causes a single save, not a burst to catch up.
    timeTemp = now;
    SaveCar = CarRecord();
    runtime().store().SetString(Car().name, SaveCar);
  }
}

}  // namespace game
