#pragma once
// The action buttons of the in-game display: which of use, fire (with its fire-mode marks), axe and
// grenade show follows what the hands hold; the inventory-full notice shows for two seconds when the
// inventory raises it on the crosshair detector.
#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"

namespace game {

class DetectarObjetos_Tesk;

class Botoes : public eng::Behaviour {
 public:
  VK_COMPONENT(Botoes)
  static constexpr float kFullNoticeSeconds = 2.0f;
  static constexpr const char* kDetectorObject = "FPSItemView";

  eng::Ref<eng::GameObject> UseButton, FireButton, On, Off, Axe, Granade, NPCTalk, FullInventory;
  eng::Ref<DetectarObjetos_Tesk> MiraTiro;

  // Called when the equipment in hand becomes active: a usable item, a firearm, a melee weapon, a
  // throwable.
  void AtivouUse();
  void DesativouUse();
  void Machado();
  void Granada();

  void LateUpdate() override;

  static void Describe(auto& t) {
    t.Field("UseButton", &Botoes::UseButton);
    t.Field("FireButton", &Botoes::FireButton);
    t.Field("On", &Botoes::On);
    t.Field("Off", &Botoes::Off);
    t.Field("Axe", &Botoes::Axe);
    t.Field("Granade", &Botoes::Granade);
    t.Field("NPCTalk", &Botoes::NPCTalk);
    t.Field("FullInventory", &Botoes::FullInventory);
    t.Method("AtivouUse", &Botoes::AtivouUse);
    t.Method("DesativouUse", &Botoes::DesativouUse);
    t.Method("Machado", &Botoes::Machado);
    t.Method("Granada", &Botoes::Granada);
  }

  // Internal: the end of the notice's two seconds.
  void HideFullNotice();
};

}  // namespace game
