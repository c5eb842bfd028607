/*
 * Loads and saves the player's settings as a JSON object and puts the chosen keys into the input
 * map. Loading overwrites only fields that are present and valid, and adds a message for what it
 * refuses, so one bad entry doesn't cost the others. Key names pass through loading unchecked;
 * ApplyKeyBindings, a separate later step, compares them with the actions and keys that exist.
 * Saving writes through a temporary file and leaves empty optional entries out.
 */
#include "app/PlayerSettings.h"

#include <cmath>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/input/InputMap.h"
#include "engine/input/Key.h"

namespace app {

namespace {

// Both limits are inclusive. The resolution message in LoadPlayerSettings spells them out, so
// change them together.
constexpr int kMinSide = 320, kMaxSide = 16384;

}  // namespace

// Width and height are written only on success, so a caller's old size survives bad text.
bool ParseResolution(const std::string& text, int& width, int& height) {
  size_t x = text.find_first_of("xX");
  if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
  try {
    size_t used = 0;
    int w = std::stoi(text.substr(0, x), &used);
    // stoi stops at the first character that is no digit, so "12a0x720" reads 12 with `used` 2
    // where 4 was needed, and is refused.
    if (used != x) return false;
    int h = std::stoi(text.substr(x + 1), &used);
    // For "1280x720" the x is at 4 and the size is 8, so the height must use all 8 - 4 - 1 = 3
    // characters.
    if (used != text.size() - x - 1) return false;
    if (w < kMinSide || h < kMinSide || w > kMaxSide || h > kMaxSide) return false;
    width = w;
    height = h;
    return true;
  } catch (const std::exception&) {
    // stoi throws when a side has no number at all or one too large for an int.
    return false;
  }
}

// False means the file as a whole was unusable. Single bad settings still return true, so callers
// must look at `problems` as well.
bool LoadPlayerSettings(const std::string& path, PlayerSettings& s, std::vector<std::string>& problems) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    problems.push_back(path + " is a folder, not a settings file; using the default settings");
    return false;
  }
  std::ifstream in(path);
  // A file that can't be opened, as on a first run, is no problem: the values already in `s`
  // stand.
  if (!in) return true;
  // The last argument turns parse exceptions off; broken JSON then gives a discarded value, which
  // fails the object test below.
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (!doc.is_object()) {
    problems.push_back(path + " is not a JSON object; using the default settings");
    return false;
  }
  auto number = [&](const char* key, float lo, float hi, float& out) {
    if (!doc.contains(key)) return;
    const auto& v = doc[key];
    // The range is inclusive and nothing is clamped: a volume of 1.5 is reported and the old
    // volume stays.
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < lo || v.get<double>() > hi) {
      problems.push_back(std::string(key) + " must be a number from " + std::to_string(lo) + " to " + std::to_string(hi));
      return;
    }
    out = v.get<float>();
  };
  auto flag = [&](const char* key, bool& out) {
    if (!doc.contains(key)) return;
    if (!doc[key].is_boolean()) {
      problems.push_back(std::string(key) + " must be true or false");
      return;
    }
    out = doc[key].get<bool>();
  };
  flag("fullscreen", s.fullscreen);
  flag("vsync", s.vsync);
  number("mouseSensitivity", 0.01f, 20.0f, s.mouseSensitivity);
  number("volume", 0.0f, 1.0f, s.volume);
  if (doc.contains("resolution")) {
    const auto& r = doc["resolution"];
    if (!r.is_string() || !ParseResolution(r.get<std::string>(), s.width, s.height)) {
      problems.push_back("resolution must be text such as \"1280x720\" (each side 320 to 16384)");
    }
  }
  if (doc.contains("servicesAddress")) {
    const auto& a = doc["servicesAddress"];
    // The address is a bare host and port, so anything with a slash, such as a scheme or path, is
    // refused. Empty text is accepted.
    if (!a.is_string() || a.get<std::string>().find_first_of(" \t\r\n/?#") != std::string::npos) {
      problems.push_back("servicesAddress must be text such as \"services.example.org:27080\"");
    } else {
      s.servicesAddress = a.get<std::string>();
    }
  }
  if (doc.contains("keys")) {
    const auto& k = doc["keys"];
    if (!k.is_object()) problems.push_back("keys must be an object of action names and key names");
    // When `keys` is no object the loop starts at its end, so after the message nothing is read.
    for (auto it = k.is_object() ? k.begin() : k.end(); it != k.end(); ++it) {
      std::vector<std::string> names;
      if (it->is_string()) names.push_back(it->get<std::string>());
      // Entries of a list that aren't text are dropped without a message: ["E", 5] gives just "E",
      // while [5] leaves no name and is reported below.
      for (const auto& n : it->is_array() ? *it : nlohmann::json::array()) {
        if (n.is_string()) names.push_back(n.get<std::string>());
      }
      if (names.empty()) {
        problems.push_back("keys." + it.key() + " must be a key name or a list of them");
        continue;
      }
      s.keys[it.key()] = std::move(names);
    }
  }
  auto text = [&](const char* key, std::string& out) {
    if (!doc.contains(key)) return;
    if (!doc[key].is_string()) {
      problems.push_back(std::string(key) + " must be text");
      return;
    }
    out = doc[key].get<std::string>();
  };
  text("adAppId", s.adAppId);
  text("adInterstitialUnit", s.adInterstitialUnit);
  text("adLoadingInterstitialUnit", s.adLoadingInterstitialUnit);
  text("adRewardedUnit", s.adRewardedUnit);
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    // Each new setting must be listed here too, or it would be read and still be reported as
    // unknown.
    static const char* kKnown[] = {"fullscreen", "vsync", "mouseSensitivity", "volume", "resolution",
                                   "servicesAddress", "keys", "adAppId", "adInterstitialUnit",
                                   "adLoadingInterstitialUnit", "adRewardedUnit"};
    bool known = false;
    for (const char* k : kKnown) known = known || it.key() == k;
    if (!known) problems.push_back("unknown setting \"" + it.key() + "\"");
  }
  return true;
}

bool SavePlayerSettings(const std::string& path, const PlayerSettings& s, std::string* error) {
  nlohmann::json doc = {{"fullscreen", s.fullscreen},
                        {"resolution", std::to_string(s.width) + "x" + std::to_string(s.height)},
                        {"mouseSensitivity", s.mouseSensitivity},
                        {"volume", s.volume},
                        {"vsync", s.vsync},
                        {"servicesAddress", s.servicesAddress}};
  // Written only when set, so a file without overrides doesn't pin them; the ad entries below
  // follow the same rule.
  if (!s.keys.empty()) doc["keys"] = s.keys;
  for (const auto& [key, value] : {std::pair<const char*, const std::string*>{"adAppId", &s.adAppId},
                                   {"adInterstitialUnit", &s.adInterstitialUnit},
                                   {"adLoadingInterstitialUnit", &s.adLoadingInterstitialUnit},
                                   {"adRewardedUnit", &s.adRewardedUnit}}) {
    if (!value->empty()) doc[key] = *value;
  }
  std::error_code ec;
  // A failure here isn't checked, since it shows when the temporary file can't be written.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  // Written beside and renamed over, so a crash never leaves half a settings file.
  std::string temp = path + ".tmp";
  {
    // The inner block closes the stream before the rename, so buffered text reaches the file
    // before it takes the real name.
    std::ofstream out(temp, std::ios::trunc);
    if (!(out << doc.dump(2) << "\n")) {
      if (error) *error = "could not write " + temp;
      return false;
    }
  }
  // A rename that succeeds clears `ec`, so an error left by create_directories isn't taken for a
  // failure here.
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    if (error) *error = "could not replace " + path + ": " + ec.message();
    return false;
  }
  return true;
}

void ApplyKeyBindings(const PlayerSettings& settings, eng::InputMap& map, std::vector<std::string>& problems) {
  for (const auto& [action, names] : settings.keys) {
    eng::ButtonBinding* button = nullptr;
    for (auto& b : map.buttons) {
      // The search runs to the end, so if several buttons share the name, the last one is bound.
      if (b.name == action) button = &b;
    }
    if (!button) {
      problems.push_back("keys: there is no action \"" + action + "\"");
      continue;
    }
    std::vector<eng::Key> bound;
    for (const std::string& name : names) {
      if (auto key = eng::ParseKey(name)) {
        bound.push_back(*key);
      } else {
        problems.push_back("keys." + action + ": no key is called \"" + name + "\"");
        // One unknown name voids the whole list, so the action keeps its present keys instead of
        // getting half of what was asked.
        bound.clear();
        break;
      }
    }
    // The new list replaces the action's keys rather than adding to them; an empty one changes
    // nothing.
    if (!bound.empty()) button->keys = std::move(bound);
  }
}

}  // namespace app
