#include "persistence/PlayerSave.h"

#include <chrono>
#include <cmath>
#include <cstdint>

#include "core/GameManager.h"
#include "core/Quarnel.h"
#include "engine/runtime/Format.h"
#include "engine/runtime/Runtime.h"
#include "engine/store/KeyValueStore.h"

namespace game {

namespace {

const std::string kUidKey = "UID";
const std::string kCharactersKey = "CHARACTERS";
std::string NameKey(const std::string& key) { return "CHARACTER_" + key; }
std::string IndexKey(const std::string& key) { return "CharacterIndex_" + key; }

// The identity's numbers are 32-bit values; one that does not fit keeps its low 32 bits, which still
// prints as an upper-case hexadecimal number (the running time wraps after about 71 minutes).
std::string Hex32(double value) { return eng::fmt::FormatHex(static_cast<uint32_t>(std::llround(value))); }

}  // namespace

// The identity in the log only as a short hash: enough to tell two devices apart, not to claim one.
static std::string ShortHash(const std::string& id) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : id) h = (h ^ c) * 1099511628211ull;
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (int shift = 60; shift >= 32; shift -= 4) out += digits[(h >> shift) & 0xF];
  return "#" + out;
}

void PlayerSave::Start() { AssignDeviceIdentity(); }

void PlayerSave::AssignDeviceIdentity() {
  GameManager* gm = Quarnel(runtime()).gameManager.Get();
  if (!gm || !gm->UserID.empty()) return;
  auto& log = runtime().log();
  auto& store = runtime().store();
  log.Info("UID is not assigned");
  gm->UserID = store.GetString(kUidKey);
  if (gm->UserID.empty()) {
    gm->UserID = GetUniqueID();
    store.SetString(kUidKey, gm->UserID);
    log.Info("UID is generated " + ShortHash(gm->UserID));
  } else {
    log.Info("UID is " + ShortHash(gm->UserID));
  }
}

std::string PlayerSave::GetUniqueID() {
  using namespace std::chrono;
  // The epoch is eight hours past 1970-01-01 00:00 UTC; identities made on older devices share it.
  constexpr double kEpochOffsetSeconds = 8 * 3600;
  const double wallSeconds = duration<double>(system_clock::now().time_since_epoch()).count() - kEpochOffsetSeconds;
  const double runMicros = runtime().time().realtimeSinceStartup * 1000000.0;
  // One generator per store, seeded once from the clock: seeding for every key would hand two keys made
  // in the same tick the same number, and the second character would then be refused.
  if (!keyRandomSeeded_) {
    const auto ticks = static_cast<uint64_t>(steady_clock::now().time_since_epoch().count());
    keyRandom_.InitState(static_cast<uint32_t>(ticks ^ (ticks >> 32)) ^ runtime().random().NextU32());
    keyRandomSeeded_ = true;
  }
  const int draw = keyRandom_.Range(0, 1000000000);
  return Hex32(wallSeconds) + "-" + Hex32(runMicros) + "-" + eng::fmt::FormatHex(static_cast<uint32_t>(draw));
}

bool PlayerSave::SaveCharacter(const CharacterSaveData& character) {
  auto& store = runtime().store();
  if (store.HasKey(NameKey(character.CharacterKey))) return false;
  store.SetString(NameKey(character.CharacterKey), character.PlayerName);
  store.SetInt(IndexKey(character.CharacterKey), character.CharacterIndex);
  return true;
}

CreateResult PlayerSave::CreateCharacter(CharacterSaveData& character) {
  character.CharacterKey = GetUniqueID();
  CreateResult result{SaveCharacter(character), character.CharacterKey};
  if (result.IsSuccess) {
    auto& store = runtime().store();
    store.SetString(kCharactersKey, store.GetString(kCharactersKey) + "," + character.CharacterKey);
  }
  return result;
}

void PlayerSave::RemoveCharacter(const CharacterSaveData& character) {
  std::string kept;
  for (const std::string& key : CharacterKeys()) {
    if (key != character.CharacterKey) kept += "," + key;
  }
  auto& store = runtime().store();
  store.SetString(kCharactersKey, kept);
  store.DeleteKey(NameKey(character.CharacterKey));
  store.DeleteKey(IndexKey(character.CharacterKey));
}

CharacterSaveData PlayerSave::LoadCharacter(const std::string& key) const {
  auto& store = runtime().store();
  if (!store.HasKey(NameKey(key))) return {};
  return {store.GetString(NameKey(key)), key, store.GetInt(IndexKey(key))};
}

std::vector<CharacterSaveData> PlayerSave::LoadAllCharacters() const {
  std::vector<CharacterSaveData> out;
  for (const std::string& key : CharacterKeys()) {
    CharacterSaveData c = LoadCharacter(key);
    if (!c.PlayerName.empty()) out.push_back(std::move(c));
  }
  return out;
}

std::vector<std::string> PlayerSave::CharacterKeys() const {
  std::vector<std::string> keys;
  for (std::string& part : eng::fmt::Split(runtime().store().GetString(kCharactersKey), ',')) {
    if (!part.empty()) keys.push_back(std::move(part));
  }
  return keys;
}

}  // namespace game
