#pragma once
// Materials: the colour and picture a surface is drawn with.
//
// A renderer either carries its own colour and texture, or names a shared material of the device's
// library. Shared materials behave as they do in every engine the game was designed against: change
// the texture of "Player" once and every body that names "Player" shows it at once.

#include <map>
#include <string>

#include "engine/scene/FieldCodec.h"

namespace eng {

struct Material {
  std::string name;
  Color color;           // multiplies the texture (or is the colour when there is none)
  TextureAsset texture;  // a PNG under the data folder; empty for a plain colour
};

// The device's shared materials, by name. A material comes into being the first time it is named,
// with the look of whoever named it first; later mentions share it.
class MaterialLibrary {
 public:
  // The material called `name`, made with `initial`'s colour and texture when it does not exist yet.
  Material& Get(const std::string& name, const Material& initial = {});
  const Material* Find(const std::string& name) const;
  bool Has(const std::string& name) const { return Find(name) != nullptr; }
  size_t Count() const { return materials_.size(); }
  void Clear() { materials_.clear(); }

 private:
  std::map<std::string, Material> materials_;
};

}  // namespace eng
