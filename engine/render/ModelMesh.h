#pragma once
// Models: triangle meshes read from glTF 2.0 text files (.gltf) whose buffers are embedded as
// base64 data, so a model is one self-contained file under the data folder.
//
// Every triangle primitive of every mesh the default scene reaches is merged into one MeshData, in
// the model's own space (node transforms applied), with its vertex colours (COLOR_0) or else its
// material's base colour; normals are computed when the file has none. A model's file may come from
// anywhere (a mod, a download), so every index and accessor is checked against its buffer, and a
// file that names outside resources is refused rather than followed.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include <glm/glm.hpp>

#include "engine/render/PrimitiveMesh.h"

namespace eng {

struct ModelMesh {
  MeshData mesh;
  glm::vec3 min{0.0f}, max{0.0f};  // the box the vertices fill
};

// Null with a sentence in *error when the text is no usable model.
std::shared_ptr<const ModelMesh> ReadModel(std::string_view gltfText, const std::string& name, std::string* error);

// The device's models by path under the data folder, each read once; a model that cannot be read is
// logged once and stays null.
class ModelLibrary {
 public:
  std::shared_ptr<const ModelMesh> Get(const std::string& dataDir, const std::string& path, std::string* error);
  size_t Count() const { return models_.size(); }

 private:
  struct Entry {
    std::shared_ptr<const ModelMesh> model;
    std::string error;
  };
  std::unordered_map<std::string, Entry> models_;
};

}  // namespace eng
