// Every sound and model the shipped scenes and templates name is a file in data/ that the mixer or
// the renderer can read, so a typo in a path or a damaged file shows here instead of as silence or a
// grey cube in the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "engine/audio/AudioClip.h"
#include "engine/render/ModelMesh.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The paths under `folder` that any scene or template of the data names.
std::set<std::string> Named(const fs::path& data, const std::string& folder) {
  const std::regex path("\"(" + folder + "/[^\"]+)\"");
  std::set<std::string> named;
  for (const auto& entry : fs::recursive_directory_iterator(data)) {
    if (entry.path().extension() != ".json") continue;
    const std::string text = ReadAll(entry.path());
    for (std::sregex_iterator it(text.begin(), text.end(), path), end; it != end; ++it) named.insert((*it)[1]);
  }
  return named;
}

TEST(ShippedAssets, EveryNamedSoundIsAReadableClip) {
  const fs::path data = fs::path(VK_SOURCE_DIR) / "data";  // what ships, without the test data
  const std::set<std::string> named = Named(data, "sounds");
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

TEST(ShippedAssets, EveryNamedModelIsReadableAndFillsTheBoxOfThePrimitiveItReplaces) {
  const fs::path data = fs::path(VK_SOURCE_DIR) / "data";  // what ships, without the test data
  const std::set<std::string> named = Named(data, "models");
  ASSERT_FALSE(named.empty()) << "the data names no model files at all";
  for (const std::string& path : named) {
    SCOPED_TRACE(path);
    std::string error;
    const auto model = eng::ReadModel(ReadAll(data / path), path, &error);
    ASSERT_TRUE(model) << error;
    // Models stand in for a unit cube, sphere or cylinder, so a part keeps its size in the templates.
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_GE(model->min[axis], -1.01f);
      EXPECT_LE(model->max[axis], 1.01f);
      EXPECT_GT(model->max[axis] - model->min[axis], 0.2f);
    }
  }
}

}  // namespace
