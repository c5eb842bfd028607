// Any text read as an equipment text gives entries in point order that write back unchanged.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "items/InventoryText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto entries = game::ReadEquipmentText(text);
  int previous = -1;
  std::vector<int> values;
  for (const auto& e : entries) {
    if (e.point <= previous) std::abort();
    previous = e.point;
    values.push_back(e.value);
  }
  auto again = game::ReadEquipmentText(game::WriteEquipmentText(values));
  if (again.size() != values.size()) std::abort();
  for (size_t i = 0; i < values.size(); ++i) {
    if (again[i].point != static_cast<int>(i) || again[i].value != values[i]) std::abort();
  }
  return 0;
}
