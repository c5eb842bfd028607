#pragma once
// The device's templates: object trees kept outside every scene, copied by Instantiate.
// Templates load from data/templates/<name>.json on first use and stay for the runtime's life.

#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/FieldCodec.h"

namespace eng {

class Runtime;
class GameObject;

class Templates {
 public:
  explicit Templates(Runtime& rt) : rt_(rt) {}
  // The template's root, loading it when needed; null (with a logged error) when it cannot load.
  GameObject* Get(const std::string& name);
  Template Find(const std::string& name);
  bool Has(const std::string& name) const { return byName_.count(name) > 0; }
  // Makes a template from an object built in code (tests, generated content).
  GameObject* Add(const std::string& name, const GameObject& from);
  // Builds a template from a document in memory, as if read from its file; null (with a logged
  // error) when the document is unsound. A name already loaded keeps its first template.
  GameObject* Load(const std::string& name, const nlohmann::json& doc);
  std::vector<std::string> Names() const;
  const std::string& LastError() const { return lastError_; }

 private:
  GameObject* Build(const std::string& name, const std::string& file, const nlohmann::json& doc);

  Runtime& rt_;
  std::unordered_map<std::string, GameObject*> byName_;
  std::vector<std::unique_ptr<GameObject>> owned_;
  std::set<std::string> loading_;
  std::string lastError_;
};

}  // namespace eng
