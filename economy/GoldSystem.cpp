/*
 * Keeps the life timer of this device's own body and writes the stored gold into its label. Start
 * decides whether the body is local and launches a routine that, after the delay, calls BeginTimer
 * to show the labels and resume the time stored for this character and scene. From then on Update
 * adds each frame's time and writes it back, so the store stays one step behind at most.
 */
#include "economy/GoldSystem.h"

#include "economy/GoldWallet.h"
#include "economy/LocalPlayerBody.h"
#include "engine/runtime/Routine.h"
#include "engine/runtime/Runtime.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "items/CharacterInventory.h"

namespace game {

namespace {

eng::Routine TempoComecar(GoldSystem& system) {
  co_await eng::WaitSeconds{GoldSystem::kStartDelay};
  system.BeginTimer();
}

void ShowLabel(eng::GameObject* label) {
  if (!label) return;
  if (eng::GameObject* parent = label->transform().parent() ? &label->transform().parent()->gameObject() : nullptr) {
    if (auto* image = parent->GetComponent<eng::ui::Image>()) image->SetEnabled(true);
  }
  if (auto* text = label->GetComponent<eng::ui::Text>()) text->SetEnabled(true);
}

}  // namespace

void GoldSystem::Start() {
  local = IsThisDevicesPlayer(gameObject());
  if (!local) return;  // another player's body: its device keeps its own timer
  comecou = false;
  // The routine waits before it calls BeginTimer, so the label references found below are set by
  // the time they are read.
  runtime().StartRoutine(*this, TempoComecar(*this));
  Tempo = runtime().Find("TempoTexto");
  Gold = runtime().Find("GoldTexto");
  Inventario = gameObject().GetComponent<CharacterInventory>();
  FallGuard();
}

void GoldSystem::BeginTimer() {
  comecou = true;
  ShowLabel(Tempo.Get());
  ShowLabel(Gold.Get());
  eng::KeyValueStore& store = runtime().store();
  const std::string key = LifeTimeKey(store, runtime().scenes().ActiveScene().buildIndex);
  if (store.HasKey(key)) {
    TempoVivo = store.GetFloat(key);
  } else {
    store.SetFloat(key, 0.0f);
  }
}

void GoldSystem::FallGuard() {
  glm::vec3 p = transform().position();
  // Only the height changes: a body at (12, -41, 7) goes to (12, 1, 7).
  if (p.y < kFallFloor) transform().SetPosition(glm::vec3(p.x, kFallRescueHeight, p.z));
}

void GoldSystem::Update() {
  if (!local) return;
  FallGuard();
  eng::KeyValueStore& store = runtime().store();
  if (comecou) {
    // The reset frame changes memory only; the next frame stores 0 plus its own delta.
    if (zerar) {
      TempoVivo = 0.0f;
      zerar = false;
    } else {
      TempoVivo += runtime().time().deltaTime;
      const std::string key = LifeTimeKey(store, runtime().scenes().ActiveScene().buildIndex);
      store.SetFloat(key, TempoVivo);
      store.MarkRunning(key);  // rewritten every frame: it need not cost a commit of its own each time
    }
  }
  if (eng::GameObject* label = Gold.Get()) {
    if (auto* text = label->GetComponent<eng::ui::Text>()) text->text = std::to_string(ReadGold(store));
  }
}

}  // namespace game
