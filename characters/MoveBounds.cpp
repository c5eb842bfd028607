/*
 * Answers two questions about a reported position: could the body have got there in the time, and
 * is it within the scene's bounds. The first is plain arithmetic on the arguments. The second
 * measures the static geometry and keeps the box in the runtime's state, so repeated checks need
 * not walk the vertices again.
 */
#include "characters/MoveBounds.h"

#include <algorithm>
#include <string>

#include <glm/geometric.hpp>

#include "engine/physics/PhysicsWorld.h"
#include "engine/runtime/Runtime.h"

namespace game::move {
namespace {

// Colliders that come and go (items, placed walls) are looked at again no sooner than this.
constexpr double kRecheckSeconds = 5.0;

struct WorldBoxCache {
  std::string scene;
  size_t colliders = 0;
  double at = -1.0;
  // Empty is a cached answer too: the scene was measured and had no solid geometry.
  std::optional<Box> box;
};

std::optional<Box> Measure(eng::PhysicsWorld& physics) {
  const eng::WorldTriangles solid = physics.StaticGeometry();
  if (solid.vertices.empty()) return std::nullopt;
  Box box{solid.vertices.front(), solid.vertices.front()};
  for (const glm::vec3& v : solid.vertices) {
    box.min = glm::min(box.min, v);
    box.max = glm::max(box.max, v);
  }
  box.min -= glm::vec3(kWorldMarginAcross, kWorldMarginBelow, kWorldMarginAcross);
  box.max += glm::vec3(kWorldMarginAcross, kWorldMarginAbove, kWorldMarginAcross);
  return box;
}

}  // namespace

bool WithinReach(const glm::vec3& from, const glm::vec3& to, double seconds, const Speeds& speeds) {
  // Negative time counts as zero, so the latency allowance remains. At 5 m/s across and 1 second,
  // the reach is 5 × 2 + 3 = 13 metres.
  const float t = static_cast<float>(std::max(seconds, 0.0)) + kLatencySeconds;
  const glm::vec3 d = to - from;
  const float across = glm::length(glm::vec2(d.x, d.z));
  // Written as a negated comparison so that a not-a-number distance is refused; the height tests
  // below fail on one as well.
  if (!(across <= speeds.across * t + kSlack)) return false;
  if (d.y > 0.0f) return d.y <= speeds.rise * t + kSlack;
  return -d.y <= speeds.fall * t + kSlack;
}

std::optional<Box> WorldBox(eng::Runtime& rt) {
  auto* physics = rt.GetModule<eng::PhysicsWorld>();
  if (!physics) return std::nullopt;
  WorldBoxCache& cache = rt.State<WorldBoxCache>();
  const std::string& scene = rt.scenes().ActiveScene().name;
  const double now = rt.time().time;
  // A new scene is measured at once, a changed collider count only after the wait: measured at 10
  // s with a wall added at 12 s, the box is renewed by the first call from 15 s on.
  const bool stale = cache.at < 0.0 || cache.scene != scene ||
                     (physics->ColliderCount() != cache.colliders && now - cache.at >= kRecheckSeconds);
  if (stale) {
    cache.scene = scene;
    cache.colliders = physics->ColliderCount();
    cache.at = now;
    cache.box = Measure(*physics);
  }
  return cache.box;
}

bool InsideWorld(eng::Runtime& rt, const glm::vec3& p) {
  const std::optional<Box> box = WorldBox(rt);
  // Without bounds there is nothing to judge by, so every position passes.
  if (!box) return true;
  return p.x >= box->min.x && p.y >= box->min.y && p.z >= box->min.z && p.x <= box->max.x && p.y <= box->max.y &&
         p.z <= box->max.z;
}

}  // namespace game::move
