#pragma once
// What the ray tests shoot at: boxes that write down every "OnHit" package (and every interaction
// message) they receive, in order.
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "characters/DamagePackage.h"
#include "engine/physics/Physics.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Types.h"

namespace game::testing {

class HitRecorder : public eng::Behaviour {
 public:
  VK_COMPONENT(HitRecorder)
  std::vector<DamagePackage> Hits;
  std::vector<std::string> Heard;
  std::vector<eng::GameObject*> From;  // who an interaction message named

  void OnHit(DamagePackage pack) { Hits.push_back(pack); }
  void GetInfo() { Heard.push_back("GetInfo"); }
  void Pickup(eng::Ref<eng::GameObject> who) { Note("Pickup", who); }
  void PickupLocal(eng::Ref<eng::GameObject> who) { Note("PickupLocal", who); }
  void Dialog(eng::Ref<eng::GameObject> who) { Note("Dialog", who); }

  static void Describe(auto& t) {
    t.Method("OnHit", &HitRecorder::OnHit);
    t.Method("GetInfo", &HitRecorder::GetInfo);
    t.Method("Pickup", &HitRecorder::Pickup);
    t.Method("PickupLocal", &HitRecorder::PickupLocal);
    t.Method("Dialog", &HitRecorder::Dialog);
  }

 private:
  void Note(const char* what, const eng::Ref<eng::GameObject>& who) {
    Heard.push_back(what);
    From.push_back(who.Get());
  }
};

// A box (unit size unless told) at `position` that records what it is told.
inline HitRecorder& PlaceTarget(eng::Runtime& rt, const glm::vec3& position, const std::string& tag = "Untagged",
                                eng::Transform* parent = nullptr, const glm::vec3& size = glm::vec3(1.0f)) {
  eng::Runtime::Scope scope(rt);
  eng::GameObject* box = rt.CreateObject("Target", parent);
  box->tag = tag;
  box->transform().SetPosition(position);
  box->AddComponent<eng::BoxCollider>()->Size = size;
  return *box->AddComponent<HitRecorder>();
}

inline std::vector<int> Damages(const HitRecorder& target) {
  std::vector<int> out;
  for (const DamagePackage& p : target.Hits) out.push_back(p.Damage);
  return out;
}

}  // namespace game::testing
