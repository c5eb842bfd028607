#pragma once
// One character's save record: what is restored when the character next enters a world, and its
// "^"-separated text, the form in which it travels to the host and between the store's operations.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace game {

struct PlayerSaveData {
  std::string UID;
  std::string PlayerName;
  std::string ItemData;
  std::string EquipData;
  int FPSItemIndex = 0;
  std::string Position;
  std::string LevelName;
  uint8_t Food = 0;
  uint8_t Water = 0;
  uint8_t Health = 0;
  std::string CharacterKey;

  bool operator==(const PlayerSaveData&) const = default;
};

// The key under which a record's eleven entries are stored.
std::string RecordKey(const std::string& uid, const std::string& characterKey, const std::string& playerName);
inline std::string RecordKey(const PlayerSaveData& r) { return RecordKey(r.UID, r.CharacterKey, r.PlayerName); }

// The fields joined by "^" in wire order: UID, name, items, equipment, held index, position, level,
// food, water, health, character key.
std::string PlayerSaveDataText(const PlayerSaveData& record);
// None unless the text has exactly eleven parts: a shorter one lost a field, a longer one carries a "^"
// inside a field and would shift every field after it. Numbers that do not parse read as 0.
std::optional<PlayerSaveData> GetSaveDataFromText(std::string_view text);

}  // namespace game
