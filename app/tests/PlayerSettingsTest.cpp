// The player's settings file: read over the defaults, bad values named and skipped, written back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "app/PlayerSettings.h"
#include "engine/input/InputMap.h"

using namespace app;

namespace {

// Gives each test an empty directory named after the process id, so test processes running at the
// same time do not share files. TearDown removes it with everything inside.
class PlayerSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("vk_settings_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    path = (dir / "settings.json").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // The temporary stream closes at the end of the statement, so the text is on disk before a test
  // loads it. Earlier content is replaced.
  void Write(const std::string& text) { std::ofstream(path) << text; }

  std::filesystem::path dir;
  std::string path;
};

TEST_F(PlayerSettingsTest, AMissingFileLeavesTheDefaultsAndWritingReadsBack) {
  PlayerSettings s;
  std::vector<std::string> problems;
  // Nothing has been written yet: a missing file counts as success and reports no problem.
  EXPECT_TRUE(LoadPlayerSettings(path, s, problems));
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(s.width, 1280);

  s.fullscreen = true;
  s.width = 1920;
  s.height = 1080;
  s.mouseSensitivity = 2.5f;
  s.volume = 0.25f;
  s.servicesAddress = "services.lan:27080";
  std::string error;
  // The directory "sub" does not exist at this point, so saving has to create it.
  ASSERT_TRUE(SavePlayerSettings((dir / "sub" / "settings.json").string(), s, &error)) << error;
  PlayerSettings back;
  ASSERT_TRUE(LoadPlayerSettings((dir / "sub" / "settings.json").string(), back, problems));
  EXPECT_TRUE(back.fullscreen);
  EXPECT_EQ(back.width, 1920);
  EXPECT_EQ(back.height, 1080);
  EXPECT_FLOAT_EQ(back.mouseSensitivity, 2.5f);
  EXPECT_FLOAT_EQ(back.volume, 0.25f);
  EXPECT_EQ(back.servicesAddress, "services.lan:27080");
  EXPECT_TRUE(problems.empty());
}

TEST_F(PlayerSettingsTest, BadValuesAreNamedAndSkippedGoodOnesStillRead) {
  // Five entries are bad: a string for a flag, a volume of 3, a resolution without numbers, an
  // unknown name, and an address with a space and a slash. The good sensitivity stands among them
  // to show that reading goes on.
  Write(R"({"fullscreen": "yes", "volume": 3, "mouseSensitivity": 0.5, "resolution": "big", "colour": 1,
            "servicesAddress": "evil host/path"})");
  PlayerSettings s;
  std::vector<std::string> problems;
  // Bad single values still count as a successful load; they only show up in the problems list.
  EXPECT_TRUE(LoadPlayerSettings(path, s, problems));
  EXPECT_FLOAT_EQ(s.mouseSensitivity, 0.5f);
  EXPECT_FALSE(s.fullscreen);
  EXPECT_FLOAT_EQ(s.volume, 1.0f);
  EXPECT_EQ(s.width, 1280);
  EXPECT_EQ(s.servicesAddress, "");
  // The exact count makes sure that the good entry is not reported and no bad one is reported
  // twice.
  ASSERT_EQ(problems.size(), 5u);
  for (const char* named : {"fullscreen", "volume", "resolution", "colour", "servicesAddress"}) {
    bool found = false;
    for (auto& p : problems) found = found || p.find(named) != std::string::npos;
    EXPECT_TRUE(found) << named;
  }

  // Text that is not complete JSON fails the whole load, with a single problem.
  Write("[1, 2");
  problems.clear();
  EXPECT_FALSE(LoadPlayerSettings(path, s, problems));
  ASSERT_EQ(problems.size(), 1u);
}

// Actions rebound in the file press on their new keys only; an unknown action or key name is named and
// leaves that action as it was, and the bindings survive writing the file back.
TEST_F(PlayerSettingsTest, ReboundKeysReplaceTheDefaultsOfTheirActions) {
  Write(R"({"keys": {"Reload": "T", "Crouch": ["LeftControl", "Z"], "Fly": "G", "Talk": "NoSuchKey"}})");
  PlayerSettings s;
  std::vector<std::string> problems;
  ASSERT_TRUE(LoadPlayerSettings(path, s, problems));
  // Loading accepts the unknown action and key name without complaint. They are reported only when
  // the bindings are applied to a map.
  EXPECT_TRUE(problems.empty());
  eng::InputMap map = eng::DefaultInputMap();
  ApplyKeyBindings(s, map, problems);
  // Returns the keys of the first button with that name, or an empty list if there is none.
  auto keysOf = [&](const std::string& action) {
    for (const auto& b : map.buttons) {
      if (b.name == action) return b.keys;
    }
    return std::vector<eng::Key>{};
  };
  // A single string and a list of strings are both valid forms, as Reload and Crouch show.
  EXPECT_EQ(keysOf("Reload"), std::vector<eng::Key>{eng::Key::T});
  EXPECT_EQ(keysOf("Crouch"), (std::vector<eng::Key>{eng::Key::LeftControl, eng::Key::Z}));
  EXPECT_EQ(keysOf("Talk"), std::vector<eng::Key>{eng::Key::O}) << "a bad key name keeps the default";
  ASSERT_EQ(problems.size(), 2u);
  // The order matters here: the unknown action is reported before the bad key name.
  EXPECT_NE(problems[0].find("Fly"), std::string::npos);
  EXPECT_NE(problems[1].find("NoSuchKey"), std::string::npos);

  std::string error;
  ASSERT_TRUE(SavePlayerSettings(path, s, &error)) << error;
  PlayerSettings back;
  problems.clear();
  ASSERT_TRUE(LoadPlayerSettings(path, back, problems));
  EXPECT_EQ(back.keys, s.keys);
}

// Either case of the separator works, but both numbers must be whole and present. 100x100 and
// 99999x720 are well formed yet refused, so the parser also has to limit the size.
TEST(Resolution, TextFormsAcceptedAndRefused) {
  struct Case {
    const char* text;
    bool ok;
    int w, h;
  } cases[] = {{"1280x720", true, 1280, 720}, {"800X600", true, 800, 600}, {"x720", false, 0, 0},
               {"1280x", false, 0, 0},        {"12a0x720", false, 0, 0},   {"100x100", false, 0, 0},
               {"-1280x720", false, 0, 0},    {"99999x720", false, 0, 0},  {"", false, 0, 0}};
  for (const Case& c : cases) {
    int w = 0, h = 0;
    EXPECT_EQ(ParseResolution(c.text, w, h), c.ok) << c.text;
    // The numbers are compared only for accepted text; what a refusal leaves in w and h is not
    // checked.
    if (c.ok) {
      EXPECT_EQ(w, c.w);
      EXPECT_EQ(h, c.h);
    }
  }
}

}  // namespace
