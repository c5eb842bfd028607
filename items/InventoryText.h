#pragma once
// The two plain-text forms of an inventory, without any inventory behind them, so that saves,
// containers and other devices' texts can be read (and fuzzed) in isolation.
//
// Inventory text: four lists joined by "|" — identifiers, counts, tags, quick-bar positions — each
// value followed by ",". Example: "QN7,QN2,|1,25,|30,-1,|1,0,"; an empty inventory is "|||".
// Equipment text: one value per attachment point, each followed by ",": a catalogue position or -1.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

struct InventoryTextSlot {
  std::string itemId;
  int count = 0;
  int tag = -1;
  int shortcut = -1;
};

// Texts from the network or a save longer than this are refused before they are split.
inline constexpr std::size_t kMaxInventoryTextLength = 256 * 1024;

// Reads the slots of an inventory text. `lists` is how many lists are read: 4 for a whole inventory,
// 3 when quick-bar positions are not taken (they then read as -1). Returns nothing when the text has
// fewer parts than that (the caller then changes nothing). `known` says whether an identifier is in
// the catalogue; unknown and empty identifiers are skipped. Values that are not decimal integers read
// as 0. Reading stops at the first known identifier whose position is missing from another list.
std::optional<std::vector<InventoryTextSlot>> ReadInventoryText(
    std::string_view text, int lists, const std::function<bool(std::string_view)>& known);

std::string WriteInventoryText(const std::vector<InventoryTextSlot>& slots);

// One readable entry of an equipment text: attachment point `point` shows catalogue position `value`
// (or -1 for nothing). Empty entries and entries that are not integers are left out.
struct EquipmentTextEntry {
  int point = 0;
  int value = -1;
};
std::vector<EquipmentTextEntry> ReadEquipmentText(std::string_view text);
std::string WriteEquipmentText(const std::vector<int>& values);

// A decimal integer as the texts write it ("-12"); anything else, overflow included, reads as 0.
int ReadTextInt(std::string_view text);

}  // namespace game
