#pragma once
// The death screen: the respawn countdown (or the respawn button when the player manager waits for
// the player), the advertisement shown each time it opens, and the bookkeeping of how long the life
// that just ended lasted. Opened and closed by the player manager as the panel "Afterdead".
//
//   screen->ReSpawn();     // the respawn button: back at any spawn point, screen hidden
//   screen->ZerarTempo();  // records the ended life's time as the best when it beats it
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEvent.h"

namespace game {

class CharacterSystem;
class InterstitialAd;

class AfterDeadHUD : public eng::Behaviour {
 public:
  VK_COMPONENT(AfterDeadHUD)
  // The ended life is recorded once the countdown is down to this many whole seconds.
  static constexpr int kRecordAtSeconds = 4;

  eng::Ref<eng::ui::Text> SpawnText;
  eng::Ref<eng::GameObject> SpawnButton;
  float TempoVivo = 0.0f;  // the ended life's time, when it was a new best
  bool Zerar = false;      // the survival time is still to be recorded
  std::vector<eng::Ref<eng::GameObject>> Player;  // the objects tagged "Player" when it opened
  eng::Ref<eng::Component> AD;  // the device's advertising component on "ADInit", looked up on opening
  // Runs each time the screen opens (the scene binds the revive offer to it).
  eng::ui::UiEvent<> OnShown;

  void ReSpawn();
  void ZerarTempo();
  void SetZerar(bool value) { Zerar = value; }

  void Awake() override { Zerar = false; }
  void OnEnable() override;
  void Update() override;

  static void Describe(auto& t) {
    t.Field("SpawnText", &AfterDeadHUD::SpawnText);
    t.Field("SpawnButton", &AfterDeadHUD::SpawnButton);
    t.Field("OnShown", &AfterDeadHUD::OnShown);
    t.Method("ReSpawn", &AfterDeadHUD::ReSpawn);
    t.Method("ZerarTempo", &AfterDeadHUD::ZerarTempo);
    t.Method("SetZerar", &AfterDeadHUD::SetZerar);
  }

 private:
  // The body this device plays, not merely the first player body found: on a client that is often
  // another player's.
  CharacterSystem* LocalCharacter() const;
  void Hide();
};

}  // namespace game
