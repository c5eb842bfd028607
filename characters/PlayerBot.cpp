#include "characters/PlayerBot.h"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

#include "characters/CharacterLiving.h"
#include "characters/CharacterSystem.h"
#include "characters/FPSController.h"
#include "characters/FPSItemUsing.h"
#include "characters/FPSWeaponEquipment.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "items/CharacterInventory.h"
#include "items/ItemData.h"
#include "items/ItemManager.h"

namespace game {

namespace {

constexpr float kDegrees = 57.2957795f;
constexpr int kLootPatienceFrames = 600;  // ten seconds at 60 frames, then the item is given up
constexpr int kStuckFrames = 120;
// The look axes turn the view by the controller's sensitivity per unit; this share of the error is
// closed each frame, so the view settles without overshooting its damping.
constexpr float kLookGain = 0.2f;

float WrapDegrees(float a) {
  while (a > 180.0f) a -= 360.0f;
  while (a < -180.0f) a += 360.0f;
  return a;
}

float Yaw(const glm::vec3& dir) { return std::atan2(dir.x, dir.z) * kDegrees; }
float Pitch(const glm::vec3& dir) {
  const float flat = std::sqrt(dir.x * dir.x + dir.z * dir.z);
  return std::atan2(dir.y, flat) * kDegrees;
}

FPSController* OwnController(eng::Runtime& rt) {
  for (FPSController* fps : rt.FindObjectsOfType<FPSController>()) {
    if (fps->character && fps->character->IsMine) return fps;
  }
  return nullptr;
}

int CountItems(const CharacterInventory& inv) {
  int n = 0;
  for (const Slot& s : inv.Items) {
    if (s && s->Item) n += std::max(1, s->Num);
  }
  return n;
}

bool IsEnemy(const CharacterSystem& c) { return c.NetID.Get() == -1 && c.IsAlive && c.HP.Get() > 0; }

}  // namespace

PlayerBot::PlayerBot(uint64_t seed) : seed_(seed), state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}

uint64_t PlayerBot::NextRandom() {
  // splitmix64: the same numbers on every machine and compiler.
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

float PlayerBot::RandomRange(float lo, float hi) {
  const double unit = static_cast<double>(NextRandom() >> 11) / 9007199254740992.0;
  return lo + static_cast<float>(unit) * (hi - lo);
}

void PlayerBot::Release(eng::Runtime& rt) {
  auto* input = rt.GetModule<eng::Input>();
  if (!input) return;
  for (const char* axis : {"Horizontal", "Vertical", "Mouse X", "Mouse Y"}) input->SetVirtualAxis(axis, 0.0f);
  for (const char* button : {"Fire1", "Interact", "Reload", "Sprint", "Jump"}) input->SetVirtualButton(button, false);
}

void PlayerBot::Walk(eng::Runtime& rt, float forward, bool sprint) {
  auto* input = rt.GetModule<eng::Input>();
  input->SetVirtualAxis("Vertical", forward);
  input->SetVirtualButton("Sprint", sprint);
}

void PlayerBot::PressOnce(eng::Runtime& rt, const char* button) {
  auto* input = rt.GetModule<eng::Input>();
  input->SetVirtualButton(button, true);
  input->SetVirtualButton(button, false);  // down and up before the frame: one press
}

bool PlayerBot::LookAt(eng::Runtime& rt, FPSController& fps, const glm::vec3& target, float tolerance) {
  auto* input = rt.GetModule<eng::Input>();
  const glm::vec3 forward = fps.AimForward();
  const glm::vec3 want = target - fps.AimOrigin();
  if (glm::length(want) < 1e-3f || glm::length(forward) < 1e-3f) return true;
  const float yawError = WrapDegrees(Yaw(want) - Yaw(forward));
  const float pitchError = Pitch(want) - Pitch(forward);
  const float sx = fps.sensitivityX > 0.0f ? fps.sensitivityX : 1.0f;
  const float sy = fps.sensitivityY > 0.0f ? fps.sensitivityY : 1.0f;
  input->SetVirtualAxis("Mouse X", std::clamp(yawError * kLookGain / sx, -3.0f, 3.0f));
  input->SetVirtualAxis("Mouse Y", std::clamp(pitchError * kLookGain / sy, -3.0f, 3.0f));
  return std::abs(yawError) < tolerance && std::abs(pitchError) < tolerance;
}

void PlayerBot::Think(eng::Runtime& rt) {
  ++frame_;
  auto* input = rt.GetModule<eng::Input>();
  if (!input) return;
  Release(rt);
  FPSController* fps = OwnController(rt);
  CharacterSystem* body = fps ? fps->character.Get() : nullptr;
  const bool alive = body && body->IsAlive && body->HP.Get() > 0;
  if (!alive) {
    if (wasAlive_ && body) {
      ++counts_.deaths;
      seenDeath_ = true;
    }
    if (wasAlive_ && !body) seenDeath_ = true;  // the dead body went before this frame
    wasAlive_ = false;
    goal_ = Goal::Dead;
    return;
  }
  if (!wasAlive_ && seenDeath_) {
    ++counts_.respawns;
    seenDeath_ = false;
    lootItem_ = 0;
  }
  wasAlive_ = true;

  if (CharacterInventory* inv = body->inventory.Get()) {
    const int n = CountItems(*inv);
    if (lastInventoryCount_ >= 0 && n > lastInventoryCount_ && goal_ == Goal::Loot) ++counts_.pickups;
    lastInventoryCount_ = n;
  }

  // Hunger waits while something is close, unless it is starving; otherwise a meal comes first.
  auto* needs = body->gameObject().GetComponent<CharacterLiving>();
  const bool starving = needs && (needs->Hungry.Get() < kStarving || needs->Water.Get() < kStarving);
  if ((starving || !EnemyWithin(rt, *body, kCloseEnemy)) && EatWhenNeeded(rt, *body)) {
    goal_ = Goal::Eat;
  } else if (FightNearest(rt, *fps, *body)) {
    goal_ = Goal::Fight;
  } else if (LootNearest(rt, *fps, *body)) {
    goal_ = Goal::Loot;
  } else {
    goal_ = Goal::Wander;
    Wander(rt, *fps, *body);
  }
}

bool PlayerBot::EnemyWithin(eng::Runtime& rt, const CharacterSystem& body, float range) const {
  const glm::vec3 me = body.transform().position();
  for (CharacterSystem* c : rt.FindObjectsOfType<CharacterSystem>()) {
    if (c != &body && IsEnemy(*c) && glm::length(c->transform().position() - me) < range) return true;
  }
  return false;
}

bool PlayerBot::FightNearest(eng::Runtime& rt, FPSController& fps, CharacterSystem& body) {
  CharacterInventory* inv = body.inventory.Get();
  if (!inv) return false;
  auto* gun = inv->FPSEquipment ? dynamic_cast<FPSWeaponEquipment*>(inv->FPSEquipment.Get()) : nullptr;
  if (gun) {
    for (const Slot& s : inv->Items) {
      if (s && s->InUse) weaponSlot_ = s;
    }
  }
  const glm::vec3 me = body.transform().position();
  CharacterSystem* nearest = nullptr;
  float best = kFightRange;
  for (CharacterSystem* c : rt.FindObjectsOfType<CharacterSystem>()) {
    if (c == &body || !IsEnemy(*c)) continue;
    const float d = glm::length(c->transform().position() - me);
    if (d < best) {
      best = d;
      nearest = c;
    }
  }
  if (!nearest) return false;
  if (!gun) {
    // Takes the weapon back into the hands (after a meal), as a click on its slot does; without
    // one known, tries the slots in turn.
    if (frame_ < nextPress_) return true;
    Slot slot = weaponSlot_.lock();
    const bool stillCarried = slot && slot->Item && std::find(inv->Items.begin(), inv->Items.end(), slot) != inv->Items.end();
    if (!stillCarried) {
      const int slots = static_cast<int>(inv->Items.size());
      if (slots == 0 || weaponTries_ >= slots) return false;
      slot = inv->Items[static_cast<size_t>((weaponTries_++) % slots)];
    }
    if (slot && slot->Item) inv->ToggleUseEquipped(slot);
    nextPress_ = frame_ + 10;
    return true;
  }
  weaponTries_ = 0;
  if (gun->Ammo <= 0 && !gun->InfinityAmmo) {
    if (frame_ >= nextPress_) {
      PressOnce(rt, "Reload");
      nextPress_ = frame_ + 60;
    }
    Walk(rt, -0.6f, false);  // back off while loading
    LookAt(rt, fps, nearest->transform().position() + glm::vec3(0.0f, 1.0f, 0.0f), 5.0f);
    return true;
  }
  if (frame_ >= nextPress_ - 1) aimError_ = glm::vec3(RandomRange(-0.3f, 0.3f), RandomRange(-0.2f, 0.4f), 0.0f);
  const glm::vec3 aimAt = nearest->transform().position() + glm::vec3(0.0f, 1.0f, 0.0f) + aimError_;
  const bool onTarget = LookAt(rt, fps, aimAt, 4.0f);
  if (onTarget && frame_ >= nextPress_) {
    // Held for a frame, then let go: semi-automatic guns fire once per press.
    rt.GetModule<eng::Input>()->SetVirtualButton("Fire1", true);
    ++counts_.shots;
    nextPress_ = frame_ + 8;
  }
  // A blade has to be close; a gun keeps some distance.
  const float closeEnough = gun->Axe || gun->CurtaDistancia ? std::max(1.0f, gun->Distance * 0.8f) : 12.0f;
  if (best > closeEnough) Walk(rt, gun->Axe ? 1.0f : 0.5f, false);
  return true;
}

bool PlayerBot::EatWhenNeeded(eng::Runtime& rt, CharacterSystem& body) {
  auto* needs = body.gameObject().GetComponent<CharacterLiving>();
  CharacterInventory* inv = body.inventory.Get();
  if (!needs || !inv) return false;
  const bool hungry = needs->Hungry.Get() < kEatBelow || needs->Water.Get() < kEatBelow;
  if (!hungry || frame_ - lastEatFrame_ < 300) return false;
  // The needs rising after a press says it was eaten (the last one leaves the hands with it).
  const int sum = needs->Hungry.Get() + needs->Water.Get();
  if (eatTries_ > 0 && sum > lastNeeds_) {
    ++counts_.meals;
    lastEatFrame_ = frame_;
    eatTries_ = 0;
    lastNeeds_ = sum;
    return true;
  }
  lastNeeds_ = sum;
  auto* held = inv->FPSEquipment ? dynamic_cast<FPSItemUsing*>(inv->FPSEquipment.Get()) : nullptr;
  if (held && held->GivesAnything()) {
    // Something to eat is in the hands: a press uses one.
    if (frame_ >= nextPress_) {
      rt.GetModule<eng::Input>()->SetVirtualButton("Fire1", true);  // held for this frame
      nextPress_ = frame_ + 40;
      if (++eatTries_ > 6) {  // the host took none: try another slot later
        lastEatFrame_ = frame_;
        eatTries_ = 0;
      }
    }
    return true;
  }
  // Takes the next slot into the hands, as a click on it in the inventory or the quick bar does,
  // until food or drink is held; gives up after a round of the whole inventory.
  if (frame_ < nextPress_) return true;
  const int slots = static_cast<int>(inv->Items.size());
  for (int tries = 0; tries < slots; ++tries) {
    const Slot slot = inv->Items[static_cast<size_t>((eatSlot_++) % std::max(1, slots))];
    if (!slot || !slot->Item || slot->InUse) continue;
    inv->ToggleUseEquipped(slot);
    nextPress_ = frame_ + 10;
    return true;
  }
  lastEatFrame_ = frame_;  // nothing to eat: try again later
  return false;
}

bool PlayerBot::LootNearest(eng::Runtime& rt, FPSController& fps, CharacterSystem& body) {
  const glm::vec3 me = body.transform().position();
  // The item walked to stays the goal while it lies there; a new one is chosen by distance with a
  // little of the bot's own taste, so bots of different seeds go different ways.
  std::set<const ItemData*> catalogue;
  for (ItemManager* m : rt.FindObjectsOfType<ItemManager>()) {
    for (const auto& entry : m->ItemsList) catalogue.insert(entry.Get());
  }
  ItemData* target = nullptr;
  float best = 1e30f;
  for (ItemData* item : rt.FindObjectsOfType<ItemData>()) {
    if (!item->gameObject().activeInHierarchy() || catalogue.count(item)) continue;
    if (item->gameObject().GetComponentInParent<CharacterSystem>()) continue;  // carried by someone
    if (givenUp_.count(reinterpret_cast<uintptr_t>(item))) continue;
    const float d = glm::length(item->transform().position() - me);
    if (d > kLootRange) continue;
    if (reinterpret_cast<uintptr_t>(item) == lootItem_) {
      target = item;
      break;
    }
    const float score = d * RandomRange(0.6f, 1.4f);
    if (score < best) {
      best = score;
      target = item;
    }
  }
  if (!target) return false;
  if (reinterpret_cast<uintptr_t>(target) != lootItem_) {
    lootItem_ = reinterpret_cast<uintptr_t>(target);
    lootSince_ = frame_;
  }
  if (frame_ - lootSince_ > kLootPatienceFrames) {
    givenUp_.insert(lootItem_);
    lootItem_ = 0;
    return false;
  }
  const glm::vec3 at = target->transform().position();
  glm::vec3 flat = at - me;
  flat.y = 0.0f;
  const float distance = glm::length(flat);
  if (distance > 1.3f) {
    // Walk toward it looking ahead, not down.
    const glm::vec3 ahead = fps.AimOrigin() + glm::vec3(flat.x, 0.0f, flat.z);
    const bool facing = LookAt(rt, fps, ahead, 20.0f);
    Walk(rt, facing ? 1.0f : 0.2f, distance > 8.0f && facing);
    return true;
  }
  if (distance < 0.6f) Walk(rt, -0.4f, false);  // too close to look down at it
  if (LookAt(rt, fps, at, 6.0f) && frame_ >= nextPress_) {
    PressOnce(rt, "Interact");
    nextPress_ = frame_ + 30;
  }
  return true;
}

void PlayerBot::Wander(eng::Runtime& rt, FPSController& fps, CharacterSystem& body) {
  const glm::vec3 me = body.transform().position();
  if (frame_ - lastPlaceFrame_ >= kStuckFrames) {
    glm::vec3 moved = me - lastPlace_;
    moved.y = 0.0f;
    if (glm::length(moved) < 1.0f) headingUntil_ = 0;  // stuck against something: turn
    lastPlace_ = me;
    lastPlaceFrame_ = frame_;
  }
  if (frame_ >= headingUntil_) {
    heading_ = RandomRange(-180.0f, 180.0f);
    headingUntil_ = frame_ + static_cast<int>(RandomRange(120.0f, 420.0f));
    ++counts_.wanders;
  }
  const float rad = heading_ / kDegrees;
  const glm::vec3 ahead = fps.AimOrigin() + glm::vec3(std::sin(rad), 0.0f, std::cos(rad)) * 10.0f;
  const bool facing = LookAt(rt, fps, ahead, 25.0f);
  Walk(rt, facing ? 1.0f : 0.3f, false);
  if (facing && (NextRandom() % 400) == 0) rt.GetModule<eng::Input>()->SetVirtualButton("Jump", true);
}

}  // namespace game
