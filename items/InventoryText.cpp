/*
 * Turns inventory and equipment texts into plain records and back. The readers refuse oversized
 * text before splitting it, then work by position: an index ties the parallel lists together or
 * names the attachment point. The writers keep that order and end each value with a comma. The
 * caller decides through `known` which identifiers count.
 */
#include "items/InventoryText.h"

#include "engine/runtime/Format.h"

namespace game {

int ReadTextInt(std::string_view text) { return eng::fmt::ParseInt(text).value_or(0); }

std::optional<std::vector<InventoryTextSlot>> ReadInventoryText(
    std::string_view text, int lists, const std::function<bool(std::string_view)>& known) {
  if (text.size() > kMaxInventoryTextLength) return std::nullopt;
  std::vector<std::string> parts = eng::fmt::Split(text, '|');
  // Guards the indexing below; `lists` must be 3 or 4, since three parts are read regardless.
  if (static_cast<int>(parts.size()) < lists) return std::nullopt;

  std::vector<std::string> ids = eng::fmt::Split(parts[0], ',');
  std::vector<std::string> counts = eng::fmt::Split(parts[1], ',');
  std::vector<std::string> tags = eng::fmt::Split(parts[2], ',');
  std::vector<std::string> shortcuts;
  if (lists >= 4) shortcuts = eng::fmt::Split(parts[3], ',');

  std::vector<InventoryTextSlot> slots;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // A skipped identifier uses up its position in the other lists too: if A is unknown in
    // "A,B,|1,2,|5,6,", B still gets count 2 and tag 6.
    if (ids[i].empty() || !known(ids[i])) continue;
    if (i >= counts.size() || i >= tags.size() || (lists >= 4 && i >= shortcuts.size())) break;
    InventoryTextSlot slot;
    slot.itemId = ids[i];
    slot.count = ReadTextInt(counts[i]);
    slot.tag = ReadTextInt(tags[i]);
    slot.shortcut = lists >= 4 ? ReadTextInt(shortcuts[i]) : -1;
    slots.push_back(std::move(slot));
  }
  return slots;
}

std::string WriteInventoryText(const std::vector<InventoryTextSlot>& slots) {
  std::string ids, counts, tags, shortcuts;
  for (const InventoryTextSlot& s : slots) {
    ids += s.itemId + ",";
    counts += std::to_string(s.count) + ",";
    tags += std::to_string(s.tag) + ",";
    shortcuts += std::to_string(s.shortcut) + ",";
  }
  return ids + "|" + counts + "|" + tags + "|" + shortcuts;
}

std::vector<EquipmentTextEntry> ReadEquipmentText(std::string_view text) {
  std::vector<EquipmentTextEntry> entries;
  if (text.size() > kMaxInventoryTextLength) return entries;
  std::vector<std::string> values = eng::fmt::Split(text, ',');
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (values[i].empty()) continue;
    std::optional<int> v = eng::fmt::ParseInt(values[i]);
    if (!v) continue;
    // The original index is kept, so "5,x,7" yields points 0 and 2.
    entries.push_back({static_cast<int>(i), *v});
  }
  return entries;
}

std::string WriteEquipmentText(const std::vector<int>& values) {
  std::string out;
  // A -1 must be written too, or later values would move to lower attachment points.
  for (int v : values) out += std::to_string(v) + ",";
  return out;
}

}  // namespace game
