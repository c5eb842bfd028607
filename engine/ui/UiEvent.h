#pragma once
// Interface events (a button's click, an input field's edits) and their bindings in scene data.
//
// A binding names a method that a component declared in its Describe (t.Method("Select", ...)):
//   "onClick": [{"target": "Canvas/Menu", "method": "StartSinglePlayer"},
//               {"target": "Canvas/Menu", "component": "CharacterCreatorCanvas", "method": "CreateCharacter",
//                "arg": "Canvas/Create/Name/Text"}]
// Without "component", the first component on the target object that has the method is called. A
// method with one argument takes "arg" (read as the method's argument type); an event that carries a
// value (an input field's text) passes that value to a one-argument method bound without "arg".
// Code adds listeners as well; copies of an object keep its bindings (re-pointed into the copy)
// but not the listeners added in code.

#include <any>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/FieldCodec.h"
#include "engine/scene/Ref.h"

namespace eng {
struct MethodInfo;
}

namespace eng::ui {

struct UiCall {
  Ref<Component> target;
  std::string method;
  bool hasArg = false;
  std::any arg;  // the bound argument when hasArg
};

class UiEventBase {
 public:
  const std::vector<UiCall>& Calls() const { return calls_; }
  // Binds a method in code, as scene data would (fails, with a reason, when `target` lacks it).
  bool AddCall(Component& target, const std::string& method, std::string* error = nullptr);
  bool AddCall(Component& target, const std::string& method, std::any arg, std::string* error = nullptr);

  // Scene data in and copies out; used by FieldCodec.
  bool ReadCalls(const nlohmann::json& j, BindContext& ctx, bool carriesValue);
  void RemapCalls(RefMapper& m);

 protected:
  // Runs every bound method; `value` is the event's own value, if it has one.
  void InvokeCalls(const std::any* value) const;
  std::vector<UiCall> calls_;
};

// An event with no value (UiEvent<>) or one value (UiEvent<std::string>).
template <class... A>
class UiEvent : public UiEventBase {
  static_assert(sizeof...(A) <= 1, "an interface event carries at most one value");

 public:
  using Listener = std::function<void(const A&...)>;
  UiEvent() = default;
  UiEvent(const UiEvent& o) : UiEventBase(o) {}  // bindings, not listeners
  UiEvent& operator=(const UiEvent& o) {
    calls_ = o.calls_;
    return *this;
  }

  void AddListener(Listener l) { listeners_.push_back(std::move(l)); }
  void RemoveAllListeners() { listeners_.clear(); }
  size_t ListenerCount() const { return listeners_.size(); }

  void Invoke(const A&... value) const {
    if constexpr (sizeof...(A) == 0) {
      InvokeCalls(nullptr);
    } else {
      std::any carried(value...);
      InvokeCalls(&carried);
    }
    // A listener may add listeners; those run from the next event on.
    auto snapshot = listeners_;
    for (auto& l : snapshot) l(value...);
  }

 private:
  std::vector<Listener> listeners_;
};

}  // namespace eng::ui

namespace eng {

template <class... A>
struct FieldCodec<ui::UiEvent<A...>> {
  static bool Read(ui::UiEvent<A...>& out, const nlohmann::json& j, BindContext& ctx) {
    return out.ReadCalls(j, ctx, sizeof...(A) == 1);
  }
  static void Remap(ui::UiEvent<A...>& e, RefMapper& m) { e.RemapCalls(m); }
};

}  // namespace eng
