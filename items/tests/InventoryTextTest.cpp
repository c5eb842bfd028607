/*
 * Checks the text forms of an inventory and of worn equipment without any game world, passing the
 * catalogue in as a predicate. An inventory text holds parallel lists separated by bars:
 * identifiers, counts, tags and shortcuts, where entries at the same position form one slot.
 * Results are flattened to strings or pairs so that a whole reading is compared at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "items/InventoryText.h"

namespace game {
namespace {

// An identifier refused here loses its whole column: in `QN9,QN2,` with counts `1,25,` QN2 still
// gets 25.
bool KnownQN(std::string_view id) { return id == "QN0" || id == "QN2" || id == "QN7"; }

std::string Describe(const std::vector<InventoryTextSlot>& slots) {
  std::string out;
  for (const auto& s : slots) out += s.itemId + ":" + std::to_string(s.count) + ":" + std::to_string(s.tag) + ":" + std::to_string(s.shortcut) + " ";
  return out;
}

TEST(InventoryTextRead, Cases) {
  struct Case {
    const char* text;
    // The number of lists wanted. Fewer in the text refuse it, while extra ones are ignored; with
    // 3, shortcuts come out as -1.
    int lists;
    bool read;          // false: the text is refused and the inventory stays as it was
    const char* slots;  // what was read
  };
  // The empty piece after a list's last comma still serves one entry and reads as 0. With counts
  // `5,` QN0 gets 5, QN2 gets 0, and QN7 finds nothing, which ends the reading.
  const Case cases[] = {
      {"|||", 4, true, ""},
      {"", 4, false, ""},
      {"QN7,QN2,|1,25,|30,-1,|1,0,", 4, true, "QN7:1:30:1 QN2:25:-1:0 "},
      {"QN7,QN2,|1,25,|30,-1,", 4, false, ""},                      // three parts, whole inventory wanted
      {"QN7,QN2,|1,25,|30,-1,", 3, true, "QN7:1:30:-1 QN2:25:-1:-1 "},  // backpack: no quick-bar list
      {"QN7,QN2,|1,25,|30,-1,|1,0,", 3, true, "QN7:1:30:-1 QN2:25:-1:-1 "},
      {"QN9,QN2,|1,25,|30,-1,|1,0,", 4, true, "QN2:25:-1:0 "},       // not in the catalogue
      {",,QN2,|1,2,3,|4,5,6,|7,8,9,", 4, true, "QN2:3:6:9 "},        // empty identifiers
      {"QN2,|x,|-1,|zz,", 4, true, "QN2:0:-1:0 "},                  // non-numbers read as 0
      {"QN2,|99999999999,|-1,|0,", 4, true, "QN2:0:-1:0 "},         // overflow reads as 0
      {"QN2,|+5,| 3,|0x1,", 4, true, "QN2:5:3:0 "},  // signs and spaces read as the number does
      {"QN0,QN2,QN7,|5,|1,2,3,|1,2,3,", 4, true, "QN0:5:1:1 QN2:0:2:2 "},  // a short list stops reading
      {"QN0,QN2,QN7,|5,6,7,|1,2,3,|1,", 4, true, "QN0:5:1:1 QN2:6:2:0 "},
      {"QN0QN2|1|2|3", 4, true, ""},                                 // missing commas: one unknown id
      {"QN2,|5,|-1,|0,|extra|parts", 4, true, "QN2:5:-1:0 "},
      {"||||||", 4, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto slots = ReadInventoryText(c.text, c.lists, KnownQN);
    // A refused text and an empty inventory differ: `|||` gives a value with no slots, an empty
    // string gives no value.
    ASSERT_EQ(slots.has_value(), c.read);
    if (slots) {
      EXPECT_EQ(Describe(*slots), c.slots);
    }
  }
}

TEST(InventoryTextRead, ThousandsOfEntriesAndOversizedTexts) {
  std::string ids, counts, tags, shortcuts;
  for (int i = 0; i < 5000; ++i) {
    ids += "QN2,";
    counts += "1,";
    tags += "-1,";
    shortcuts += "-1,";
  }
  // The joined text is 60003 characters long, so the length limit must not fall below that.
  auto slots = ReadInventoryText(ids + "|" + counts + "|" + tags + "|" + shortcuts, 4, KnownQN);
  ASSERT_TRUE(slots.has_value());
  EXPECT_EQ(slots->size(), 5000u);

  std::string huge(kMaxInventoryTextLength + 1, ',');
  // With this bar and the three added below there are enough lists, so the refusal comes from the
  // length alone.
  huge[0] = '|';
  EXPECT_FALSE(ReadInventoryText(huge + "|||", 4, KnownQN).has_value());
}

TEST(InventoryTextWrite, FormatAndRoundTrip) {
  EXPECT_EQ(WriteInventoryText({}), "|||");
  std::vector<InventoryTextSlot> slots = {{"QN7", 1, 30, 1}, {"QN2", 25, -1, 0}};
  const std::string text = WriteInventoryText(slots);
  EXPECT_EQ(text, "QN7,QN2,|1,25,|30,-1,|1,0,");
  auto back = ReadInventoryText(text, 4, KnownQN);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(Describe(*back), Describe(slots));
}

TEST(EquipmentText, ReadAndWrite) {
  struct Case {
    const char* text;
    std::vector<std::pair<int, int>> entries;
  };
  // Unlike inventory counts, unreadable or overflowing entries are skipped instead of read as 0,
  // and later entries keep their position: `,,7` sets point 2. A value of -1 is kept, and 999 is
  // not checked against a catalogue here.
  const Case cases[] = {
      {"12,-1,-1,3,", {{0, 12}, {1, -1}, {2, -1}, {3, 3}}},
      {"5,-1,", {{0, 5}, {1, -1}}},
      {"", {}},
      {",,7", {{2, 7}}},
      {"a,1.5,999,", {{2, 999}}},
      {"99999999999,4,", {{1, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::pair<int, int>> got;
    for (const auto& e : ReadEquipmentText(c.text)) got.emplace_back(e.point, e.value);
    EXPECT_EQ(got, c.entries);
  }
  EXPECT_EQ(WriteEquipmentText({12, -1, -1, 3}), "12,-1,-1,3,");
  EXPECT_EQ(WriteEquipmentText({}), "");
}

}  // namespace
}  // namespace game
