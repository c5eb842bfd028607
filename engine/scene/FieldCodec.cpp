/*
 * Turns JSON values from scene data into typed fields. Each reader checks the JSON kind first,
 * then either stores a value and returns true or reports through BindContext::Error and returns
 * false. Objects, templates and asset files are resolved through callbacks held in the context, so
 * nothing here knows where they live. A callback that is not set counts as "not found" for objects
 * and templates, but skips the existence check for assets.
 */
#include "engine/scene/FieldCodec.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "engine/runtime/MathUtil.h"
#include "engine/scene/GameObject.h"

namespace eng {

// Returns false in every case, so a reader can fail with "return ctx.Error(...)". Errors pile up
// in the list instead of stopping the load. File a.json, object Land and field Size give: a.json:
// object "Land", field "Size": message.
bool BindContext::Error(const std::string& message) {
  std::string where = file;
  if (!objectPath.empty()) where += ": object \"" + objectPath + "\"";
  if (!field.empty()) where += ", field \"" + field + "\"";
  errors.push_back(where + ": " + message);
  return false;
}

std::string JsonKind(const nlohmann::json& j) {
  switch (j.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return "a bool";
    case nlohmann::json::value_t::string: return "text";
    case nlohmann::json::value_t::array: return "a list";
    case nlohmann::json::value_t::object: return "an object";
    // Signed, unsigned and floating-point numbers are separate types in the JSON library and all
    // land here.
    default: return "a number";
  }
}

static int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The leading # is optional. On failure the result is the default colour, opaque white, which is
// also a valid colour, so only ok tells the two apart.
Color Color::FromHex(std::string_view text, bool* ok) {
  if (ok) *ok = false;
  if (!text.empty() && text[0] == '#') text.remove_prefix(1);
  if (text.size() != 6 && text.size() != 8) return {};
  // Six digits fill three parts and leave alpha at 1: #FF8000 gives 1, 128 / 255 = 0.502, 0 and 1.
  float parts[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < text.size() / 2; ++i) {
    int hi = HexDigit(text[2 * i]), lo = HexDigit(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return {};
    parts[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  if (ok) *ok = true;
  return {parts[0], parts[1], parts[2], parts[3]};
}

// Names match exactly, in lower case. An unknown name leaves out untouched.
bool Color::FromName(std::string_view name, Color& out) {
  static const std::unordered_map<std::string_view, Color> kNames = {
      {"white", {1, 1, 1, 1}},      {"black", {0, 0, 0, 1}},          {"red", {1, 0, 0, 1}},
      {"green", {0, 1, 0, 1}},      {"blue", {0, 0, 1, 1}},           {"yellow", {1, 0.92f, 0.016f, 1}},
      {"cyan", {0, 1, 1, 1}},       {"magenta", {1, 0, 1, 1}},        {"gray", {0.5f, 0.5f, 0.5f, 1}},
      {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"clear", {0, 0, 0, 0}},       {"orange", {1, 0.647f, 0, 1}},
  };
  auto it = kNames.find(name);
  if (it == kNames.end()) return false;
  out = it->second;
  return true;
}

std::string Color::ToHex() const {
  // Clamping keeps each part to two hex digits, and adding 0.5 rounds to nearest: 0.5 gives 127.5
  // + 0.5 = 128, written as 80.
  auto byte = [](float v) { return static_cast<int>(math::Clamp01(v) * 255.0f + 0.5f); };
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", byte(r), byte(g), byte(b), byte(a));
  return buf;
}

bool FieldCodec<bool>::Read(bool& out, const nlohmann::json& j, BindContext& ctx) {
  if (!j.is_boolean()) return ctx.Error("expected true or false, got " + JsonKind(j));
  out = j.get<bool>();
  return true;
}

bool FieldCodec<std::string>::Read(std::string& out, const nlohmann::json& j, BindContext& ctx) {
  if (!j.is_string()) return ctx.Error("expected text, got " + JsonKind(j));
  out = j.get<std::string>();
  return true;
}

// Elements are stored as they are read, so a bad third element leaves the first two already
// written. The quaternion and colour readers pass local storage and copy it out only on success.
bool ReadFloats(float* out, int count, const nlohmann::json& j, BindContext& ctx) {
  if (!j.is_array() || static_cast<int>(j.size()) != count) {
    return ctx.Error("expected a list of " + std::to_string(count) + " numbers, got " + JsonKind(j));
  }
  for (int i = 0; i < count; ++i) {
    if (!j[i].is_number()) return ctx.Error("expected a list of numbers");
    double d = j[i].get<double>();
    // Checked while still a double, because converting a value beyond the float range, such as
    // 1e39, is undefined.
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(FLT_MAX)) return ctx.Error("out of range for the field");
    out[i] = static_cast<float>(d);
  }
  return true;
}

bool FieldCodec<glm::quat>::Read(glm::quat& out, const nlohmann::json& j, BindContext& ctx) {
  // The list's length picks the format: three numbers are Euler angles, anything else must be a
  // four-number quaternion.
  if (j.is_array() && j.size() == 3) {
    glm::vec3 e;
    if (!ReadFloats(&e[0], 3, j, ctx)) return false;
    out = math::Euler(e);
    return true;
  }
  float q[4];
  if (!ReadFloats(q, 4, j, ctx)) return false;
  // The data order is x, y, z, w, but the constructor takes w first.
  glm::quat value(q[3], q[0], q[1], q[2]);
  // A near-zero quaternion has no direction to normalise. Other lengths are accepted and scaled,
  // so [0, 0, 0, 2] becomes [0, 0, 0, 1].
  if (glm::length(value) < 1e-6f) return ctx.Error("a rotation quaternion cannot be zero");
  out = glm::normalize(value);
  return true;
}

bool FieldCodec<Color>::Read(Color& out, const nlohmann::json& j, BindContext& ctx) {
  if (j.is_string()) {
    auto text = j.get<std::string>();
    // Here the # decides between hex and name, so "FF0000" without it is looked up as a name and
    // refused, though FromHex alone would take it.
    if (!text.empty() && text[0] == '#') {
      bool ok = false;
      Color c = Color::FromHex(text, &ok);
      if (!ok) return ctx.Error("bad colour \"" + text + "\"");
      out = c;
      return true;
    }
    if (Color::FromName(text, out)) return true;
    return ctx.Error("unknown colour \"" + text + "\"");
  }
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    float c[4] = {1, 1, 1, 1};
    if (!ReadFloats(c, static_cast<int>(j.size()), j, ctx)) return false;
    out = {c[0], c[1], c[2], c[3]};
    return true;
  }
  return ctx.Error("expected a colour, got " + JsonKind(j));
}

// Null in the data is a valid "no object": it returns true with out set to nullptr, so callers
// must test out as well as the result. A failed lookup also leaves out null, but returns false.
bool ReadObjectRef(GameObject*& out, const nlohmann::json& j, BindContext& ctx) {
  if (j.is_null()) {
    out = nullptr;
    return true;
  }
  if (!j.is_string()) return ctx.Error("expected an object path or null, got " + JsonKind(j));
  auto path = j.get<std::string>();
  // "template:NAME" points at the root of a template (a catalogue entry kept outside every scene).
  constexpr std::string_view kTemplatePrefix = "template:";
  // "template:Pine" looks up the template Pine; text without the prefix is taken as an object
  // path.
  if (path.starts_with(kTemplatePrefix)) {
    out = ctx.findTemplate ? ctx.findTemplate(path.substr(kTemplatePrefix.size())) : nullptr;
    if (!out) return ctx.Error("no template named \"" + path.substr(kTemplatePrefix.size()) + "\"");
    return true;
  }
  out = ctx.findObject ? ctx.findObject(path) : nullptr;
  if (!out) return ctx.Error("no object at \"" + path + "\"");
  return true;
}

// The first component in list order that passes isA wins. The Ref reader passes a dynamic_cast
// test, so a component of a derived type matches too.
Component* FindComponentOn(GameObject& obj, const std::type_info&, bool (*isA)(Component*)) {
  for (auto& c : obj.components()) {
    if (isA(c.get())) return c.get();
  }
  return nullptr;
}

// Takes the bare template name, without the "template:" prefix that object references use. The
// root is checked before out is touched, so a failed read keeps the old value.
bool FieldCodec<Template>::Read(Template& out, const nlohmann::json& j, BindContext& ctx) {
  if (j.is_null()) {
    out = {};
    return true;
  }
  if (!j.is_string()) return ctx.Error("expected a template name or null, got " + JsonKind(j));
  auto name = j.get<std::string>();
  GameObject* root = ctx.findTemplate ? ctx.findTemplate(name) : nullptr;
  if (!root) return ctx.Error("no template \"" + name + "\"");
  out.name = name;
  out.root = Ref<GameObject>(root);
  return true;
}

bool ReadAssetPath(std::string& out, const nlohmann::json& j, BindContext& ctx) {
  if (j.is_null()) {
    out.clear();
    return true;
  }
  if (!j.is_string()) return ctx.Error("expected an asset path or null, got " + JsonKind(j));
  auto path = j.get<std::string>();
  // Any ".." is refused wherever it stands, so even a file named a..b.png fails.
  if (path.find("..") != std::string::npos || (!path.empty() && path[0] == '/') || path.find('\0') != std::string::npos) {
    return ctx.Error("asset path \"" + path + "\" must stay inside the data folder");
  }
  // A colon marks an asset that is generated rather than read from disk, so the existence check
  // would wrongly refuse it.
  bool generated = path.find(':') != std::string::npos;  // "tone:440:0.2", "builtin:white"
  if (!generated && ctx.assetExists && !ctx.assetExists(path)) return ctx.Error("no asset \"" + path + "\"");
  out = path;
  return true;
}

}  // namespace eng
