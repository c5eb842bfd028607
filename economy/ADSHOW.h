#pragma once
// Shows an interstitial each time its object is enabled: the loading one or the plain one.
#include "economy/AdmobTesk.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace game {

class ADSHOW : public eng::Behaviour {
 public:
  VK_COMPONENT(ADSHOW)
  eng::Ref<AdmobTesk> AD;
  bool Loading = false;

  void OnEnable() override {
    eng::GameObject* init = runtime().Find(AdmobTesk::kObjectName);
    if (!init) return;
    AD = init->GetComponent<AdmobTesk>();
    if (AdmobTesk* ad = AD.Get()) ad->ShowAd(Loading);
  }

  static void Describe(auto& t) { t.Field("Loading", &ADSHOW::Loading); }
};

}  // namespace game
