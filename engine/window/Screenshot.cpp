/*
 * Reads the framebuffer back as opaque RGBA with the top row first, the layout WritePng expects,
 * and saves such pixels as a PNG.
 */
#include "engine/window/Screenshot.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <stb_image_write.h>

#include "engine/window/Gl.h"

namespace eng {

std::vector<uint8_t> ReadFramebuffer(int width, int height) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // GL hands rows bottom first; files and people expect the top first.
  const size_t row = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> line(row);
  // Swaps rows from the outside in. With 5 rows, 0 trades with 4 and 1 with 3, while the middle
  // row stays put.
  for (int y = 0; y < height / 2; ++y) {
    uint8_t* top = pixels.data() + y * row;
    uint8_t* bottom = pixels.data() + (height - 1 - y) * row;
    std::memcpy(line.data(), top, row);
    std::memcpy(top, bottom, row);
    std::memcpy(bottom, line.data(), row);
  }
  for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;  // a picture of the screen is opaque
  return pixels;
}

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string* error) {
  // The sizes are tested first, so a negative one never reaches the cast to size_t.
  if (width < 1 || height < 1 || rgba.size() != static_cast<size_t>(width) * height * 4) {
    if (error) *error = "screenshot has no pixels to write";
    return false;
  }
  std::error_code ec;
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // A failure to create the folder is not reported here; the write below then fails and gives the
  // reason.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
    if (error) *error = "could not write \"" + path + "\": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace eng
