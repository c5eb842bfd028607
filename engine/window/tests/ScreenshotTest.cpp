// PNG writing: what is written reads back the same; impossible requests are refused with a reason.
#include <gtest/gtest.h>

#include <filesystem>

#include <stb_image.h>

#include "engine/window/Screenshot.h"

using namespace eng;

namespace {

// Writes a tiny picture, decodes it with stb_image and compares the bytes, then tries requests
// that must fail. The six pixels all differ, so swapped rows, columns or channels would show.
TEST(Screenshot, PixelsSurviveTheRoundTripRowsTopFirst) {
  const int w = 3, h = 2;
  std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                               10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255};
  auto dir = std::filesystem::temp_directory_path() / ("vk_shot_" + std::to_string(::getpid()));
  // Neither folder exists yet, so WritePng has to make the missing parents.
  std::string path = (dir / "sub" / "shot.png").string();
  std::string error;
  ASSERT_TRUE(WritePng(path, w, h, rgba, &error)) << error;
  int rw = 0, rh = 0, channels = 0;
  // Asking for four channels gives back 3 * 2 * 4 = 24 bytes, laid out like the input.
  unsigned char* back = stbi_load(path.c_str(), &rw, &rh, &channels, 4);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(rw, w);
  EXPECT_EQ(rh, h);
  EXPECT_EQ(std::vector<uint8_t>(back, back + w * h * 4), rgba);
  stbi_image_free(back);
  std::filesystem::remove_all(dir);
}

TEST(Screenshot, ImpossibleRequestsAreRefused) {
  std::string error;
  EXPECT_FALSE(WritePng("/tmp/x.png", 0, 10, {}, &error));
  EXPECT_FALSE(WritePng("/tmp/x.png", 2, 2, std::vector<uint8_t>(3), &error)) << "too few pixels";
  // Size and pixel count fit here, leaving the path as the reason to refuse.
  EXPECT_FALSE(WritePng("/proc/vk-no-such-dir/x.png", 1, 1, {1, 2, 3, 4}, &error));
  EXPECT_NE(error.find("/proc/vk-no-such-dir/x.png"), std::string::npos) << error;
}

}  // namespace
