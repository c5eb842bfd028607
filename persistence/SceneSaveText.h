#pragma once
// The four texts under which a scene's placed objects are stored, written and read in one place.
// Objects appear in the same order in all four; numbers are 32-bit floats in general form.
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace game {

// One stored placed object.
struct StoredPlacedObject {
  std::string ItemID;
  std::string ItemUID;
  glm::vec3 Position{0.0f};
  glm::quat Rotation{0.0f, 0.0f, 0.0f, 0.0f};
};

// The four texts of a scene.
struct SceneSaveTexts {
  std::string ids, uids, positions, rotations;
};
SceneSaveTexts SceneSaveWrite(const std::vector<StoredPlacedObject>& objects);
// Entries with an empty identifier are skipped; missing or malformed numbers read as 0.
std::vector<StoredPlacedObject> SceneSaveRead(const SceneSaveTexts& texts);

}  // namespace game
