/*
 * Turns picture paths into GL texture names, reading a file only the first time its path is asked
 * for. Get answers empty and "builtin:" paths with one shared white texture, looks the rest up in
 * a map, and on a miss decodes, flips and uploads the file. A failed path is stored as well, so it
 * is not tried again. Construction, Get and destruction make GL calls and need the context
 * current.
 */
#include "engine/window/TextureCache.h"

#include <stb_image.h>

#include "engine/runtime/Log.h"

namespace eng {

namespace {

GLuint Upload(int width, int height, const unsigned char* rgba, bool smooth) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  // A mipmap filter needs the smaller levels to exist, so this choice and the glGenerateMipmap
  // call below must stay in step.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, smooth ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  if (smooth) glGenerateMipmap(GL_TEXTURE_2D);
  return id;
}

}  // namespace

TextureCache::TextureCache(std::string dataDir, Log& log) : dataDir_(std::move(dataDir)), log_(log) {
  const unsigned char white[4] = {255, 255, 255, 255};
  white_ = Upload(1, 1, white, false);
}

TextureCache::~TextureCache() {
  for (auto& [path, id] : loaded_) {
    // Failed paths map to white_ itself, which is deleted once after the loop.
    if (id != white_) glDeleteTextures(1, &id);
  }
  glDeleteTextures(1, &white_);
}

GLuint TextureCache::Get(const std::string& path) {
  // Built-in pictures ("builtin:panel") are plain white surfaces tinted by their colour.
  if (path.empty() || path.rfind("builtin:", 0) == 0) return white_;
  auto it = loaded_.find(path);
  if (it != loaded_.end()) return it->second;
  int w = 0, h = 0, channels = 0;
  std::string file = dataDir_ + "/" + path;
  unsigned char* pixels = stbi_load(file.c_str(), &w, &h, &channels, 4);
  GLuint id = white_;
  if (!pixels) {
    log_.Warning("texture \"" + path + "\" could not be read (" + stbi_failure_reason() + "); drawing it white");
  } else {
    // Files list rows top first; GL's picture coordinates start at the bottom.
    for (int y = 0; y < h / 2; ++y) {
      // With h = 3 the loop runs once: rows 0 and 2 trade places and row 1 stays.
      for (int x = 0; x < w * 4; ++x) std::swap(pixels[y * w * 4 + x], pixels[(h - 1 - y) * w * 4 + x]);
    }
    id = Upload(w, h, pixels, true);
    stbi_image_free(pixels);
  }
  loaded_.emplace(path, id);
  return id;
}

}  // namespace eng
