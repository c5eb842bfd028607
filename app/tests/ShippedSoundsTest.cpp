// Every sound the shipped scenes and templates name is a file in data/ that the mixer can read, so a
// typo in a path or a damaged file shows here instead of as silence in the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "engine/audio/AudioClip.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(ShippedSounds, EveryNamedSoundIsAReadableClip) {
  const fs::path data = VK_DATA_DIR;
  const std::regex soundPath("\"(sounds/[^\"]+)\"");
  std::set<std::string> named;
  for (const auto& entry : fs::recursive_directory_iterator(data)) {
    if (entry.path().extension() != ".json") continue;
    const std::string text = ReadAll(entry.path());
    for (std::sregex_iterator it(text.begin(), text.end(), soundPath), end; it != end; ++it) named.insert((*it)[1]);
  }
  ASSERT_FALSE(named.empty()) << "the data names no sound files at all";
  for (const std::string& path : named) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(fs::exists(data / path));
    std::string error;
    const auto clip = eng::ReadWav(ReadAll(data / path), path, &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_GT(clip->samples.size(), 100u);
    float peak = 0.0f;
    for (float s : clip->samples) peak = std::max(peak, std::abs(s));
    EXPECT_GT(peak, 0.05f) << "silent";
  }
}

}  // namespace
