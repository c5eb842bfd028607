/*
 * Converts a save record to its text and back; writer and reader agree only through field order,
 * so a field added or moved in one must change in the other and in the part count.
 */
#include <vector>

#include "engine/runtime/Format.h"
#include "persistence/PlayerSaveData.h"

namespace game {

namespace {

constexpr size_t kSaveTextParts = 11;

// Needs are single bytes on the wire: anything outside 0..255 is not one and reads as 0.
uint8_t ParseByte(std::string_view text) {
  // The range is checked before the cast, which would otherwise wrap: "300" would become 44 and
  // "-1" would become 255.
  std::optional<int> v = eng::fmt::ParseInt(text);
  return v && *v >= 0 && *v <= 255 ? static_cast<uint8_t>(*v) : 0;
}

}  // namespace

std::string RecordKey(const std::string& uid, const std::string& characterKey, const std::string& playerName) {
  // U1, K2 and B give "U1_varnoketh_K2_B"; a changed name would look for the record under another
  // key.
  return uid + "_varnoketh_" + characterKey + "_" + playerName;
}

std::string PlayerSaveDataText(const PlayerSaveData& r) {
  // to_string promotes the byte fields to int, so a Food of 100 is written as "100" and not as one
  // character.
  return eng::fmt::Join({r.UID, r.PlayerName, r.ItemData, r.EquipData, std::to_string(r.FPSItemIndex), r.Position,
                         r.LevelName, std::to_string(r.Food), std::to_string(r.Water), std::to_string(r.Health),
                         r.CharacterKey},
                        "^");
}

std::optional<PlayerSaveData> GetSaveDataFromText(std::string_view text) {
  std::vector<std::string> parts = eng::fmt::Split(text, '^');
  if (parts.size() != kSaveTextParts) return std::nullopt;
  PlayerSaveData r;
  r.UID = std::move(parts[0]);
  r.PlayerName = std::move(parts[1]);
  r.ItemData = std::move(parts[2]);
  r.EquipData = std::move(parts[3]);
  r.FPSItemIndex = eng::fmt::ParseInt(parts[4]).value_or(0);
  r.Position = std::move(parts[5]);
  r.LevelName = std::move(parts[6]);
  r.Food = ParseByte(parts[7]);
  r.Water = ParseByte(parts[8]);
  r.Health = ParseByte(parts[9]);
  r.CharacterKey = std::move(parts[10]);
  return r;
}

}  // namespace game
