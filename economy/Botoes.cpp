/*
 * Switches the action buttons by what is in hand and mirrors the crosshair detector's flags on
 * screen. The four equipment methods set the buttons and write itemuse back to the detector if it
 * is known; LateUpdate finds that detector, turns its Inventaryfull flag into a timed notice and
 * shows NPCTalk while NPCClose is set.
 */
#include "economy/Botoes.h"

#include "economy/ShopWidgets.h"
#include "engine/runtime/Routine.h"
#include "engine/runtime/Runtime.h"
#include "items/DetectarObjetos_Tesk.h"

namespace game {

using shop::Show;

namespace {

eng::Routine Fade(Botoes& panel) {
  co_await eng::WaitSeconds{Botoes::kFullNoticeSeconds};
  panel.HideFullNotice();
}

}  // namespace

void Botoes::HideFullNotice() { Show(FullInventory, false); }

// After the other updates, so a flag raised this frame is seen this frame.
void Botoes::LateUpdate() {
  DetectarObjetos_Tesk* mira = MiraTiro.Get();
  if (!mira) {
    // Looked up by name until found; the flags are first read on the following update.
    if (eng::GameObject* view = runtime().Find(kDetectorObject)) MiraTiro = view->GetComponent<DetectarObjetos_Tesk>();
    return;
  }
  if (mira->Inventaryfull) {
    // Cleared on reading, so one raise starts one notice and one Fade routine.
    mira->Inventaryfull = false;
    Show(FullInventory, true);
    runtime().StartRoutine(*this, Fade(*this));
  }
  Show(NPCTalk, mira->NPCClose);
}

void Botoes::AtivouUse() {
  if (DetectarObjetos_Tesk* mira = MiraTiro.Get()) mira->itemuse = true;
  Show(Granade, false);
  Show(Axe, false);
  Show(UseButton, true);
  Show(FireButton, false);
  Show(On, false);
  Show(Off, false);
}

void Botoes::DesativouUse() {
  DetectarObjetos_Tesk* mira = MiraTiro.Get();
  Show(Granade, false);
  Show(Axe, false);
  Show(UseButton, false);
  if (!mira) {
    Show(FireButton, true);
    return;
  }
  mira->itemuse = false;
  if (mira->Automatico) Show(FireButton, false);
  // The two marks exclude each other: Off for an automatic weapon, On otherwise.
  Show(On, !mira->Automatico);
  Show(Off, mira->Automatico);
}

void Botoes::Machado() {
  if (DetectarObjetos_Tesk* mira = MiraTiro.Get()) mira->itemuse = false;
  Show(Axe, true);
  Show(Granade, false);
  Show(UseButton, false);
  Show(FireButton, false);
  Show(On, false);
  Show(Off, false);
}

void Botoes::Granada() {
  if (DetectarObjetos_Tesk* mira = MiraTiro.Get()) mira->itemuse = true;
  Show(Granade, true);
  Show(Axe, false);
  Show(UseButton, false);
  Show(FireButton, false);
  Show(On, false);
  Show(Off, false);
}

}  // namespace game
