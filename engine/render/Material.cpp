/*
 * Makes and looks up shared materials in a map keyed by name.
 */
#include "engine/render/Material.h"

namespace eng {

Material& MaterialLibrary::Get(const std::string& name, const Material& initial) {
  auto it = materials_.find(name);
  if (it == materials_.end()) {
    Material m = initial;
    m.name = name;
    it = materials_.emplace(name, std::move(m)).first;
  }
  // std::map never moves its nodes, so the reference outlives later insertions, but not Clear().
  return it->second;
}

const Material* MaterialLibrary::Find(const std::string& name) const {
  auto it = materials_.find(name);
  return it == materials_.end() ? nullptr : &it->second;
}

}  // namespace eng
