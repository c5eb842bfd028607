#pragma once
// The settings a player expects to keep between runs: window or full screen, resolution, mouse
// sensitivity and volume. Kept as JSON in the user's config folder (settings.json); the command
// line overrides them for one run.

#include <string>
#include <vector>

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
  // The advertising identifiers; empty keeps the ones the scenes give.
  std::string adAppId, adInterstitialUnit, adLoadingInterstitialUnit, adRewardedUnit;
};

// Reads `path` over `settings`. A missing file is no error (the defaults stand); a value of the
// wrong kind or out of range is skipped with a line in `problems`, the rest is still read. False
// only when the file exists but is not a JSON object.
bool LoadPlayerSettings(const std::string& path, PlayerSettings& settings, std::vector<std::string>& problems);
bool SavePlayerSettings(const std::string& path, const PlayerSettings& settings, std::string* error);
// "1280x720" into width and height; false for anything else or sizes outside 320..16384.
bool ParseResolution(const std::string& text, int& width, int& height);

}  // namespace app
