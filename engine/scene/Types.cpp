/*
 * Looks up component descriptions and holds the process-wide registry they live in. byName_ owns
 * the entries and byType_ points to the same objects, with one mutex guarding both maps. The lock
 * covers the lookup only; callers go on using the returned entry without it.
 */
#include "engine/scene/Types.h"

#include <algorithm>

namespace eng {

const FieldInfo* TypeInfo::FindField(const std::string& fieldName) const {
  for (auto& f : fields) {
    if (f.name == fieldName) return &f;
  }
  return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(const std::string& methodName) const {
  auto it = methods.find(methodName);
  return it == methods.end() ? nullptr : &it->second;
}

TypeRegistry& TypeRegistry::Instance() {
  // Built on the first call; C++ guarantees that threads arriving together get one instance.
  static TypeRegistry registry;
  return registry;
}

const TypeInfo* TypeRegistry::Find(const std::string& name) const {
  std::lock_guard lock(mutex_);
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
  std::lock_guard lock(mutex_);
  std::vector<const TypeInfo*> out;
  for (const auto& [name, info] : byName_) out.push_back(info.get());
  // The hash map has no fixed order, so sorting makes the result repeatable.
  std::sort(out.begin(), out.end(), [](const TypeInfo* a, const TypeInfo* b) { return a->name < b->name; });
  return out;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
  std::lock_guard lock(mutex_);
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

const TypeInfo& TypeRegistry::Add(std::unique_ptr<TypeInfo> info) {
  std::lock_guard lock(mutex_);
  // RegisterType looks up and adds under separate locks, so two threads may both describe a type.
  // The second gets the first's entry and its own is dropped.
  if (auto it = byType_.find(info->type); it != byType_.end()) return *it->second;
  const TypeInfo* raw = info.get();
  byType_[info->type] = raw;
  byName_.emplace(info->name, std::move(info));
  return *raw;
}

}  // namespace eng
