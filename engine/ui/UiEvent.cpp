/*
 * Stores bindings from an event to named component methods and runs them. Code adds them through
 * AddCall and scene data through ReadCalls; both check the method against the component's type
 * first. A binding keeps a reference and a method name, so InvokeCalls looks the method up again
 * at each run and skips a target that no longer resolves.
 */
#include "engine/ui/UiEvent.h"

#include <nlohmann/json.hpp>

#include "engine/runtime/Runtime.h"

namespace eng::ui {

namespace {

const MethodInfo* MethodOf(const Component& c, const std::string& name) {
  return c.Type() ? c.Type()->FindMethod(name) : nullptr;
}

std::string Who(const Component& c) { return c.TypeName() + " on \"" + c.gameObject().name + "\""; }

}  // namespace

bool UiEventBase::AddCall(Component& target, const std::string& method, std::string* error) {
  const MethodInfo* m = MethodOf(target, method);
  if (!m || m->takesArg) {
    if (error) *error = Who(target) + " has no method \"" + method + "\" without an argument";
    return false;
  }
  calls_.push_back({Ref<Component>(&target), method, false, {}});
  return true;
}

// Only the presence of an argument is checked here. A value of the wrong type is found when the
// call runs, and InvokeCalls logs it.
bool UiEventBase::AddCall(Component& target, const std::string& method, std::any arg, std::string* error) {
  const MethodInfo* m = MethodOf(target, method);
  if (!m || !m->takesArg) {
    if (error) *error = Who(target) + " has no method \"" + method + "\" with an argument";
    return false;
  }
  calls_.push_back({Ref<Component>(&target), method, true, std::move(arg)});
  return true;
}

// Builds the new list aside and moves it into calls_ only if every entry was good, so a bad entry
// leaves the old bindings in place. The loop goes on after a bad entry, so one load can report
// several.
bool UiEventBase::ReadCalls(const nlohmann::json& j, BindContext& ctx, bool carriesValue) {
  if (j.is_null()) {
    calls_.clear();
    return true;
  }
  if (!j.is_array()) return ctx.Error("expected a list of bindings, got " + JsonKind(j));
  std::vector<UiCall> calls;
  // The index is added to the field name for messages: the second binding of "onClick" is reported
  // as "onClick[1]". The plain name is put back after the loop.
  const std::string field = ctx.field;
  bool ok = true;
  for (size_t i = 0; i < j.size(); ++i) {
    ctx.field = field + "[" + std::to_string(i) + "]";
    const auto& b = j[i];
    if (!b.is_object() || !b.contains("target") || !b.contains("method") || !b["method"].is_string()) {
      ok = ctx.Error("a binding needs a \"target\" object and a \"method\" name");
      continue;
    }
    bool known = true;
    for (auto it = b.begin(); it != b.end(); ++it) {
      if (it.key() != "target" && it.key() != "method" && it.key() != "component" && it.key() != "arg") {
        known = ctx.Error("unknown key \"" + it.key() + "\" in a binding");
      }
    }
    GameObject* obj = nullptr;
    if (!known || !ReadObjectRef(obj, b["target"], ctx) || !obj) {
      if (known && !obj) ctx.Error("a binding needs a target object");
      ok = false;
      continue;
    }
    const std::string method = b["method"].get<std::string>();
    Component* target = nullptr;
    if (b.contains("component")) {
      if (!b["component"].is_string()) {
        ok = ctx.Error("\"component\" must be a type name");
        continue;
      }
      target = obj->GetComponentByName(b["component"].get<std::string>());
      if (!target) {
        ok = ctx.Error("\"" + obj->name + "\" has no " + b["component"].get<std::string>());
        continue;
      }
    } else {
      // Only the method name is compared here. Whether the argument fits is checked afterwards,
      // against this first match alone.
      for (auto& c : obj->components()) {
        if (MethodOf(*c, method)) {
          target = c.get();
          break;
        }
      }
    }
    const MethodInfo* m = target ? MethodOf(*target, method) : nullptr;
    if (!m) {
      ok = ctx.Error("no component on \"" + obj->name + "\" has a method \"" + method + "\"");
      continue;
    }
    UiCall call{Ref<Component>(target), method, false, {}};
    if (b.contains("arg")) {
      if (!m->takesArg) {
        ok = ctx.Error("\"" + method + "\" takes no argument");
        continue;
      }
      call.hasArg = true;
      if (!m->readArg(b["arg"], call.arg, ctx)) {
        ok = false;
        continue;
      }
    } else if (m->takesArg && !carriesValue) {
      // Without a bound argument or a value from the event, InvokeCalls would have nothing to
      // pass, so the load refuses the binding.
      ok = ctx.Error("\"" + method + "\" needs an \"arg\"");
      continue;
    }
    calls.push_back(std::move(call));
  }
  ctx.field = field;
  if (ok) calls_ = std::move(calls);
  return ok;
}

void UiEventBase::RemapCalls(RefMapper& m) {
  // Only the target is re-pointed: an argument that is itself a reference keeps its original object.
  for (auto& c : calls_) {
    if (!c.target.Raw()) continue;
    Object* mapped = m.Map(c.target.Raw());
    if (mapped != c.target.Raw()) c.target = Ref<Component>(dynamic_cast<Component*>(mapped));
  }
}

void UiEventBase::InvokeCalls(const std::any* value) const {
  // A call may destroy targets or rebind this event; run over a snapshot.
  const std::vector<UiCall> calls = calls_;
  for (const UiCall& call : calls) {
    Component* target = call.target.Get();
    if (!target) continue;  // its object is gone: nothing to call, as with a missing receiver
    const MethodInfo* m = MethodOf(*target, call.method);
    if (!m) continue;
    std::any arg;
    // A bound argument wins over the event's own value. A method that takes none is handed an
    // empty std::any.
    if (m->takesArg) {
      if (call.hasArg) {
        arg = call.arg;
      } else if (value) {
        arg = *value;
      }
    }
    Log& log = target->runtime().log();
    // Exceptions are caught for each call separately, so a method that throws does not keep the
    // later bindings from running.
    try {
      if (!m->invoke(*target, arg)) {
        log.Error("interface call \"" + call.method + "\" to " + Who(*target) + ": the argument is of the wrong type");
      }
    } catch (const std::exception& e) {
      log.Error("interface call \"" + call.method + "\" to " + Who(*target) + " failed: " + e.what());
    } catch (...) {
      log.Error("interface call \"" + call.method + "\" to " + Who(*target) + " failed");
    }
  }
}

}  // namespace eng::ui
