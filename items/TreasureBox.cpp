#include "items/TreasureBox.h"

#include "engine/scene/GameObject.h"
#include "items/ItemData.h"
#include "items/ItemDropAfterDead.h"
#include "items/ItemSpawner.h"
#include "items/WorldSpawn.h"

namespace game {

void TreasureBox::Awake() {
  // The damage model hands a breaking piece of furniture's death to its loot.
  Furniture = true;
  for (const auto& entry : Item) {
    if (entry) RegisterWorldTemplate(runtime(), TemplateOf(runtime(), &entry->gameObject()));
  }
}

void TreasureBox::Spawn() {
  eng::Runtime& rt = runtime();
  if (!DecidesWorld(rt)) return;
  const int r = WorldRandom(rt).Range(0, 100);
  if (Item.empty() || !DropWins(DropRate, r)) return;
  ItemData* entry = Item[static_cast<size_t>(WorldRandom(rt).Range(0, static_cast<int>(Item.size())))].Get();
  if (!entry) return;
  // The loot keeps its template's count and tag; it lands where the box stood, not on its lid.
  const glm::vec3 above = transform().position() + glm::vec3(0.0f, 1.0f, 0.0f);
  SpawnObjectCopy(rt, TemplateOf(rt, &entry->gameObject()), GroundPosition(rt, above, Offset, &gameObject()));
}

}  // namespace game
