#pragma once
// A device with the interface module and helpers to load an interface from scene data.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/runtime/Runtime.h"
#include "engine/ui/Ui.h"

namespace uitest {

// Brace lists of one JSON object collapse to the object itself; these take either form.
inline nlohmann::json AsList(nlohmann::json j) {
  if (j.is_array()) return j;
  return nlohmann::json::array({std::move(j)});
}

// Lines written by the components under test, kept per device.
struct Journal {
  std::vector<std::string> lines;
};

inline std::vector<std::string> Take(eng::Runtime& rt) { return std::exchange(rt.State<Journal>().lines, {}); }

struct Device {
  std::unique_ptr<eng::Runtime> rt;
  eng::ui::Gui* gui = nullptr;

  explicit Device(int width = 800, int height = 600, bool drawsPicture = true) {
    eng::RuntimeOptions o;
    o.echoLevel = eng::LogLevel::Off;
    o.drawsPicture = drawsPicture;
    o.dataDir = VK_DATA_DIR;
    rt = std::make_unique<eng::Runtime>(o);
    gui = &rt->AddModule<eng::ui::Gui>(*rt, width, height);
    eng::ui::RegisterUiTypes();
  }

  // Loads a scene of the given objects; fails the test with the loader's reasons when it cannot.
  bool Load(const nlohmann::json& objects, std::string* error = nullptr) {
    std::string why;
    bool ok = rt->scenes().LoadSceneFromJson("ui_test", nlohmann::json{{"objects", AsList(objects)}}, &why);
    if (error) *error = why;
    return ok;
  }
  void Step() { rt->Step(1.0f / 60.0f); }
  eng::GameObject* Find(const std::string& path) const { return rt->Find(path); }
  eng::ui::Rect RectOf(const std::string& path) const {
    return Find(path)->GetComponent<eng::ui::RectTransform>()->ScreenRect();
  }
  std::vector<std::string> Journal() { return Take(*rt); }
};

// An element object: a RectTransform (top-left anchored, pivot top-left) at a screen-like offset,
// with extra components and children.
inline nlohmann::json Element(const std::string& name, float x, float y, float w, float h,
                              nlohmann::json components = nlohmann::json::array(),
                              nlohmann::json children = nlohmann::json::array()) {
  nlohmann::json rect = {{"type", "RectTransform"},
                         {"anchorMin", {0, 1}},
                         {"anchorMax", {0, 1}},
                         {"pivot", {0, 1}},
                         {"anchoredPosition", {x, -y}},
                         {"sizeDelta", {w, h}}};
  components = AsList(std::move(components));
  components.insert(components.begin(), rect);
  return {{"name", name}, {"components", components}, {"children", AsList(std::move(children))}};
}

inline nlohmann::json CanvasObject(const std::string& name, nlohmann::json children, int sortingOrder = 0) {
  return {{"name", name},
          {"components", {{{"type", "Canvas"}, {"sortingOrder", sortingOrder}}}},
          {"children", AsList(std::move(children))}};
}

inline nlohmann::json ImageComponent() { return {{"type", "Image"}}; }

}  // namespace uitest
