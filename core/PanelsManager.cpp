/*
 * Switches between named pages so that opening one closes the rest. Opening by pointer, by name or
 * by toggle ends in Show, which records the previous page, makes the new one current, closes all
 * and opens it. PanelBefore links the pages into a path that OpenPreviousPanel walks back.
 */
#include "core/PanelsManager.h"

#include "engine/anim/Animator.h"
#include "engine/runtime/Runtime.h"

namespace game {

// ---- one page --------------------------------------------------------------------------------------

void PanelInstance::Start() {
  runtimeAnim = gameObject().GetComponent<eng::Animator>();
  hasAnimator = runtimeAnim.Get() != nullptr;
}

void PanelInstance::OnEnable() {
  if (Loja) SwapShopObjects(true);
}

void PanelInstance::OnDisable() {
  if (Loja) SwapShopObjects(false);
}

void PanelInstance::SwapShopObjects(bool shown) {
  if (eng::GameObject* demo = Demo.Get()) demo->SetActive(shown);
  if (eng::GameObject* person = Person.Get()) person->SetActive(!shown);
}

void PanelInstance::SetOpen(bool open) {
  // Looked up afresh rather than read from runtimeAnim, which Start fills: the manager's Awake may
  // open a page before that.
  eng::Animator* anim = gameObject().GetComponent<eng::Animator>();
  if (anim && anim->enabled()) anim->SetBool("Open", open);
}

void PanelInstance::OpenPanel(bool active) {
  if (!active) {
    isClosed = true;
    gameObject().SetActive(false);
    SetOpen(false);
    return;
  }
  isClosed = false;
  gameObject().SetActive(true);
  SetOpen(true);
}

// ---- the set ---------------------------------------------------------------------------------------

void PanelsManager::Awake() {
  // Goes through Show, so the first page also becomes the current one and the others are closed.
  if (!Pages.empty() && Pages.front()) OpenPanel(Pages.front().Get());
}

PanelInstance* PanelsManager::FindPage(const std::string& name) const {
  for (const auto& page : Pages) {
    if (page && page->gameObject().name == name) return page.Get();
  }
  return nullptr;
}

std::string PanelsManager::CurrentPanelName() const {
  return currentPanel ? currentPanel->gameObject().name : std::string();
}

void PanelsManager::Show(PanelInstance& page, bool rememberPrevious) {
  // Must precede the next line, or the page would record itself instead of the one being left.
  if (rememberPrevious) page.PanelBefore = currentPanel;
  currentPanel = &page;
  CloseAllPanels();
  page.OpenPanel(true);
}

void PanelsManager::OpenPanel(PanelInstance* page) {
  if (page) Show(*page, true);
}

void PanelsManager::OpenPanelByName(const std::string& name) { OpenPanel(FindPage(name)); }

void PanelsManager::OpenPanelByNameNoPreviousSave(const std::string& name) {
  if (PanelInstance* page = FindPage(name)) Show(*page, false);
}

// PanelBefore is not rewritten on the way back, so repeated calls go further. After Welcome,
// LoadCharacter, NewCharacter, the first call shows LoadCharacter, the second Welcome, and a third
// does nothing.
void PanelsManager::OpenPreviousPanel() {
  PanelInstance* current = currentPanel.Get();
  PanelInstance* previous = current ? current->PanelBefore.Get() : nullptr;
  if (!previous) return;
  CloseAllPanels();
  previous->OpenPanel(true);
  currentPanel = previous;
}

bool PanelsManager::TogglePanelByName(const std::string& name) {
  PanelInstance* page = FindPage(name);
  if (!page) return false;
  if (page != currentPanel.Get()) {
    Show(*page, true);
    return true;
  }
  // This empties currentPanel, so toggling the same name again opens the page.
  ClosePanel(page);
  return false;
}

void PanelsManager::ClosePanelByName(const std::string& name) { ClosePanel(FindPage(name)); }

void PanelsManager::ClosePanel(PanelInstance* page) {
  if (!page) return;
  currentPanel = nullptr;
  page->OpenPanel(false);
}

bool PanelsManager::IsPanelOpened(const std::string& name) const {
  PanelInstance* page = FindPage(name);
  return page && page->gameObject().activeSelf();
}

// Leaves currentPanel alone; Show has already set it when it calls this.
void PanelsManager::CloseAllPanels() {
  for (const auto& page : Pages) {
    if (page) page->OpenPanel(false);
  }
}

// Only hides the objects: isClosed and the animation's "Open" keep their values, unlike in
// CloseAllPanels.
void PanelsManager::DisableAllPanels() {
  for (const auto& page : Pages) {
    if (page) page->gameObject().SetActive(false);
  }
}

void PanelsManager::CloseAllPanelsInTheScene() {
  for (PanelsManager* manager : runtime().FindObjectsOfType<PanelsManager>()) manager->CloseAllPanels();
}

}  // namespace game
