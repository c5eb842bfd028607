#pragma once
// PNG pictures of the frame (stb_image_write).

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// The colour of the current framebuffer, `width` x `height` RGBA, rows top first.
std::vector<uint8_t> ReadFramebuffer(int width, int height);
// Writes RGBA pixels (rows top first) as a PNG; false with the reason when the file cannot be made.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string* error);

}  // namespace eng
