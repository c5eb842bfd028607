/*
 * Packs placed objects into four parallel texts and unpacks them again; the n-th entry of each
 * text belongs to the n-th object. The identifiers decide how many objects come back. The other
 * texts only fill in fields, and one that is too short leaves the defaults.
 */
#include "persistence/SceneSaveText.h"

#include "engine/runtime/Format.h"

namespace game {

namespace {

// What follows the last separator is a part too: "a]b]" gives "a", "b" and "", and an empty text
// gives one empty part.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : text) {
    if (c == separator) {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  return parts;
}

float Number(const std::string& text) { return eng::fmt::ParseFloat(text).value_or(0.0f); }

}  // namespace

SceneSaveTexts SceneSaveWrite(const std::vector<StoredPlacedObject>& objects) {
  using eng::fmt::FormatFloat;
  SceneSaveTexts t;
  for (const StoredPlacedObject& o : objects) {
    t.ids += o.ItemID + "]";
    t.uids += o.ItemUID + "]";
    t.positions += FormatFloat(o.Position.x) + "]" + FormatFloat(o.Position.y) + "]" + FormatFloat(o.Position.z) + "[";
    t.rotations += FormatFloat(o.Rotation.x) + "]" + FormatFloat(o.Rotation.y) + "]" + FormatFloat(o.Rotation.z) + "]" +
                   FormatFloat(o.Rotation.w) + "[";
  }
  return t;
}

std::vector<StoredPlacedObject> SceneSaveRead(const SceneSaveTexts& texts) {
  const std::vector<std::string> ids = Split(texts.ids, ']');
  const std::vector<std::string> uids = Split(texts.uids, ']');
  const std::vector<std::string> positions = Split(texts.positions, '[');
  const std::vector<std::string> rotations = Split(texts.rotations, '[');
  std::vector<StoredPlacedObject> objects;
  for (size_t i = 0; i < ids.size(); ++i) {
    // Drops the empty part after the closing "]". An empty entry in the middle is skipped without
    // shifting the rest: in "A]]B]", B still takes index 2 of the other texts.
    if (ids[i].empty()) continue;
    StoredPlacedObject o;
    o.ItemID = ids[i];
    if (i < uids.size()) o.ItemUID = uids[i];
    if (i < positions.size()) {
      const std::vector<std::string> p = Split(positions[i], ']');
      if (p.size() >= 3) o.Position = {Number(p[0]), Number(p[1]), Number(p[2])};
    }
    if (i < rotations.size()) {
      const std::vector<std::string> r = Split(rotations[i], ']');
      // The text holds x, y, z, w, but this constructor takes w first.
      if (r.size() >= 4) o.Rotation = glm::quat(Number(r[3]), Number(r[0]), Number(r[1]), Number(r[2]));
    }
    objects.push_back(o);
  }
  return objects;
}

}  // namespace game
