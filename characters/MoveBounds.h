#pragma once
// What the host allows a client to say about where its body is. The owner moves its own body, so
// the host cannot know each step; it can still refuse a place outside the world or farther from
// where it last had the body than the body's top speed covers in the time since (walking, in a car,
// falling), with room for position samples that arrive late or bunched.
#include <optional>

#include <glm/vec3.hpp>

namespace eng {
class Runtime;
}

namespace game::move {

// A body seated in a car moves with it: the fastest car's top speed, in metres a second.
inline constexpr float kVehicleTopSpeed = 50.0f;
// A late sample covers this much more time than the gap between arrivals shows.
inline constexpr float kLatencySeconds = 1.0f;
// Room for a step, a slope or a push between two samples, in metres.
inline constexpr float kSlack = 3.0f;
// How far past the solid scene a body may stand, across and below (the fall guard puts it back
// before that) and above it (jumps, a car's leap).
inline constexpr float kWorldMarginAcross = 20.0f;
inline constexpr float kWorldMarginBelow = 40.0f;
inline constexpr float kWorldMarginAbove = 100.0f;

struct Speeds {
  float across = 0.0f;  // the body's fastest walk, or a car's top speed while seated
  float rise = 0.0f;    // upward: a jump, a ladder
  float fall = 0.0f;    // downward: the motor's fall speed
};

// True when a body that was at `from` `seconds` ago may now be at `to`.
bool WithinReach(const glm::vec3& from, const glm::vec3& to, double seconds, const Speeds& speeds);

struct Box {
  glm::vec3 min{0.0f}, max{0.0f};
};
// The world's bounds on this device: the solid static scene with the margins above, or none when the
// scene has no solid static geometry. Worked out once per scene and again when colliders come or go
// (at most every few seconds).
std::optional<Box> WorldBox(eng::Runtime& rt);
bool InsideWorld(eng::Runtime& rt, const glm::vec3& position);

}  // namespace game::move
