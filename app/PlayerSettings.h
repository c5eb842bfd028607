#pragma once
// The settings a player expects to keep between runs: window or full screen, resolution, mouse
// sensitivity and volume. Kept as JSON in the user's config folder (settings.json); the command
// line overrides them for one run.

#include <map>
#include <string>
#include <vector>

namespace eng {
struct InputMap;
}

namespace app {

struct PlayerSettings {
  bool fullscreen = false;
  int width = 1280;
  int height = 720;
  float mouseSensitivity = 1.0f;
  float volume = 1.0f;  // 0..1
  bool vsync = true;
  // The online services ("host:port"); empty runs them in-process on loopback.
  std::string servicesAddress;
  // Rebound actions: a named button of the input map ("Reload", "Crouch", "Fire1", ...) and the key
  // names that press it ("R", "Mouse0", "PadY"), in place of its default keys.
  std::map<std::string, std::vector<std::string>> keys;
  // The advertising identifiers; empty keeps the ones the scenes give.
  std::string adAppId, adInterstitialUnit, adLoadingInterstitialUnit, adRewardedUnit;
};

// Reads `path` over `settings`. A missing file is no error (the defaults stand); a value of the
// wrong kind or out of range is skipped with a line in `problems`, the rest is still read. False
// only when the file exists but is not a JSON object.
bool LoadPlayerSettings(const std::string& path, PlayerSettings& settings, std::vector<std::string>& problems);
bool SavePlayerSettings(const std::string& path, const PlayerSettings& settings, std::string* error);
// Puts the rebound keys into `map`. An action the map does not have, or a key name it does not know,
// is named in `problems` and that action keeps its default keys.
void ApplyKeyBindings(const PlayerSettings& settings, eng::InputMap& map, std::vector<std::string>& problems);
// "1280x720" into width and height; false for anything else or sizes outside 320..16384.
bool ParseResolution(const std::string& text, int& width, int& height);

}  // namespace app
