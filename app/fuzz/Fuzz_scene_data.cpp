// Any text loaded as scene data either builds a scene or is refused with a reason; either way the
// device stays usable: a sound scene loads after it, and nothing crashes, leaks or is undefined.
//
// The input is a scene file. A top-level "templates" object, {"name": TEMPLATE, ...}, is loaded
// first as in-memory templates, so the fuzzer reaches templates, template instances and
// "template:NAME" references without files; the device's data folder is the game's own (its build
// list, layers, world templates and animators). A top-level "animators" object, {"name": CONTROLLER},
// is read as animator controllers, each played on an object of its own with every parameter set,
// every trigger pulled and every state faded to. The device knows every component type the game's
// scenes may name, so each one's fields are bound from the fuzzed JSON.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/GameTypes.h"
#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/input/Input.h"
#include "engine/net/NetworkSystem.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Ui.h"

namespace {

enum class Mood { Calm, Angry, Asleep };

struct Preset {
  std::string Name;
  int Level = 0;
  eng::Template Prefab;
  std::vector<eng::Ref<eng::GameObject>> Marks;
  static void Describe(auto& t) {
    t.Field("Name", &Preset::Name);
    t.Field("Level", &Preset::Level);
    t.Field("Prefab", &Preset::Prefab);
    t.Field("Marks", &Preset::Marks);
  }
};

class FuzzSign;

// Every kind of field scene data can bind, and named methods for the interface's bindings.
class FuzzEverything : public eng::Behaviour {
 public:
  VK_COMPONENT(FuzzEverything)
  int Count = 0;
  uint8_t Small = 0;
  int64_t Big = 0;
  uint32_t Unsigned = 0;
  float Speed = 0;
  double Precise = 0;
  bool Flag = false;
  std::string Text;
  glm::vec2 Flat{0};
  glm::vec3 Offset{0};
  glm::vec4 Wide{0};
  glm::quat Turn{1, 0, 0, 0};
  eng::Color Tint;
  Mood State = Mood::Calm;
  std::vector<int> Numbers;
  std::vector<Preset> Presets;
  std::vector<std::vector<float>> Grid;
  eng::Ref<eng::GameObject> Other;
  eng::Ref<FuzzSign> OtherSign;
  eng::Ref<eng::Transform> OtherTransform;
  eng::Template Spawn;
  eng::Sprite Icon;
  eng::AudioClipAsset Sound;
  int calls = 0;
  void Poke() { ++calls; }
  void PokeWith(int n) { calls += n; }
  void Say(const std::string& text) { Text = text; }
  static void Describe(auto& t) {
    t.Field("Count", &FuzzEverything::Count);
    t.Field("Small", &FuzzEverything::Small);
    t.Field("Big", &FuzzEverything::Big);
    t.Field("Unsigned", &FuzzEverything::Unsigned);
    t.Field("Speed", &FuzzEverything::Speed);
    t.Field("Precise", &FuzzEverything::Precise);
    t.Field("Flag", &FuzzEverything::Flag);
    t.Field("Text", &FuzzEverything::Text);
    t.Field("Flat", &FuzzEverything::Flat);
    t.Field("Offset", &FuzzEverything::Offset);
    t.Field("Wide", &FuzzEverything::Wide);
    t.Field("Turn", &FuzzEverything::Turn);
    t.Field("Tint", &FuzzEverything::Tint);
    t.Field("State", &FuzzEverything::State);
    t.Field("Numbers", &FuzzEverything::Numbers);
    t.Field("Presets", &FuzzEverything::Presets);
    t.Field("Grid", &FuzzEverything::Grid);
    t.Field("Other", &FuzzEverything::Other);
    t.Field("OtherSign", &FuzzEverything::OtherSign);
    t.Field("OtherTransform", &FuzzEverything::OtherTransform);
    t.Field("Spawn", &FuzzEverything::Spawn);
    t.Field("Icon", &FuzzEverything::Icon);
    t.Field("Sound", &FuzzEverything::Sound);
    t.Method("Poke", &FuzzEverything::Poke);
    t.Method("PokeWith", &FuzzEverything::PokeWith);
    t.Method("Say", &FuzzEverything::Say);
  }
};

class FuzzSign : public eng::Behaviour {
 public:
  VK_COMPONENT(FuzzSign)
  std::string Words;
  eng::Ref<eng::GameObject> Self;
  static void Describe(auto& t) {
    t.Field("Words", &FuzzSign::Words);
    t.Field("Self", &FuzzSign::Self);
  }
};

}  // namespace

VK_ENUM_NAMES(Mood, "Calm", "Angry", "Asleep")

namespace {

[[noreturn]] void Fail(const char* why) {
  std::fprintf(stderr, "fuzz_scene_data: %s\n", why);
  std::abort();
}

// A scene that must always load, and the object it must then hold.
const nlohmann::json& SoundScene() {
  static const nlohmann::json scene = nlohmann::json::parse(R"({"objects": [
    {"name": "Anchor", "position": [1, 2, 3],
     "components": [{"type": "FuzzSign", "Words": "still here", "Self": "Anchor"}],
     "children": [{"name": "Child", "components": [{"type": "FuzzEverything", "Other": "Anchor/Child"}]}]}
  ]})");
  return scene;
}

void LoadTemplates(eng::Runtime& rt, const nlohmann::json& doc) {
  if (!doc.is_object() || !doc.contains("templates") || !doc["templates"].is_object()) return;
  for (auto it = doc["templates"].begin(); it != doc["templates"].end(); ++it) rt.templates().Load(it.key(), it.value());
}

void PlayAnimators(eng::Runtime& rt, const nlohmann::json& doc) {
  if (!doc.is_object() || !doc.contains("animators") || !doc["animators"].is_object()) return;
  for (auto it = doc["animators"].begin(); it != doc["animators"].end(); ++it) {
    std::string error;
    auto controller = eng::AnimatorController::FromJson(it.value(), it.key(), &error);
    if (!controller) {
      if (error.empty()) Fail("a refused animator controller gives no reason");
      continue;
    }
    eng::GameObject* body = rt.CreateObject("Animated");
    auto* animator = body->AddComponent<eng::Animator>();
    animator->SetController(controller);
    for (const eng::AnimatorParameter& p : controller->parameters) {
      animator->SetTrigger(p.name);
      animator->SetBool(p.name, true);
      animator->SetFloat(p.name, 0.5f);
      animator->SetInteger(p.name, 1);
    }
    for (const eng::AnimatorState& state : controller->states) {
      animator->CrossFade(state.name, 0.1f);
      rt.Step(1.0f / 30.0f);
    }
    rt.StepFrames(3, 1.0f / 30.0f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  eng::RegisterType<FuzzEverything>();
  eng::RegisterType<FuzzSign>();
  app::RegisterGameTypes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) return 0;  // not JSON: the file reader's parse error, nothing to build

  eng::RuntimeOptions options;
  options.dataDir = VK_DATA_DIR;
  // VK_FUZZ_VERBOSE=1 shows why an input was refused (for triage); a fuzzing run stays quiet.
  options.echoLevel = std::getenv("VK_FUZZ_VERBOSE") ? eng::LogLevel::Warning : eng::LogLevel::Off;
  eng::Runtime rt(options);
  // A playing device's modules but the online services (a thread and a socket per run).
  rt.AddModule<eng::Input>(rt);
  rt.AddModule<eng::net::NetworkSystem>(rt);
  rt.AddModule<eng::PhysicsWorld>(rt);
  rt.AddModule<eng::Navigation>(rt);
  rt.AddModule<eng::Audio>(rt);
  rt.AddModule<eng::ui::Gui>(rt, 320, 240);
  eng::Runtime::Scope scope(rt);

  LoadTemplates(rt, doc);
  PlayAnimators(rt, doc);
  const size_t before = rt.ObjectCount();
  std::string error;
  if (rt.scenes().LoadSceneFromJson("fuzz", doc, &error)) {
    if (rt.scenes().ActiveScene().name != "fuzz") Fail("a scene that loaded is not the active one");
    // The loaded scene runs a few frames: layout, physics, sounds and animators see its values.
    rt.StepFrames(3, 1.0f / 30.0f);
  } else {
    if (error.empty()) Fail("a refused scene gives no reason");
    if (rt.ObjectCount() != before) Fail("a refused scene left objects behind");
  }
  // Templates that loaded can be copied into the scene.
  for (const std::string& name : rt.templates().Names()) {
    if (rt.templates().Has(name)) rt.Instantiate(rt.templates().Find(name), glm::vec3(0), glm::quat(1, 0, 0, 0));
  }
  rt.Step(1.0f / 30.0f);

  error.clear();
  if (!rt.scenes().LoadSceneFromJson("after", SoundScene(), &error)) Fail(("a sound scene no longer loads: " + error).c_str());
  eng::GameObject* anchor = rt.Find("Anchor");
  if (!anchor || !rt.Find("Anchor/Child")) Fail("the sound scene's objects are missing");
  auto* sign = anchor->GetComponent<FuzzSign>();
  if (!sign || sign->Words != "still here" || sign->Self.Get() != anchor) Fail("the sound scene's fields did not bind");
  rt.Step(1.0f / 30.0f);
  return 0;
}
