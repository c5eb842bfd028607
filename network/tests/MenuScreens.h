/*
 * Builds menu scenes as JSON and runs them on a single runtime, so that a screen test can press,
 * type and look things up by path. The element helpers make interface objects, MenuScene puts them
 * under a canvas named "UI" beside the managers, and MenuDevice loads the result. Paths in the
 * scene data start at "UI/", so a screen works only as a direct child of that canvas. The
 * constructor sets the hand-answered matchmaker before it runs the first frame, so requests made
 * as the screens start already reach it.
 */
#pragma once
// A menu device for the network screens' tests: the managers, the pop-up with its two windows, the
// match list and the connection fields, loaded from scene data, with a matchmaking service the test
// answers by hand and an in-memory network.
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/CoreTypes.h"
#include "core/GameManager.h"
#include "core/Quarnel.h"
#include "core/tests/FakeMatchMaker.h"
#include "engine/net/MemoryTransport.h"
#include "engine/net/NetworkManager.h"
#include "engine/net/NetworkSystem.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Ui.h"
#include "network/GameNetwork.h"
#include "network/Popup.h"
#include "network/PopUpInfo.h"
#include "network/PopUpPassword.h"

namespace game::testing {

using nlohmann::json;

// An interface element at (x, -y) from its parent's top-left corner.
inline json Element(const std::string& name, float x, float y, float w, float h, json components = json::array(),
                    json children = json::array()) {
  // Anchors and pivot all sit at the top-left corner, where y grows upwards, so a distance down is
  // stored negated: y 120 becomes -120.
  json rect = {{"type", "RectTransform"}, {"anchorMin", {0, 1}}, {"anchorMax", {0, 1}}, {"pivot", {0, 1}},
               {"anchoredPosition", {x, -y}}, {"sizeDelta", {w, h}}};
  // The rect goes in front of the caller's components. Both arrays are taken by value, so the
  // caller's own JSON is not changed.
  components.insert(components.begin(), rect);
  return {{"name", name}, {"components", components}, {"children", children}};
}

// A 100 by 30 button at the parent's left edge, y down from its top. The method is called by name
// on the object at the target path.
inline json ButtonTo(const std::string& name, float y, const std::string& target, const std::string& method) {
  return Element(name, 0, y, 100, 30,
                 json::array({{{"type", "Image"}}, {{"type", "Button"}, {"onClick", {{{"target", target}, {"method", method}}}}}}));
}

// An input field whose edits go to `method` of the component on `target`.
inline json FieldTo(const std::string& name, float y, const std::string& target, const std::string& method) {
  return Element(name, 0, y, 200, 30,
                 json::array({{{"type", "Image"}}, {{"type", "InputField"}, {"onValueChanged", {{{"target", target}, {"method", method}}}}}}));
}

// The Popup object refers to the two windows by path and is their sibling, not their parent. Each
// window's buttons call the window's own Ok and Close.
inline json PopupScreens() {
  json info = Element("Info", 100, 100, 300, 200,
                      json::array({{{"type", "PopUpInfo"}, {"ContentText", "UI/Info/Text"}}}),
                      json::array({Element("Text", 0, 0, 300, 100, json::array({{{"type", "Text"}}})),
                                   ButtonTo("Ok", 120, "UI/Info", "Ok"), ButtonTo("Close", 160, "UI/Info", "Close")}));
  json password = Element("Password", 100, 100, 300, 200,
                          json::array({{{"type", "PopUpPassword"}, {"ServerNameText", "UI/Password/Field"}}}),
                          json::array({FieldTo("Field", 0, "UI/Password", "SetPassword"),
                                       ButtonTo("Ok", 120, "UI/Password", "Ok"),
                                       ButtonTo("Close", 160, "UI/Password", "Close")}));
  json popup = {{"name", "Popup"},
                {"components", {{{"type", "Popup"}, {"PopupObject", "UI/Info"}, {"PopupPasswordObject", "UI/Password"}}}}};
  return json::array({popup, info, password});
}

// Each manager is a root object of its own, outside the canvas.
inline json Managers() {
  return json::array({{{"name", "QuarnelManager"}, {"components", {{{"type", "QuarnelManager"}}}}},
                      {{"name", "GameNetwork"}, {"components", {{{"type", "GameNetwork"}}}}},
                      {{"name", "GameManager"}, {"components", {{{"type", "GameManager"}}}}}});
}

// A menu scene: the managers and a canvas "UI" holding `screens`.
inline json MenuScene(const json& screens) {
  json objects = Managers();
  objects.push_back({{"name", "UI"}, {"components", {{{"type", "Canvas"}}}}, {"children", screens}});
  return objects;
}

// Owns one runtime and what it talks to. The net and gm pointers belong to objects inside rt and
// stay null if the scene did not produce them, so they must not be used after rt is gone.
struct MenuDevice {
  std::unique_ptr<eng::net::MemoryNetwork> network = std::make_unique<eng::net::MemoryNetwork>();
  std::unique_ptr<eng::Runtime> rt;
  std::shared_ptr<FakeMatchMaker> matchMaker = std::make_shared<FakeMatchMaker>();
  GameNetwork* net = nullptr;
  GameManager* gm = nullptr;

  // The order matters: types are registered before the scene that names them is loaded, and the
  // transport factory is set before GameNetwork exists.
  explicit MenuDevice(const json& screens) {
    RegisterCoreTypes();
    eng::ui::RegisterUiTypes();
    eng::net::RegisterLayerTypes();
    eng::RuntimeOptions o;
    o.dataDir = VK_DATA_DIR;
    o.echoLevel = eng::LogLevel::Off;
    rt = std::make_unique<eng::Runtime>(o);
    auto& layer = rt->AddModule<eng::net::NetworkSystem>(*rt);
    eng::net::MemoryNetwork* shared = network.get();
    // The factory keeps a raw pointer to the network, which is why the network has to outlive the
    // runtime.
    layer.SetTransportFactory([shared] { return std::make_unique<eng::net::MemoryTransport>(*shared); });
    eng::Runtime::Scope scope(*rt);
    std::string error;
    EXPECT_TRUE(rt->scenes().LoadSceneFromJson("menu", {{"objects", MenuScene(screens)}}, &error)) << error;
    net = Quarnel(*rt).gameNetwork.Get();
    gm = Quarnel(*rt).gameManager.Get();
    if (net) net->SetMatchMaker(matchMaker);
    Step();  // every screen's Start
  }
  ~MenuDevice() { rt.reset(); }  // the runtime before the network its transport points into

  // At the default step 60 frames make one second.
  void Step(int frames = 1, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < frames; ++i) rt->Step(dt);
  }
  eng::GameObject* Find(const std::string& path) const { return rt->Find(path); }
  // Presses a button as a click would, then lets the frame run.
  void Press(const std::string& path) {
    eng::Runtime::Scope scope(*rt);
    // A missing object and an object without a button both end as null and fail the assert below
    // with the path.
    auto* button = rt->Find(path) ? rt->Find(path)->GetComponent<eng::ui::Button>() : nullptr;
    ASSERT_NE(button, nullptr) << path;
    EXPECT_TRUE(button->Press()) << path << " is not live";
    Step();
  }
  void Type(const std::string& path, const std::string& text) {
    eng::Runtime::Scope scope(*rt);
    auto* field = rt->Find(path) ? rt->Find(path)->GetComponent<eng::ui::InputField>() : nullptr;
    ASSERT_NE(field, nullptr) << path;
    // No frame is run here, unlike in Press; a test that needs one calls Step itself.
    field->SetText(text);
  }
  bool Shown(const std::string& path) const {
    eng::GameObject* obj = rt->Find(path);
    // A path that finds nothing also reads as not shown.
    return obj && obj->activeInHierarchy();
  }
  Popup* popup() const { return rt->FindObjectOfType<Popup>(); }
  // Every log line written since `from` lines were kept.
  std::vector<std::string> LinesSince(size_t from) const {
    std::vector<std::string> out;
    const auto& lines = rt->log().Lines();
    // Take the number of lines before an action and pass it here to get what the action logged. A
    // start at or past the end gives an empty list.
    for (size_t i = from; i < lines.size(); ++i) out.push_back(lines[i].text);
    return out;
  }
};

}  // namespace game::testing
