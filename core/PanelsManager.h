#pragma once
// Named panels: a set of screens addressed by the names of their objects, one current at a time,
// each remembering the panel shown before it. The main menu and the in-game display extend it.
//
//   menu->OpenPanelByName("LoadCharacter");  // closes every other page
//   menu->OpenPreviousPanel();               // back to the page shown before
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"
#include "network/PlayerSeams.h"

namespace eng {
class Animator;
}

namespace game {

class PanelInstance : public eng::Behaviour {
 public:
  VK_COMPONENT(PanelInstance)
  eng::Ref<PanelInstance> PanelBefore;
  eng::Ref<eng::Animator> runtimeAnim;
  bool isClosed = false;
  bool hasAnimator = false;
  bool Loja = false;  // a shop panel: shows Demo and hides Person while it is shown
  eng::Ref<eng::GameObject> Demo;
  eng::Ref<eng::GameObject> Person;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  // Shows (true) or closes (false) the page; its animation's "Open" follows.
  void OpenPanel(bool active);
  void Closed() { isClosed = true; }

  static void Describe(auto& t) {
    t.Field("Loja", &PanelInstance::Loja);
    t.Field("Demo", &PanelInstance::Demo);
    t.Field("Person", &PanelInstance::Person);
    t.Method("Closed", &PanelInstance::Closed);
  }

 private:
  void SetOpen(bool open);
  void SwapShopObjects(bool shown);
};

class PanelsManager : public eng::Behaviour, public PanelSwitch {
 public:
  VK_COMPONENT(PanelsManager)
  std::vector<eng::Ref<PanelInstance>> Pages;
  eng::Ref<PanelInstance> currentPanel;

  void Awake() override;
  void OpenPanel(PanelInstance* page);
  void OpenPanelByName(const std::string& name);
  void OpenPanelByNameNoPreviousSave(const std::string& name);
  void OpenPreviousPanel();
  // Opens the named page unless it is the current one, which it closes; true when it opened it.
  bool TogglePanelByName(const std::string& name);
  void ClosePanelByName(const std::string& name);
  void ClosePanel(PanelInstance* page);
  bool IsPanelOpened(const std::string& name) const;
  void CloseAllPanels();
  void DisableAllPanels();
  void CloseAllPanelsInTheScene();
  PanelInstance* FindPage(const std::string& name) const;
  // The current page's name, or "" with none.
  std::string CurrentPanelName() const;

  // PanelSwitch: the in-game display's panels by name, for the player manager.
  bool HasPanel(const std::string& name) const override { return FindPage(name) != nullptr; }
  bool IsPanelOpen(const std::string& name) const override { return IsPanelOpened(name); }
  void OpenPanel(const std::string& name) override { OpenPanelByName(name); }
  void ClosePanel(const std::string& name) override { ClosePanelByName(name); }

  static void Describe(auto& t) {
    t.Field("Pages", &PanelsManager::Pages);
    t.Method("OpenPanelByName", &PanelsManager::OpenPanelByName);
    t.Method("OpenPanelByNameNoPreviousSave", &PanelsManager::OpenPanelByNameNoPreviousSave);
    t.Method("OpenPreviousPanel", &PanelsManager::OpenPreviousPanel);
    t.Method("ClosePanelByName", &PanelsManager::ClosePanelByName);
    t.Method("TogglePanel", &PanelsManager::TogglePanelFromButton);
    t.Method("CloseAllPanels", &PanelsManager::CloseAllPanels);
  }
  void TogglePanelFromButton(const std::string& name) { TogglePanelByName(name); }

 private:
  void Show(PanelInstance& page, bool rememberPrevious);
};

}  // namespace game
