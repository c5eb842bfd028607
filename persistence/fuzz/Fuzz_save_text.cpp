// Any text read as a save text is refused unless it has eleven parts, and a record it gives writes
// back to a text that reads as the very same record.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "persistence/PlayerSaveData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto record = game::GetSaveDataFromText(text);
  const bool elevenParts = std::count(text.begin(), text.end(), '^') == 10;
  if (record.has_value() != elevenParts) std::abort();
  if (!record) return 0;
  const auto again = game::GetSaveDataFromText(game::PlayerSaveDataText(*record));
  if (!again || !(*again == *record)) std::abort();
  return 0;
}
