// The parser writes files through streams it does not include itself.
#include <fstream>
#include <sstream>

#define TINYGLTF_IMPLEMENTATION
#include "engine/render/TinyGltf.h"

namespace eng {

namespace {

// Refuses every file: a model's buffers must be inside its own text.
bool NoFileExists(const std::string&, void*) { return false; }
std::string KeepPath(const std::string& path, void*) { return path; }
bool NoFileRead(std::vector<unsigned char>*, std::string* err, const std::string& path, void*) {
  if (err) *err += "refusing to read \"" + path + "\": a model's buffers must be embedded in it\n";
  return false;
}
bool NoFileWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
  if (err) *err += "models are never written\n";
  return false;
}
bool NoImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
  return true;  // images are ignored, not decoded
}

}  // namespace

bool LoadGltfText(std::string_view text, tinygltf::Model& model, std::string& error) {
  tinygltf::TinyGLTF loader;
  loader.SetFsCallbacks({&NoFileExists, &KeepPath, &NoFileRead, &NoFileWrite, nullptr});
  loader.SetImageLoader(&NoImage, nullptr);
  std::string warn;
  const std::string owned(text);
  if (!loader.LoadASCIIFromString(&model, &error, &warn, owned.c_str(), static_cast<unsigned int>(owned.size()), "")) {
    while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
    return false;
  }
  return true;
}

}  // namespace eng
