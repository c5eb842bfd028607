/*
 * Keeps the device's identity, its list of created characters and the players' save records as
 * entries of the runtime's key-value store. Saving turns a live body into one text, parses that
 * text again and files its fields under a key built from user, character and name; loading reads
 * the fields back and applies them to a body. The local and the server road run the same code on
 * the store of whichever device executes it. The identity has to be assigned before the first save
 * or load, since the records are filed under it. Deleting a record overwrites it with a blank one
 * that keeps its identity.
 */
#include "persistence/PlayerSave.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>

#include "characters/CharacterLiving.h"
#include "characters/CharacterSystem.h"
#include "core/GameManager.h"
#include "core/Quarnel.h"
#include "engine/runtime/Format.h"
#include "engine/runtime/Runtime.h"
#include "engine/store/KeyValueStore.h"
#include "items/CharacterInventory.h"

namespace game {

namespace {

// The two lists are comma-separated but shaped differently: CHARACTERS puts the comma before each
// key (",A,B"), PLAYERS after it ("A,B,"). Splitting either yields an empty part, which the
// readers skip.
const std::string kUidKey = "UID";
const std::string kCharactersKey = "CHARACTERS";
const std::string kPlayersKey = "PLAYERS";
std::string NameKey(const std::string& key) { return "CHARACTER_" + key; }
std::string IndexKey(const std::string& key) { return "CharacterIndex_" + key; }

// The identity's numbers are 32-bit values; one that does not fit keeps its low 32 bits, which still
// prints as an upper-case hexadecimal number (the running time wraps after about 71 minutes).
std::string Hex32(double value) {
  // Rounds to the nearest whole number before masking: 4294967301 is 2^32 + 5 and leaves 5.
  const auto rounded = static_cast<uint64_t>(std::llround(value));
  return eng::fmt::FormatHex(rounded & 0xFFFFFFFFull);
}

// The eleven entries of a record: prefix + record key.
struct RecordKeys {
  // The last six prefixes differ in having no underscore: key K gives "ITEM_K" but "POSK". These
  // strings are the stored format, so changing one makes the existing entries unreachable.
  std::string player, name, characterKey, item, equip, fpsIndex, pos, level, food, water, health;
  explicit RecordKeys(const std::string& k)
      : player("PLAYER_" + k), name("NAME_" + k), characterKey("CHARACTERKEY_" + k), item("ITEM_" + k),
        equip("EQUIP_" + k), fpsIndex("FPSINDEX" + k), pos("POS" + k), level("LEVELNAME" + k), food("FOOD" + k),
        water("WATER" + k), health("HEALTH" + k) {}
};

// The position in Items of the slot in the hands; 0 when nothing is held.
int HeldItemIndex(const CharacterInventory& inventory) {
  for (size_t i = 0; i < inventory.Items.size(); ++i) {
    // The held item is tested for null first, so that an empty entry in Items cannot match empty
    // hands.
    if (inventory.collectorAttachedTemp && inventory.Items[i] == inventory.collectorAttachedTemp) return static_cast<int>(i);
  }
  return 0;
}

// Joins the coordinates with "]", the mark ApplyPlayerData splits at. It must not be "^", which
// separates the parts of the whole save text.
std::string PositionText(const glm::vec3& p) {
  return eng::fmt::FormatFloat(p.x) + "]" + eng::fmt::FormatFloat(p.y) + "]" + eng::fmt::FormatFloat(p.z);
}

}  // namespace

void PlayerSave::Start() { AssignDeviceIdentity(); }

// Does nothing when the game manager already has a user ID. Otherwise the stored identity is
// taken, and one is generated only when the store gives an empty string.
void PlayerSave::AssignDeviceIdentity() {
  GameManager* gm = Quarnel(runtime()).gameManager.Get();
  if (!gm || !gm->UserID.empty()) return;
  auto& log = runtime().log();
  auto& store = runtime().store();
  log.Info("UID is not assigned");
  gm->UserID = store.GetString(kUidKey);
  if (gm->UserID.empty()) {
    gm->UserID = GetUniqueID();
    // Stored at once, so that the next start finds the same identity and with it the records filed
    // under it.
    store.SetString(kUidKey, gm->UserID);
    log.Info("UID is generated " + IdentityTag(gm->UserID));
  } else {
    log.Info("UID is " + IdentityTag(gm->UserID));
  }
}

// Builds an identity from three hexadecimal parts joined by dashes: wall-clock seconds,
// microseconds of running time and a random draw. It holds no comma, so it can stand in the
// comma-separated lists. Both the device identity and the character keys come from here.
std::string PlayerSave::GetUniqueID() {
  using namespace std::chrono;
  // The epoch is eight hours past 1970-01-01 00:00 UTC; identities made on older devices share it.
  constexpr double kEpochOffsetSeconds = 8 * 3600;
  // The offset is 28800 s, so a clock reading of 100000 s gives 71200, written as 11620.
  const double wallSeconds = duration<double>(system_clock::now().time_since_epoch()).count() - kEpochOffsetSeconds;
  const double runMicros = runtime().time().realtimeSinceStartup * 1000000.0;
  // One generator per store, seeded once from the clock: seeding for every key would hand two keys made
  // in the same tick the same number, and the second character would then be refused.
  if (!keyRandomSeeded_) {
    const auto ticks = static_cast<uint64_t>(steady_clock::now().time_since_epoch().count());
    // Folds the upper half of the tick count onto the lower, so that both reach the 32-bit seed,
    // then mixes in a number from the runtime's own generator.
    keyRandom_.InitState(static_cast<uint32_t>(ticks ^ (ticks >> 32)) ^ runtime().random().NextU32());
    keyRandomSeeded_ = true;
  }
  const int draw = keyRandom_.Range(0, 1000000000);
  return Hex32(wallSeconds) + "-" + Hex32(runMicros) + "-" + eng::fmt::FormatHex(static_cast<uint32_t>(draw));
}

// Refuses a key that already has a name entry and leaves the store as it was. It does not add the
// key to the character list; CreateCharacter does that after a success.
bool PlayerSave::SaveCharacter(const CharacterSaveData& character) {
  auto& store = runtime().store();
  if (store.HasKey(NameKey(character.CharacterKey))) return false;
  store.SetString(NameKey(character.CharacterKey), character.PlayerName);
  store.SetInt(IndexKey(character.CharacterKey), character.CharacterIndex);
  return true;
}

CreateResult PlayerSave::CreateCharacter(CharacterSaveData& character) {
  // Overwrites whatever key the caller passed in, and the new one stays in the caller's record
  // even when saving fails.
  character.CharacterKey = GetUniqueID();
  CreateResult result{SaveCharacter(character), character.CharacterKey};
  if (result.IsSuccess) {
    auto& store = runtime().store();
    store.SetString(kCharactersKey, store.GetString(kCharactersKey) + "," + character.CharacterKey);
  }
  return result;
}

// Rebuilds the list without the key, so ",A,B,C" less B becomes ",A,C". Only the list entry, the
// name and the index go; the save record written by WriteData is untouched.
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
  // An unknown key gives a blank character, which LoadAllCharacters recognises by its empty name
  // and leaves out.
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

// A short hash that stands for the identity in the log: equal identities give equal tags, so lines
// can be matched without printing the identity. An empty one gives "#811C9DC5", the hash's
// starting value.
std::string PlayerSave::IdentityTag(const std::string& uid) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (unsigned char c : uid) h = (h ^ c) * 16777619u;
  return "#" + eng::fmt::FormatHex(h, 8);
}

std::string PlayerSave::RecordKeyForLog(const PlayerSaveData& r) const {
  return RecordKey(IdentityTag(r.UID), r.CharacterKey, r.PlayerName);
}

// Adds the player to the list once and returns true only when it was new. Whole parts are
// compared, so "AB" in the list does not hide "A".
bool PlayerSave::PlayersRegister(const std::string& uid) {
  auto& store = runtime().store();
  const std::string list = store.GetString(kPlayersKey);
  for (const std::string& part : eng::fmt::Split(list, ',')) {
    if (!part.empty() && part == uid) return false;
  }
  store.SetString(kPlayersKey, list + uid + ",");
  return true;
}

// Replaces all eleven entries and merges nothing: a field left at its default overwrites what was
// stored. A caller changing one field must read the whole record first.
void PlayerSave::WriteData(const PlayerSaveData& r) {
  const std::string key = RecordKey(r);
  const RecordKeys k(key);
  auto& store = runtime().store();
  store.SetString(k.player, r.UID);
  store.SetString(k.name, r.PlayerName);
  store.SetString(k.characterKey, r.CharacterKey);
  // What the character carries is checked on read: a damaged text is set aside, never restored.
  store.SetCheckedString(k.item, r.ItemData);
  store.SetCheckedString(k.equip, r.EquipData);
  store.SetInt(k.fpsIndex, r.FPSItemIndex);
  store.SetString(k.pos, r.Position);
  store.SetString(k.level, r.LevelName);
  store.SetInt(k.food, r.Food);
  store.SetInt(k.water, r.Water);
  store.SetInt(k.health, r.Health);
  runtime().log().Info("SAVE : HAS KEY " + RecordKeyForLog(r));
  runtime().log().Info("LevelName" + r.LevelName);
}

PlayerSaveData PlayerSave::ReadData(const std::string& hasKey) {
  runtime().log().Info("LENDO");
  const RecordKeys k(hasKey);
  auto& store = runtime().store();
  PlayerSaveData r;
  r.UID = store.GetString(k.player);
  r.PlayerName = store.GetString(k.name);
  r.CharacterKey = store.GetString(k.characterKey);
  // A text that cannot be given back becomes an empty one, so the position, needs and other fields
  // still load.
  r.ItemData = store.GetCheckedOrOlderString(k.item).value_or("");
  r.EquipData = store.GetCheckedOrOlderString(k.equip).value_or("");
  r.FPSItemIndex = store.GetInt(k.fpsIndex);
  r.Position = store.GetString(k.pos);
  r.LevelName = store.GetString(k.level);
  // Stored needs are bytes; a wider value keeps its low eight bits.
  r.Food = static_cast<uint8_t>(store.GetInt(k.food));
  // For example, a stored 300 comes back as 44.
  r.Water = static_cast<uint8_t>(store.GetInt(k.water));
  r.Health = static_cast<uint8_t>(store.GetInt(k.health));
  return r;
}

// Gathers the record from two places: user ID and name from the device's game manager, the rest
// from the body. Without a game manager it returns an empty text, which callers take as nothing to
// save. A body lacking an inventory or CharacterLiving leaves those fields at their defaults.
std::string PlayerSave::GetPlayerSaveToText(CharacterSystem& character) {
  GameManager* gm = Quarnel(runtime()).gameManager.Get();
  if (!gm) return "";
  PlayersRegister(gm->UserID);
  PlayerSaveData r;
  r.UID = gm->UserID;
  r.PlayerName = gm->UserName;
  r.CharacterKey = character.CharacterKey.Get();
  if (CharacterInventory* inventory = character.inventory.Get()) {
    r.ItemData = inventory->GetItemDataText();
    r.EquipData = inventory->GenStickerTextData();
    r.FPSItemIndex = HeldItemIndex(*inventory);
  }
  r.Position = PositionText(character.transform().position());
  r.LevelName = kLevelName;
  r.Health = character.HP.Get();
  if (auto* living = character.gameObject().GetComponent<CharacterLiving>()) {
    r.Food = living->Hungry.Get();
    r.Water = living->Water.Get();
  }
  return PlayerSaveDataText(r);
}

void PlayerSave::SavePlayer(CharacterSystem& character) {
  const std::string text = GetPlayerSaveToText(character);
  if (!text.empty()) WriteText(text, "SavePlayer");
}

// Parses the whole text before the first write, so a malformed one leaves the stored record
// unchanged. The road only names the caller in the warning.
bool PlayerSave::WriteText(const std::string& text, const char* road) {
  std::optional<PlayerSaveData> record = GetSaveDataFromText(text);
  if (!record) {
    runtime().log().Warning(std::string(road) + ": not a save text (it needs eleven \"^\"-separated parts); nothing written");
    return false;
  }
  WriteData(*record);
  return true;
}

bool PlayerSave::SaveToLocal(const std::string& text) { return WriteText(text, "SaveToLocal"); }
bool PlayerSave::SaveToServer(const std::string& text) { return WriteText(text, "SaveToServer"); }

// Both answer with a full save text even when the key has no record; its fields are then whatever
// the store returns for missing entries.
std::string PlayerSave::GetDataFromLocal(const std::string& hasKey) { return PlayerSaveDataText(ReadData(hasKey)); }
std::string PlayerSave::GetDataFromServer(const std::string& hasKey) { return PlayerSaveDataText(ReadData(hasKey)); }

void PlayerSave::ReceiveDataAndApply(const std::string& text, CharacterSystem& character) {
  std::optional<PlayerSaveData> record = GetSaveDataFromText(text);
  if (!record) {
    runtime().log().Warning("ReceiveDataAndApply: not a save text; nothing applied");
    return;
  }
  ApplyPlayerData(*record, character);
}

// Applies to the character LoadPlayer last remembered, and does nothing when there is none.
void PlayerSave::ApplyPlayerData(const PlayerSaveData& record) {
  if (CharacterSystem* character = MainCharacter.Get()) ApplyPlayerData(record, *character);
}

void PlayerSave::ApplyVitals(const PlayerSaveData& record, CharacterSystem& character) {
  auto* living = character.gameObject().GetComponent<CharacterLiving>();
  // Three zeros together mean a blank record, not a dying body, and fill the body to its maxima.
  // With food 0, water 0 and health 40 the values are taken as they stand.
  if (record.Food == 0 && record.Water == 0 && record.Health == 0) {
    character.HP = character.HPmax;
    if (living) {
      living->Hungry = living->HungryMax;
      living->Water = living->WaterMax;
    }
    return;
  }
  // A record never holds more than the body can.
  character.HP = std::min(record.Health, character.HPmax);
  if (living) {
    living->Hungry = std::min(record.Food, living->HungryMax);
    living->Water = std::min(record.Water, living->WaterMax);
  }
}

void PlayerSave::ApplyPlayerData(const PlayerSaveData& record, CharacterSystem& character) {
  CharacterInventory* inventory = character.inventory.Get();
  // Without an inventory nothing at all is applied, not even the position.
  if (!inventory) return;
  const std::vector<std::string> parts = eng::fmt::Split(record.Position, ']');
  // An empty or short position text leaves the body where it is. A coordinate that does not parse
  // counts as 0, and an infinite or NaN one discards the whole position.
  if (parts.size() >= 3) {
    glm::vec3 p;
    for (int i = 0; i < 3; ++i) p[i] = eng::fmt::ParseFloat(parts[static_cast<size_t>(i)]).value_or(0.0f);
    if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) {
      character.transform().SetPosition(p);
      // The body is moved here at once, and the command tells the host the same point.
      character.Command(&CharacterSystem::CmdOnSpawned, p);
    }
  }
  // Health and needs are set only where the body is the server's. On a remote owner they are
  // skipped here and reach the host through CharacterSaveLink.
  if (character.isServer()) ApplyVitals(record, character);
  inventory->SetupStarterItem();
  inventory->SetItemsFromText(record.ItemData);
  inventory->UpdateSticker(record.EquipData);
  // The index refers to Items as just restored, so this must follow SetItemsFromText. The range
  // check matters because the list can come back shorter than when it was saved, for instance
  // after a damaged item text was read as empty.
  if (record.FPSItemIndex >= 0 && record.FPSItemIndex < static_cast<int>(inventory->Items.size())) {
    inventory->EquipItemByCollector(inventory->Items[static_cast<size_t>(record.FPSItemIndex)]);
  }
}

// Reads the store directly, without the text step, under the same user, character and name that
// GetPlayerSaveToText puts in a record. It also remembers the character for the ApplyPlayerData
// overload that takes only a record.
void PlayerSave::LoadPlayer(CharacterSystem& character) {
  GameManager* gm = Quarnel(runtime()).gameManager.Get();
  if (!gm) return;
  MainCharacter = &character;
  ApplyPlayerData(ReadData(RecordKey(gm->UserID, character.CharacterKey.Get(), gm->UserName)), character);
}

// The store's keys stay: a record with only its identity filled in is written over the old one, so
// a later load still finds the player. An empty user ID is ignored, as it names nobody.
void PlayerSave::DeleteSave(const std::string& userID, const std::string& characterKey, const std::string& userName) {
  runtime().log().Info("Deletou");
  if (userID.empty()) return;
  PlayersRegister(userID);
  PlayerSaveData empty;
  empty.UID = userID;
  empty.PlayerName = userName;
  empty.CharacterKey = characterKey;
  WriteData(empty);
}

// Takes the identity and the character key from the game manager, so it clears the record of this
// device's own player.
void PlayerSave::DeleteSave() {
  runtime().log().Info("Deletou1");
  if (GameManager* gm = Quarnel(runtime()).gameManager.Get()) DeleteSave(gm->UserID, gm->CharacterKey, gm->UserName);
}

void PlayerSave::RemoveCharacterData(CharacterSystem& character) {
  // Only the host and the owner clear a record, each in its own store; another client's copy of
  // the body is ignored. The identity comes from the body because on the host the game manager
  // describes the host's own player.
  if (!character.isServer() && !character.isLocalPlayer()) return;
  DeleteSave(character.UserID.Get(), character.CharacterKey.Get(), character.UserName.Get());
}

}  // namespace game
