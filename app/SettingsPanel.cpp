/*
 * Loads the settings file into a private copy when the panel is enabled, shows that copy in the
 * widgets, and on Save turns the typed text back into numbers and writes them out. Settings
 * without a widget here, such as the key bindings, ride along in the copy and are written back as
 * they were loaded. Each widget reference may be empty and is then passed over.
 */
#include "app/SettingsPanel.h"

#include <vector>

#include "engine/runtime/Format.h"

namespace app {

void SettingsPanel::Say(const std::string& text) {
  if (Message) Message->text = text;
}

void SettingsPanel::OnEnable() {
  settings_ = {};
  std::vector<std::string> problems;
  const std::string& path = SettingsFileOf(runtime()).path;
  if (!path.empty()) LoadPlayerSettings(path, settings_, problems);
  // The label holds one message, so only the first problem is shown.
  Say(problems.empty() ? "" : problems.front());
  Show();
}

void SettingsPanel::Show() {
  if (Resolution) Resolution->SetText(std::to_string(settings_.width) + "x" + std::to_string(settings_.height));
  if (Fullscreen) Fullscreen->text = settings_.fullscreen ? "On" : "Off";
  if (MouseSensitivity) MouseSensitivity->SetText(eng::fmt::FormatFloat(settings_.mouseSensitivity));
  if (Volume) Volume->SetText(eng::fmt::FormatFloat(settings_.volume));
}

void SettingsPanel::ToggleFullscreen() {
  settings_.fullscreen = !settings_.fullscreen;
  if (Fullscreen) Fullscreen->text = settings_.fullscreen ? "On" : "Off";
}

void SettingsPanel::Save() {
  // Edits go into a second copy, so a bad field or a failed write leaves settings_ as it was.
  PlayerSettings next = settings_;
  if (Resolution && !ParseResolution(eng::fmt::Trim(Resolution->text()), next.width, next.height)) {
    Say("The resolution looks like 1280x720 (each side 320 to 16384)");
    return;
  }
  if (MouseSensitivity) {
    auto v = eng::fmt::ParseFloat(eng::fmt::Trim(MouseSensitivity->text()));
    // The range is tested as a negated "inside" check so that NaN, which fails both comparisons,
    // is refused too.
    if (!v || !(*v >= 0.01f && *v <= 20.0f)) {
      Say("The mouse sensitivity is a number from 0.01 to 20");
      return;
    }
    next.mouseSensitivity = *v;
  }
  if (Volume) {
    auto v = eng::fmt::ParseFloat(eng::fmt::Trim(Volume->text()));
    if (!v || !(*v >= 0.0f && *v <= 1.0f)) {
      Say("The volume is a number from 0 to 1");
      return;
    }
    next.volume = *v;
  }
  const std::string& path = SettingsFileOf(runtime()).path;
  std::string error;
  if (path.empty() || !SavePlayerSettings(path, next, &error)) {
    Say("The settings could not be written" + (error.empty() ? std::string() : ": " + error));
    return;
  }
  settings_ = next;
  Say("Saved. The window size and fullscreen take effect at the next start.");
}

}  // namespace app
