/*
 * Gives each test a runtime of its own with a physics world installed, and keeps that runtime
 * current through a scope while the fixture lives. Box and Sphere add named objects whose
 * colliders are ready for queries at once, and Steps moves time on by whole fixed steps.
 */
#pragma once
// A device with a physics world and helpers that build the small scenes the tests need.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/Physics.h"
#include "engine/runtime/Runtime.h"

namespace phys_test {

inline eng::RuntimeOptions QuietOptions() {
  eng::RuntimeOptions o;
  o.dataDir = VK_DATA_DIR;
  o.echoLevel = eng::LogLevel::Off;
  return o;
}

class PhysicsFixture : public ::testing::Test {
 protected:
  PhysicsFixture() : rt(QuietOptions()), scope(rt) {
    eng::RegisterPhysicsTypes();
    world = &rt.AddModule<eng::PhysicsWorld>(rt);
  }

  eng::GameObject* Box(const std::string& name, const glm::vec3& pos, const glm::vec3& size = glm::vec3(1.0f),
                       int layer = 0) {
    eng::GameObject* o = rt.CreateObject(name);
    o->layer = layer;
    o->transform().SetPosition(pos);
    o->AddComponent<eng::BoxCollider>()->Size = size;
    // Size was changed after the collider was added, so the world is told to take up the new
    // shape.
    world->RefreshCollider(*o->GetComponent<eng::BoxCollider>());
    return o;
  }

  eng::GameObject* Sphere(const std::string& name, const glm::vec3& pos, float radius = 0.5f) {
    eng::GameObject* o = rt.CreateObject(name);
    o->transform().SetPosition(pos);
    auto* s = o->AddComponent<eng::SphereCollider>();
    s->Radius = radius;
    world->RefreshCollider(*s);
    return o;
  }

  void Steps(int n) {
    for (int i = 0; i < n; ++i) rt.Step(rt.time().fixedDeltaTime);
  }

  // Must stay above scope: members are built in this order and destroyed in reverse, so the scope
  // ends before its runtime.
  eng::Runtime rt;
  eng::Runtime::Scope scope;
  eng::PhysicsWorld* world = nullptr;
};

}  // namespace phys_test
