#pragma once
// Where world copies go and how the host makes them: the ground below a point, the random drop spot
// of a spawner or a dead body, and the three creation requests (through the game's network manager
// when the scene has one, straight through the layer otherwise, as in a test match).
#include <string>

#include <glm/vec3.hpp>

#include "engine/runtime/Random.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Types.h"

namespace eng {
class Component;
class GameObject;
}  // namespace eng

namespace game {

// The draws of spawners and drops, apart from the device's shared sequence, so that adding a spawner
// to a world does not change what every other part of the game draws.
eng::Random& WorldRandom(eng::Runtime& rt);

// Whether this device decides what exists in the world: the host, or a game without the network.
bool DecidesWorld(eng::Runtime& rt);

// How far down the ground is searched for.
inline constexpr float kGroundSearchDistance = 1000.0f;

// The hit point of a ray cast straight down from `point` plus `offset`; the point itself on a miss.
// Triggers and the colliders of `ignore` (and its children) are not ground.
glm::vec3 GroundPosition(eng::Runtime& rt, const glm::vec3& point, const glm::vec3& offset,
                         const eng::GameObject* ignore = nullptr);
// The component's position moved by a random whole step within half its object's scale (x and z),
// then put on the ground. An object of scale 1 always drops at its own position.
glm::vec3 RandomDropPosition(const eng::Component& at, const glm::vec3& offset);
// The same spot before it is put on the ground.
glm::vec3 RandomDropSpot(const eng::Component& at);

// Host only; none (with the layer's or the manager's log line) elsewhere or when the copy cannot be made.
eng::GameObject* SpawnItemCopy(eng::Runtime& rt, const eng::Template& item, int numtag, int num, const glm::vec3& position);
eng::GameObject* SpawnObjectCopy(eng::Runtime& rt, const eng::Template& prefab, const glm::vec3& position);
eng::GameObject* SpawnBackpackCopy(eng::Runtime& rt, const eng::Template& prefab, const std::string& backpackdata,
                                   const glm::vec3& position);
// Lets every device know `prefab` may be created by the host.
void RegisterWorldTemplate(eng::Runtime& rt, const eng::Template& prefab);
// The template whose root is `root` (a catalogue entry's object); empty when none is.
eng::Template TemplateOf(eng::Runtime& rt, const eng::GameObject* root);
// Removes a networked object from every machine (on the host), or a local one from this device.
void DestroyEverywhere(eng::GameObject& obj);

}  // namespace game
