#pragma once
// Pictures for materials and the interface, loaded once from PNG files under the data folder.
// A missing or broken file is logged once and drawn white, so a typo shows as a plain surface
// rather than stopping the game.

#include <string>
#include <unordered_map>

#include "engine/window/Gl.h"

namespace eng {

class Log;

class TextureCache {
 public:
  TextureCache(std::string dataDir, Log& log);
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // The texture for a path under the data folder; the white texture for "" or a file that failed.
  GLuint Get(const std::string& path);
  GLuint White() const { return white_; }

 private:
  std::string dataDir_;
  Log& log_;
  GLuint white_ = 0;
  std::unordered_map<std::string, GLuint> loaded_;
};

}  // namespace eng
