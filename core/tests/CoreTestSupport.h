#pragma once
// A device for the core's tests: an in-memory store, the core's types registered, scenes from text.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "core/CoreTypes.h"
#include "core/Quarnel.h"
#include "engine/runtime/Runtime.h"

namespace game::testing {

inline std::unique_ptr<eng::Runtime> MakeDevice(const std::string& version = "1.4.2") {
  RegisterCoreTypes();
  eng::RuntimeOptions o;
  o.version = version;
  o.echoLevel = eng::LogLevel::Off;
  return std::make_unique<eng::Runtime>(o);
}

// One scene object per entry of `objects`, named after its component type unless it is an object already.
inline void LoadScene(eng::Runtime& rt, const std::string& name, const nlohmann::json& objects) {
  eng::Runtime::Scope scope(rt);
  std::string error;
  ASSERT_TRUE(rt.scenes().LoadSceneFromJson(name, {{"objects", objects}}, &error)) << error;
}

inline nlohmann::json Obj(const std::string& type) {
  return {{"name", type}, {"components", nlohmann::json::array({{{"type", type}}})}};
}

}  // namespace game::testing
