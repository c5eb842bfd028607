// Any text read as an inventory text either is refused or gives slots that write back to a text which
// reads again as the very same slots.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "items/InventoryText.h"

namespace {
bool KnownIds(std::string_view id) { return id.size() >= 2 && id[0] == 'Q' && id[1] == 'N'; }

bool Same(const std::vector<game::InventoryTextSlot>& a, const std::vector<game::InventoryTextSlot>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].itemId != b[i].itemId || a[i].count != b[i].count || a[i].tag != b[i].tag || a[i].shortcut != b[i].shortcut) {
      return false;
    }
  }
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (int lists : {3, 4}) {
    auto slots = game::ReadInventoryText(text, lists, KnownIds);
    if (!slots) continue;
    // Identifiers with the format's separators cannot come out of a read.
    for (const auto& s : *slots) {
      if (s.itemId.find_first_of("|,") != std::string::npos) std::abort();
    }
    auto again = game::ReadInventoryText(game::WriteInventoryText(*slots), lists, KnownIds);
    if (!again || !Same(*slots, *again)) std::abort();
  }
  return 0;
}
