/*
 * Builds an AnimatorController from JSON and refuses the whole document at the first mistake, so a
 * controller that is returned has passed every check here. Load parses the file and hands it to
 * FromJson, which reads parameters, then states, then transitions, each through ReadList and a
 * reader for one entry. Names used by transitions are turned into indices into the lists already
 * read. The readers share one Reader, which holds the place being read and the first error, and
 * they return false to stop the rest.
 */
#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace eng {

// Returns the index that conditions store, or -1 for an unknown name. The first match wins, which
// is unambiguous for parsed controllers because ReadParameter refuses duplicates.
int AnimatorController::FindParameter(std::string_view parameter) const {
  for (size_t i = 0; i < parameters.size(); ++i) {
    if (parameters[i].name == parameter) return static_cast<int>(i);
  }
  return -1;
}

int AnimatorController::FindState(std::string_view state) const {
  for (size_t i = 0; i < states.size(); ++i) {
    if (states[i].name == state) return static_cast<int>(i);
  }
  return -1;
}

namespace {

using nlohmann::json;

// Collects the first error with the place it was found.
struct Reader {
  // Prefix for the next error, such as "states 1: event 0: ". Whoever moves to another entry must
  // update it first.
  std::string where;
  std::string error;
  // Returns false in every case, so a reader can report and give up in one statement. Later errors
  // do not replace the first.
  bool Fail(const std::string& why) {
    if (error.empty()) error = where + why;
    return false;
  }
};

// An absent optional key succeeds and leaves out untouched, so the default set in the struct
// stands. The contains check must come first, because operator[] on a const json may not be given
// an absent key.
bool Number(const json& j, const char* key, float& out, Reader& r, bool required = false) {
  if (!j.contains(key)) return !required || r.Fail(std::string("missing \"") + key + "\"");
  if (!j[key].is_number()) return r.Fail(std::string("\"") + key + "\" must be a number");
  out = j[key].get<float>();
  // Checked after the conversion to float, so a number such as 1e39, which fits a double but
  // becomes infinity as a float, is refused too.
  if (!std::isfinite(out)) return r.Fail(std::string("\"") + key + "\" must be finite");
  return true;
}

bool Flag(const json& j, const char* key, bool& out, Reader& r) {
  if (!j.contains(key)) return true;
  if (!j[key].is_boolean()) return r.Fail(std::string("\"") + key + "\" must be true or false");
  out = j[key].get<bool>();
  return true;
}

// Unlike Number and Flag, this treats an absent key as an error, so callers with an optional text
// test contains themselves.
bool Text(const json& j, const char* key, std::string& out, Reader& r) {
  if (!j.contains(key) || !j[key].is_string() || j[key].get<std::string>().empty()) {
    return r.Fail(std::string("\"") + key + "\" must be a non-empty text");
  }
  out = j[key].get<std::string>();
  return true;
}

bool ReadParameter(const json& j, AnimatorController& c, Reader& r) {
  static constexpr std::pair<const char*, AnimatorParameterType> kTypes[] = {
      {"float", AnimatorParameterType::Float},
      {"int", AnimatorParameterType::Int},
      {"bool", AnimatorParameterType::Bool},
      {"trigger", AnimatorParameterType::Trigger}};
  if (!j.is_object()) return r.Fail("expected an object");
  AnimatorParameter p;
  if (!Text(j, "name", p.name, r)) return false;
  if (c.FindParameter(p.name) >= 0) return r.Fail("parameter \"" + p.name + "\" is declared twice");
  std::string type;
  if (!Text(j, "type", type, r)) return false;
  auto it = std::find_if(std::begin(kTypes), std::end(kTypes), [&](auto& t) { return type == t.first; });
  if (it == std::end(kTypes)) return r.Fail("unknown parameter type \"" + type + "\"");
  p.type = it->second;
  if (j.contains("default")) {
    // Defaults of every type are kept as one float, with true stored as 1 and false as 0. A number
    // is accepted whatever the declared type.
    if (j["default"].is_boolean()) {
      p.defaultValue = j["default"].get<bool>() ? 1.0f : 0.0f;
    } else if (!Number(j, "default", p.defaultValue, r)) {
      return false;
    }
  }
  // Truncates toward zero: 2.9 becomes 2 and -2.9 becomes -2.
  if (p.type == AnimatorParameterType::Int) p.defaultValue = std::trunc(p.defaultValue);
  c.parameters.push_back(std::move(p));
  return true;
}

// Needs the state's length to be read already. Both ends of the clip are allowed: with a length of
// 2, an event at 2 passes and one at 2.1 is refused.
bool ReadEvent(const json& j, const AnimatorState& s, AnimationEvent& e, Reader& r) {
  if (!j.is_object()) return r.Fail("expected an object");
  if (!Number(j, "time", e.time, r, true) || !Text(j, "function", e.function, r)) return false;
  if (e.time < 0.0f || e.time > s.length) return r.Fail("event time is outside the state's clip");
  // Each kind of argument found overwrites e.argument, so the count is what catches an event that
  // gives two. An event with none keeps the default argument.
  int arguments = 0;
  if (j.contains("int")) {
    if (!j["int"].is_number_integer()) return r.Fail("\"int\" must be a whole number");
    e.argument = j["int"].get<int>();
    ++arguments;
  }
  if (j.contains("float")) {
    float f = 0.0f;
    if (!Number(j, "float", f, r)) return false;
    e.argument = f;
    ++arguments;
  }
  if (j.contains("string")) {
    if (!j["string"].is_string()) return r.Fail("\"string\" must be a text");
    e.argument = j["string"].get<std::string>();
    ++arguments;
  }
  if (arguments > 1) return r.Fail("an event carries at most one argument");
  return true;
}

bool ReadState(const json& j, AnimatorController& c, Reader& r) {
  if (!j.is_object()) return r.Fail("expected an object");
  AnimatorState s;
  if (!Text(j, "name", s.name, r)) return false;
  if (c.FindState(s.name) >= 0) return r.Fail("state \"" + s.name + "\" is declared twice");
  // Length is read before the events because ReadEvent checks their times against it.
  if (!Number(j, "length", s.length, r) || !Flag(j, "loop", s.loop, r) || !Number(j, "speed", s.speed, r)) {
    return false;
  }
  // A clip with no length would make every pass instant and a looping one spin forever.
  if (s.length <= 0.0f) return r.Fail("a state's length must be above zero");
  if (s.speed < 0.0f) return r.Fail("a state's speed must not be negative");
  if (j.contains("events")) {
    if (!j["events"].is_array()) return r.Fail("\"events\" must be a list");
    // The state's own prefix is saved, extended for each event and put back afterwards, so "states
    // 1: " becomes "states 1: event 0: " only while that event is read.
    const std::string outer = r.where;
    for (size_t i = 0; i < j["events"].size(); ++i) {
      r.where = outer + "event " + std::to_string(i) + ": ";
      AnimationEvent e;
      if (!ReadEvent(j["events"][i], s, e, r)) return false;
      s.events.push_back(std::move(e));
    }
    r.where = outer;
    // Puts events in time order whatever their order in the file. The sort is stable, so events at
    // the same time keep file order: A at 0.5, B at 0.2, C at 0.5 becomes B, A, C.
    std::stable_sort(s.events.begin(), s.events.end(), [](auto& a, auto& b) { return a.time < b.time; });
  }
  c.states.push_back(std::move(s));
  return true;
}

bool ReadCondition(const json& j, const AnimatorController& c, TransitionCondition& out, Reader& r) {
  static constexpr std::pair<const char*, ConditionMode> kModes[] = {
      {"if", ConditionMode::If},           {"ifNot", ConditionMode::IfNot}, {"greater", ConditionMode::Greater},
      {"less", ConditionMode::Less},       {"equals", ConditionMode::Equals},
      {"notEqual", ConditionMode::NotEqual}};
  if (!j.is_object()) return r.Fail("a condition must be an object");
  std::string param;
  if (!Text(j, "param", param, r)) return false;
  // Stores an index rather than a name, so the parameter list must not be reordered after this.
  out.parameter = c.FindParameter(param);
  if (out.parameter < 0) return r.Fail("no parameter named \"" + param + "\"");
  const AnimatorParameterType type = c.parameters[out.parameter].type;
  const bool numeric = type == AnimatorParameterType::Float || type == AnimatorParameterType::Int;
  // Bools and triggers may leave out the mode and get "if". Numbers have no default, and since
  // Text refuses an empty mode, an empty one below means the key was absent.
  std::string mode = numeric ? "" : "if";
  if (j.contains("mode") && !Text(j, "mode", mode, r)) return false;
  if (mode.empty()) return r.Fail("a condition on number \"" + param + "\" needs a \"mode\"");
  auto it = std::find_if(std::begin(kModes), std::end(kModes), [&](auto& m) { return mode == m.first; });
  if (it == std::end(kModes)) return r.Fail("unknown condition mode \"" + mode + "\"");
  out.mode = it->second;
  const bool flagMode = out.mode == ConditionMode::If || out.mode == ConditionMode::IfNot;
  // Equal values mean a mismatch. A float with "if" gives true and true, a bool with "greater"
  // gives false and false, and both are refused.
  if (numeric == flagMode) return r.Fail("mode \"" + mode + "\" does not fit parameter \"" + param + "\"");
  if (type == AnimatorParameterType::Float &&
      (out.mode == ConditionMode::Equals || out.mode == ConditionMode::NotEqual)) {
    return r.Fail("floats compare with \"greater\" or \"less\" only");
  }
  // Only number conditions have a threshold, and for them it is required; a "value" given with a
  // flag condition is ignored.
  if (numeric && !Number(j, "value", out.threshold, r, true)) return false;
  return true;
}

bool ReadTransition(const json& j, AnimatorController& c, Reader& r) {
  if (!j.is_object()) return r.Fail("expected an object");
  AnimatorTransition t;
  std::string from, to;
  if (!Text(j, "from", from, r) || !Text(j, "to", to, r)) return false;
  // "Any" is matched before the state list, so as a source it always means every state, even if a
  // state has that name. The target has no such special case.
  t.from = from == "Any" ? AnimatorTransition::kAnyState : c.FindState(from);
  // Tests the name as well as the index, so the kAnyState marker is not mistaken for a failed
  // lookup.
  if (from != "Any" && t.from < 0) return r.Fail("no state named \"" + from + "\"");
  t.to = c.FindState(to);
  if (t.to < 0) return r.Fail("no state named \"" + to + "\"");
  if (j.contains("exitTime")) {
    // The key's presence is what counts: an exitTime of 0 is still an exit time and is enough for
    // a transition without conditions.
    t.hasExitTime = true;
    if (!Number(j, "exitTime", t.exitTime, r)) return false;
    if (t.exitTime < 0.0f) return r.Fail("\"exitTime\" must not be negative");
  }
  if (!Number(j, "duration", t.duration, r) || !Number(j, "offset", t.offset, r) ||
      !Flag(j, "canTransitionToSelf", t.canTransitionToSelf, r)) {
    return false;
  }
  if (t.duration < 0.0f || t.offset < 0.0f) return r.Fail("\"duration\" and \"offset\" must not be negative");
  if (j.contains("conditions")) {
    if (!j["conditions"].is_array()) return r.Fail("\"conditions\" must be a list");
    for (const auto& cj : j["conditions"]) {
      TransitionCondition cond;
      if (!ReadCondition(cj, c, cond, r)) return false;
      t.conditions.push_back(cond);
    }
  }
  // Without either it would be taken on every frame, forever.
  if (t.conditions.empty() && !t.hasExitTime) return r.Fail("a transition needs a condition or an exit time");
  c.transitions.push_back(std::move(t));
  return true;
}

// Reads one top-level list entry by entry and stops at the first that fails, leaving where on it
// for the message. An absent optional list counts as empty.
template <class F>
bool ReadList(const json& doc, const char* key, bool required, Reader& r, F&& readOne) {
  if (!doc.contains(key)) return !required || r.Fail(std::string("missing \"") + key + "\"");
  if (!doc[key].is_array()) return r.Fail(std::string("\"") + key + "\" must be a list");
  for (size_t i = 0; i < doc[key].size(); ++i) {
    r.where = std::string(key) + " " + std::to_string(i) + ": ";
    if (!readOne(doc[key][i])) return false;
  }
  // Cleared so that errors about the document as a whole do not carry the place of the last entry.
  r.where.clear();
  return true;
}

}  // namespace

// Returns null on failure, dropping the partly filled controller, and writes the reason if error
// is given. A full message reads: animator controller "Weapon": states 1: event 0: "time" must be
// a number.
std::shared_ptr<const AnimatorController> AnimatorController::FromJson(const json& doc, const std::string& name,
                                                                       std::string* error) {
  auto c = std::make_shared<AnimatorController>();
  c->name = name;
  Reader r;
  auto fail = [&]() -> std::shared_ptr<const AnimatorController> {
    if (error) *error = "animator controller \"" + name + "\": " + r.error;
    return nullptr;
  };
  if (!doc.is_object()) {
    r.Fail("expected an object");
    return fail();
  }
  // The order is fixed by the lookups: conditions search the parameters and transitions search the
  // states, so both must be complete first. The || chain stops at the first list that fails.
  if (!ReadList(doc, "parameters", false, r, [&](const json& j) { return ReadParameter(j, *c, r); }) ||
      !ReadList(doc, "states", true, r, [&](const json& j) { return ReadState(j, *c, r); }) ||
      !ReadList(doc, "transitions", false, r, [&](const json& j) { return ReadTransition(j, *c, r); })) {
    return fail();
  }
  if (c->states.empty()) {
    r.Fail("a controller needs at least one state");
    return fail();
  }
  // Without this key, defaultState keeps the value it was constructed with. A name that matches no
  // state is an error rather than a fallback.
  if (doc.contains("default")) {
    std::string first;
    if (!Text(doc, "default", first, r)) return fail();
    c->defaultState = c->FindState(first);
    if (c->defaultState < 0) {
      r.Fail("no state named \"" + first + "\" to start in");
      return fail();
    }
  }
  return c;
}

std::shared_ptr<const AnimatorController> AnimatorController::Load(const std::string& file, std::string* error) {
  std::ifstream in(file);
  if (!in) {
    if (error) *error = "cannot open animator controller \"" + file + "\"";
    return nullptr;
  }
  // With exceptions turned off, a syntax error gives a discarded value, which is tested next,
  // instead of a throw.
  json doc = json::parse(in, nullptr, false);
  if (doc.is_discarded()) {
    if (error) *error = "animator controller \"" + file + "\" is not valid JSON";
    return nullptr;
  }
  // Takes the controller's name from the file name: "data/animators/Weapon.json" gives
  // "Weapon.json" and then "Weapon". Without a slash, npos + 1 wraps to 0 and the whole text is
  // kept; without a dot nothing is cut.
  std::string stem = file.substr(file.find_last_of('/') + 1);
  stem = stem.substr(0, stem.find_last_of('.'));
  return FromJson(doc, stem, error);
}

}  // namespace eng
