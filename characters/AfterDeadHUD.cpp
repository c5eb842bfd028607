/*
 * Opening the screen arms the recording flag, collects the tagged bodies and requests the
 * advertisement before OnShown runs. Update then redraws the countdown or button from the player
 * manager's state and, near the end of the countdown, calls ZerarTempo, which compares two times
 * held in the device's store. ReSpawn asks the playing body to return, then hides the panel.
 */
#include "characters/AfterDeadHUD.h"

#include <cmath>

#include "characters/CharacterSystem.h"
#include "core/InterstitialAd.h"
#include "core/Quarnel.h"
#include "economy/GoldSystem.h"
#include "economy/GoldWallet.h"
#include "economy/LocalPlayerBody.h"
#include "engine/runtime/Format.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scenes.h"
#include "engine/store/KeyValueStore.h"
#include "network/PlayerManager.h"
#include "network/PlayerSeams.h"

namespace game {
namespace {

constexpr const char* kAdObjectName = "ADInit";

void SetShown(eng::GameObject* obj, bool shown) {
  if (obj && obj->activeSelf() != shown) obj->SetActive(shown);
}

}  // namespace

void AfterDeadHUD::OnEnable() {
  eng::Runtime& rt = runtime();
  // Dropped first, so a missing ad object leaves AD empty instead of keeping the one from an
  // earlier opening.
  AD.Reset();
  InterstitialAd* ad = nullptr;
  if (eng::GameObject* ads = rt.Find(kAdObjectName)) ad = ads->GetComponent<InterstitialAd>();
  if (ad) AD = dynamic_cast<eng::Component*>(ad);
  Zerar = true;
  Player.clear();
  for (eng::GameObject* body : rt.FindGameObjectsWithTag("Player")) Player.emplace_back(body);
  if (ad) ad->ShowAd(true);
  OnShown.Invoke();
}

void AfterDeadHUD::Update() {
  PlayerManager* players = FindAndKeep(runtime(), Quarnel(runtime()).playerManager);
  if (!players) return;
  const int secondsLeft = static_cast<int>(players->respawnTimer);  // truncated, as the text shows it
  if (players->AutoRespawn) {
    if (eng::ui::Text* text = SpawnText.Get()) text->text = "respawn in " + std::to_string(secondsLeft) + " second";
    SetShown(SpawnButton.Get(), false);
  } else {
    if (eng::ui::Text* text = SpawnText.Get()) text->text.clear();
    SetShown(SpawnButton.Get(), true);
  }
  // Checked in both respawn modes. The seconds are truncated, so a timer of 4.9 reads as 4 and
  // already passes: the limit is anything under 5 seconds.
  if (secondsLeft <= kRecordAtSeconds && Zerar) ZerarTempo();
}

CharacterSystem* AfterDeadHUD::LocalCharacter() const {
  eng::Runtime& rt = runtime();
  if (PlayerManager* players = Quarnel(rt).playerManager.Get()) {
    if (CharacterSystem* body = players->PlayingCharacter.Get()) return body;
  }
  // Fallback when the manager has no playing character. IsMine alone does not settle it; the body
  // must also be this device's player.
  for (CharacterSystem* body : rt.FindObjectsOfType<CharacterSystem>(true)) {
    if (body->IsMine && IsThisDevicesPlayer(body->gameObject())) return body;
  }
  return nullptr;
}

void AfterDeadHUD::ZerarTempo() {
  eng::Runtime& rt = runtime();
  eng::Log& log = rt.log();
  // The life timer that restarts is this device's own: another player's body keeps no timer here.
  if (CharacterSystem* body = LocalCharacter()) {
    if (auto* timer = body->gameObject().GetComponent<GoldSystem>()) timer->zerar = true;
  }
  eng::KeyValueStore& store = rt.store();
  const int scene = rt.scenes().ActiveScene().buildIndex;
  const std::string lifeKey = LifeTimeKey(store, scene);
  const std::string bestKey = BestTimeKey(store, scene);
  // Seeded with zero, so a first life of any positive length beats it.
  if (!store.HasKey(bestKey)) store.SetFloat(bestKey, 0.0f);
  const float life = store.GetFloat(lifeKey);
  const float best = store.GetFloat(bestKey);
  log.Info("Tempo Vivo " + eng::fmt::FormatFloat(TempoVivo));
  log.Info("Tempo total" + eng::fmt::FormatFloat(best));
  log.Info("Tempo Atual" + eng::fmt::FormatFloat(life));
  // A tie keeps the old best. With a best of 120, a life of 150 makes the best 150 and the stored
  // life 0; a life of 90 changes neither key.
  if (life > best) {
    TempoVivo = life;
    store.SetFloat(bestKey, life);
    store.SetFloat(lifeKey, 0.0f);
    log.Info("Funcionou");
  }
}

void AfterDeadHUD::ReSpawn() {
  if (PlayerManager* players = FindAndKeep(runtime(), Quarnel(runtime()).playerManager)) {
    if (CharacterSystem* body = players->PlayingCharacter.Get()) body->ReSpawn(-1);
  }
  Hide();
}

void AfterDeadHUD::Hide() {
  const std::string& name = gameObject().name;
  for (PanelSwitch* panels : runtime().FindObjectsOfType<PanelSwitch>(true)) {
    if (panels->HasPanel(name)) {
      panels->ClosePanel(name);
      break;
    }
  }
  // Also covers a screen that no PanelSwitch lists; if ClosePanel already turned the object off,
  // this does nothing.
  SetShown(&gameObject(), false);
}

}  // namespace game
