#pragma once
// A placing tool held in first person (a wall, a storage box, a trap): a preview follows the
// crosshair over placing areas that accept the tool's keys, and firing asks the host to build the
// placed object there, taking one of the item from the owner's inventory.
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "characters/FPSItemUsing.h"
#include "engine/scene/FieldCodec.h"

namespace game {

class PlacingArea;

// Where the placement ray met an accepting placing area; `hit` is false when it met none.
struct PlacingHit {
  bool hit = false;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  float distance = 0.0f;
};

class FPSItemPlacing : public FPSItemUsing {
 public:
  VK_COMPONENT(FPSItemPlacing)
  eng::Template ItemIndicator;  // the preview; `Item` (from the base) is the placed object
  bool PlacingNormal = true;
  eng::AudioClipAsset SoundPlaced;
  float Ranged = 4.0f;
  std::vector<std::string> KeyPair{std::string()};
  eng::Ref<eng::GameObject> preplacingObject;
  eng::Ref<eng::GameObject> objectToSnap;

  FPSItemPlacing() { FireRate = 0.1f; }

  void OnAction() override;
  PlacingHit GoundPlacing();
  // Where and how the placed object stands for a ray result (the snapping area's own when one was met).
  glm::vec3 PlacedPosition(const PlacingHit& hit) const;
  glm::quat PlacedRotation(const PlacingHit& hit) const;
  // Rotation that turns the forward axis along `normal`.
  static glm::quat LookAlong(const glm::vec3& normal);

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  static void Describe(auto& t) {
    FPSItemUsing::Describe(t);
    t.Field("ItemIndicator", &FPSItemPlacing::ItemIndicator);
    t.Field("PlacingNormal", &FPSItemPlacing::PlacingNormal);
    t.Field("SoundPlaced", &FPSItemPlacing::SoundPlaced);
    t.Field("Ranged", &FPSItemPlacing::Ranged);
    t.Field("KeyPair", &FPSItemPlacing::KeyPair);
  }
};

}  // namespace game
