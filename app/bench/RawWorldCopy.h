#pragma once
// A copy of a device's physics and navigation straight on the libraries: a Bullet world holding the
// same colliders and bodies (its own shapes, made from the world's), a ray-cast vehicle for each car,
// and a Detour crowd on a mesh baked from the same static geometry, with an agent for each of the
// world's navigation agents where it stands now. Stepping it is the work the libraries do for one
// frame, with nothing of ours around it.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/physics/BulletBridge.h"
#include "engine/physics/NavMeshAgent.h"
#include "engine/physics/NavMeshBake.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Ref.h"

namespace app::bench {

class RawWorldCopy {
 public:
  struct Counts {
    int statics = 0;       // static colliders (ground, houses, rocks...)
    int heightFields = 0;  // of the statics
    int meshes = 0;        // of the statics
    int movers = 0;        // kinematic colliders (characters)
    int bodies = 0;        // dynamic bodies
    int vehicles = 0;      // bodies with wheels
    int agents = 0;        // crowd agents
  };

  RawWorldCopy();
  ~RawWorldCopy();
  RawWorldCopy(const RawWorldCopy&) = delete;
  RawWorldCopy& operator=(const RawWorldCopy&) = delete;

  // Copies the device's physics world and bakes the navigation mesh; false with `error` set.
  bool Build(eng::Runtime& rt, std::string* error);
  // Gives each raw agent the goal its agent on the device has now, where that changed.
  void FollowGoals();
  // One frame of `frameDt`: the crowd moves, the characters' colliders follow their agents, and the
  // world steps in fixed steps of `fixedDt` as the device's clock does.
  void Step(float frameDt, float fixedDt);
  const Counts& counts() const { return counts_; }

 private:
  struct Mover {
    btCollisionObject* object = nullptr;
    int agent = -1;          // the crowd agent it follows, or -1
    glm::vec3 offset{0.0f};  // from the agent's position to the collider's
  };
  struct Agent {
    eng::Ref<eng::NavMeshAgent> source;  // empty once it died
    glm::vec3 goal{0.0f};
    bool moving = false;
  };
  btCollisionShape* CloneShape(const eng::physics_detail::ColliderSlot& slot);
  btCollisionObject* AddObject(btCollisionShape* shape, const btCollisionObject& like);
  void AddBody(const eng::physics_detail::BodySlot& body);
  bool BuildCrowd(eng::Runtime& rt, std::string* error);

  // Bullet's group test, and two static things never paired: a level's statics stay out of the
  // narrow phase, as any Bullet program with a large level keeps them.
  struct StaticPairsFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
  } filter_;
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_{&config_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
  btSphereShape placeholder_{0.25f};
  std::vector<std::unique_ptr<btCollisionShape>> shapes_;
  std::vector<std::unique_ptr<btStridingMeshInterface>> meshes_;
  std::deque<std::vector<float>> heights_;
  std::deque<std::vector<glm::vec3>> vertices_;
  std::deque<std::vector<int>> indices_;
  std::vector<std::unique_ptr<btCollisionObject>> objects_;
  std::vector<std::unique_ptr<btVehicleRaycaster>> casters_;
  std::vector<std::unique_ptr<btRaycastVehicle>> vehicles_;
  std::vector<Mover> movers_;
  eng::nav_detail::NavImpl nav_;
  std::vector<Agent> agents_;
  Counts counts_;
};

}  // namespace app::bench
