#pragma once
// The menu's settings panel: resolution, fullscreen, mouse sensitivity and volume, read from the
// settings file when the panel is shown and written back by its Save button. Window changes apply at
// the next start; the file is the one the game was started with (SettingsFileOf).
#include <string>

#include "app/PlayerSettings.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace app {

// The settings file this device runs with; main sets it, the panel reads and writes it.
struct SettingsFile {
  std::string path;
};
inline SettingsFile& SettingsFileOf(eng::Runtime& rt) { return rt.State<SettingsFile>(); }

class SettingsPanel : public eng::Behaviour {
 public:
  VK_COMPONENT(SettingsPanel)
  eng::Ref<eng::ui::InputField> Resolution;
  eng::Ref<eng::ui::Text> Fullscreen;  // the toggle's label
  eng::Ref<eng::ui::InputField> MouseSensitivity;
  eng::Ref<eng::ui::InputField> Volume;
  eng::Ref<eng::ui::Text> Message;

  void OnEnable() override;
  void ToggleFullscreen();
  // Checks every field; writes the file only when all are good, and says what was wrong otherwise.
  void Save();
  const PlayerSettings& settings() const { return settings_; }

  static void Describe(auto& t) {
    t.Field("Resolution", &SettingsPanel::Resolution);
    t.Field("Fullscreen", &SettingsPanel::Fullscreen);
    t.Field("MouseSensitivity", &SettingsPanel::MouseSensitivity);
    t.Field("Volume", &SettingsPanel::Volume);
    t.Field("Message", &SettingsPanel::Message);
    t.Method("ToggleFullscreen", &SettingsPanel::ToggleFullscreen);
    t.Method("Save", &SettingsPanel::Save);
  }

 private:
  void Show();
  void Say(const std::string& text);
  PlayerSettings settings_;
};

}  // namespace app
