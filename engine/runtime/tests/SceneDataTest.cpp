// Scene data: binding fields by name, templates and the build list, and clean failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/runtime/Runtime.h"
#include "engine/scene/Scenes.h"
#include "engine/scene/Templates.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Bound from text through the name list given to VK_ENUM_NAMES below.
enum class Mood { Calm, Angry, Asleep };

// A plain record rather than a component: it appears as an item of the Presets list and is bound
// through its own Describe.
struct Preset {
  std::string Name;
  int Level = 0;
  Template Prefab;
  // The parameter is a template, so one field list can serve different visitors. The strings are
  // the keys used in the JSON; changing one breaks the data that uses it, even if the member keeps
  // its name.
  static void Describe(auto& t) {
    t.Field("Name", &Preset::Name);
    t.Field("Level", &Preset::Level);
    t.Field("Prefab", &Preset::Prefab);
  }
};

// Everything holds a Ref<Sign>, and Sign is defined after it.
class Sign;

// Has a field for each kind of value the tests bind. The failure cases also aim at these fields,
// so a changed type here changes which error they should expect.
class Everything : public Behaviour {
 public:
  VK_COMPONENT(Everything)
  int Count = 0;
  // A narrow type, so that range checks can be tested: 200 fits, while 300 and -1 must be refused
  // rather than wrapped.
  uint8_t Small = 0;
  float Speed = 0;
  bool Flag = false;
  std::string Text;
  glm::vec3 Offset{0};
  // The glm constructor takes w first, so this is the identity rotation.
  glm::quat Turn{1, 0, 0, 0};
  Color Tint;
  Mood State = Mood::Calm;
  std::vector<int> Numbers;
  std::vector<Preset> Presets;
  Ref<GameObject> Other;
  Ref<Sign> OtherSign;
  Template Spawn;
  Sprite Icon;
  AudioClipAsset Sound;
  static void Describe(auto& t) {
    t.Field("Count", &Everything::Count);
    t.Field("Small", &Everything::Small);
    t.Field("Speed", &Everything::Speed);
    t.Field("Flag", &Everything::Flag);
    t.Field("Text", &Everything::Text);
    t.Field("Offset", &Everything::Offset);
    t.Field("Turn", &Everything::Turn);
    t.Field("Tint", &Everything::Tint);
    t.Field("State", &Everything::State);
    t.Field("Numbers", &Everything::Numbers);
    t.Field("Presets", &Everything::Presets);
    t.Field("Other", &Everything::Other);
    t.Field("OtherSign", &Everything::OtherSign);
    t.Field("Spawn", &Everything::Spawn);
    t.Field("Icon", &Everything::Icon);
    t.Field("Sound", &Everything::Sound);
  }
};

// A small component with a reference to an object. Self shows whether a copy refers to itself or
// still to what it was copied from.
class Sign : public Behaviour {
 public:
  VK_COMPONENT(Sign)
  std::string Words;
  Ref<GameObject> Self;
  static void Describe(auto& t) {
    t.Field("Words", &Sign::Words);
    t.Field("Self", &Sign::Self);
  }
};

}  // namespace

// The names stand in the order of the enumerators, so "Angry" gives Mood::Angry. Keep both lists
// in step when adding a value. The unnamed namespace is closed around this line so that it sits at
// file scope.
VK_ENUM_NAMES(Mood, "Calm", "Angry", "Asleep")

namespace {

// Builds a small data folder on disk for each test and removes it afterwards. A test adds its own
// files with Write, then creates a Runtime with Options.
class SceneData : public ::testing::Test {
 protected:
  void SetUp() override {
    // Scene data names components by type, so both must be registered before a scene or template
    // that uses them is loaded. SetUp runs for each test, so the registration is repeated within
    // one process.
    RegisterType<Everything>();
    RegisterType<Sign>();
    // The process id and the test name keep tests that run in parallel out of each other's
    // folders.
    dir_ = fs::temp_directory_path() / ("vk_scene_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was cut short may have left a folder with the same name.
    fs::remove_all(dir_);
    // An ofstream does not create directories, so they must exist before the first Write.
    fs::create_directories(dir_ / "scenes");
    fs::create_directories(dir_ / "templates" / "signs");
    fs::create_directories(dir_ / "sprites");
    // A scene's position in the list is its build index: start is 0, menu 1, world 2. Layers are
    // numbered the same way, which puts "Enemy" at 6. The file for world is left to the tests that
    // need it.
    Write("build.json", R"({"scenes": ["start", "menu", "world"], "layers": ["Default", "", "", "", "", "UI", "Enemy"]})");
    // Scenes that refer to this file load even with this content, so binding an icon needs the
    // file to exist, not a valid image.
    Write("sprites/coin.png", "not really a png");
    // The path "." stands for the template's own root, which lets the tests check where the
    // reference points after copying.
    Write("templates/signs/Wooden.json",
          R"({"name": "Wooden", "components": [{"type": "Sign", "Words": "hello", "Self": "."}],
              "children": [{"name": "Post"}]})");
    Write("scenes/start.json", R"({"objects": [{"name": "Boot"}]})");
    Write("scenes/menu.json", R"({"objects": [{"name": "Menu"}]})");
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Replaces any earlier content. The temporary stream is closed at the end of the statement, so
  // the file is complete before anything loads it.
  void Write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel) << text; }
  // Echo is off because many tests provoke errors on purpose; messages still reach rt.log(), where
  // a test can look for them.
  RuntimeOptions Options() {
    RuntimeOptions o;
    o.dataDir = dir_.string();
    o.echoLevel = LogLevel::Off;
    return o;
  }
  fs::path dir_;
};

TEST_F(SceneData, EveryKindOfFieldBindsByName) {
  // Thing refers to Board and Board/Face, which come later in the list, so references can only be
  // resolved once the objects exist. Face is inactive, which must not hide it from a reference.
  Write("scenes/world.json", R"({"objects": [
    {"name": "Thing", "tag": "Loot", "layer": "Enemy", "position": [1, 2, 3], "rotation": [0, 90, 0],
     "components": [{"type": "Everything", "Count": -7, "Small": 200, "Speed": 2.5, "Flag": true,
        "Text": "Olá", "Offset": [0, 1, 0], "Turn": [0, 0, 0, 1], "Tint": "#FF990080", "State": "Angry",
        "Numbers": [1, 2, 3], "Presets": [{"Name": "p", "Level": 2, "Prefab": "signs/Wooden"}],
        "Other": "Board/Face", "OtherSign": "Board", "Spawn": "signs/Wooden", "Icon": "sprites/coin.png",
        "Sound": "tone:440:0.2"}]},
    {"name": "Board", "components": [{"type": "Sign", "Words": "board", "Self": "Board"}],
     "children": [{"name": "Face", "active": false}]},
    {"template": "signs/Wooden", "name": "Placed", "position": [5, 0, 0]}
  ]})");
  Runtime rt(Options());
  std::string error;
  ASSERT_TRUE(rt.scenes().LoadSceneNow("world", &error)) << error;
  GameObject* thing = rt.Find("Thing");
  ASSERT_NE(thing, nullptr);
  EXPECT_EQ(thing->tag, "Loot");
  // "Enemy" is entry 6 of the layer list in build.json, counted from zero with the empty names
  // included.
  EXPECT_EQ(thing->layer, 6);
  auto* e = thing->GetComponent<Everything>();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Count, -7);
  EXPECT_EQ(e->Small, 200);
  EXPECT_FLOAT_EQ(e->Speed, 2.5f);
  EXPECT_TRUE(e->Flag);
  EXPECT_EQ(e->Text, "Olá");
  EXPECT_EQ(e->Offset, glm::vec3(0, 1, 0));
  // The colour is written as RRGGBBAA: 0x99 is 153, and 153 / 255 = 0.6; the alpha 0x80 is 128.
  EXPECT_NEAR(e->Tint.g, 0.6f, 1e-3f);
  EXPECT_NEAR(e->Tint.a, 128 / 255.0f, 1e-3f);
  EXPECT_EQ(e->State, Mood::Angry);
  EXPECT_EQ(e->Numbers, (std::vector<int>{1, 2, 3}));
  ASSERT_EQ(e->Presets.size(), 1u);
  EXPECT_EQ(e->Presets[0].Level, 2);
  // A template handle tests true when it has been resolved, here inside a record inside a list.
  EXPECT_TRUE(e->Presets[0].Prefab);
  ASSERT_TRUE(e->Other);
  EXPECT_EQ(e->Other->name, "Face");
  ASSERT_TRUE(e->OtherSign);
  EXPECT_EQ(e->OtherSign->Words, "board");
  // The path "Board" is looked up from the top of the scene and must lead back to the object that
  // carries the component.
  EXPECT_EQ(e->OtherSign->Self.Get(), &e->OtherSign->gameObject());
  ASSERT_TRUE(e->Spawn);
  EXPECT_EQ(e->Icon.path, "sprites/coin.png");
  EXPECT_EQ(e->Sound.path, "tone:440:0.2");
  // Rotation is given in degrees: a quarter turn about y brings forward onto the x axis.
  EXPECT_NEAR(thing->transform().forward().x, 1.0f, 1e-5f);

  // A template placed in the scene is a copy whose self-reference points at the copy.
  GameObject* placed = rt.Find("Placed");
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->GetComponent<Sign>()->Self.Get(), placed);
  EXPECT_NE(rt.Find("Placed/Post"), nullptr);
  // Spawning at run time must re-point the self-reference just as placing the template in the
  // scene does.
  GameObject* spawned = rt.Instantiate(e->Spawn, {0, 0, 9}, glm::quat(1, 0, 0, 0));
  ASSERT_NE(spawned, nullptr);
  EXPECT_EQ(spawned->GetComponent<Sign>()->Self.Get(), spawned);
  // World is the third entry of the build list, and loading it by name still finds its index.
  EXPECT_EQ(rt.scenes().ActiveScene().buildIndex, 2);
}

// The JSON is a std::string because some cases splice in a name built at run time. The expected
// text is searched for inside the error, so the rest of the message may vary.
struct BadScene {
  const char* name;
  std::string json;
  const char* expected;  // part of the first error
};

// A name longer than the file system takes (it answers "name too long" instead of "no such file").
const std::string kVeryLongName(5000, 'n');

TEST_F(SceneData, BadDataFailsCleanlyNamingFileObjectAndField) {
  // The range cases sit beyond what each type holds: 3000000000 is above the int limit of
  // 2147483647, 18446744073709551615 is the largest unsigned 64-bit number, and 1e39 is above the
  // float limit of about 3.4e38. List positions in errors count from zero, so the bad second item
  // of [1, "2"] is reported as Numbers[1].
  const BadScene cases[] = {
      {"unknown type", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
       "object \"A\": unknown component type \"Nope\""},
      {"unknown field", R"({"objects": [{"name": "A", "components": [{"type": "Sign", "Wordz": "x"}]}]})",
       "object \"A\", field \"Sign.Wordz\": unknown field"},
      {"wrong kind", R"({"objects": [{"name": "A", "components": [{"type": "Everything", "Count": "x"}]}]})",
       "field \"Everything.Count\": expected a whole number"},
      {"dangling reference",
       R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Sign", "Self": "A/C"}]}]}]})",
       "object \"A/B\", field \"Sign.Self\": no object at \"A/C\""},
      {"missing template", R"({"objects": [{"name": "A", "components": [{"type": "Everything", "Spawn": "nope"}]}]})",
       "no template \"nope\""},
      {"missing template reference",
       R"({"objects": [{"name": "A", "components": [{"type": "Everything", "OtherSign": "template:signs/Nope"}]}]})",
       "no template named \"signs/Nope\""},
      {"missing asset", R"({"objects": [{"name": "A", "components": [{"type": "Everything", "Icon": "x.png"}]}]})",
       "no asset \"x.png\""},
      {"asset outside data", R"({"objects": [{"name": "A", "components": [{"type": "Everything", "Icon": "../x"}]}]})",
       "must stay inside the data folder"},
      {"bad enum", R"({"objects": [{"name": "A", "components": [{"type": "Everything", "State": "Happy"}]}]})",
       "unknown value \"Happy\""},
      {"bad list item", R"({"objects": [{"name": "A", "components": [{"type": "Everything", "Numbers": [1, "2"]}]}]})",
       "field \"Everything.Numbers[1]\""},
      {"bad record field",
       R"({"objects": [{"name": "A", "components": [{"type": "Everything", "Presets": [{"Nme": "x"}]}]}]})",
       "unknown field \"Nme\" in record"},
      {"bad layer", R"({"objects": [{"name": "A", "layer": "Nowhere"}]})", "unknown layer"},
      {"unknown key", R"({"objects": [{"name": "A", "colour": 3}]})", "field \"colour\": unknown key"},
      {"not json", R"({"objects": [)", "not valid JSON"},
      {"no objects", R"({"things": []})", "a scene needs an \"objects\" list"},
      // Numbers too big for the field are refused, not wrapped round or turned into infinity.
      {"whole number too big", R"({"objects": [{"name": "A", "components": [{"type": "Everything", "Count": 3000000000}]}]})",
       "field \"Everything.Count\": out of range"},
      {"whole number far too big",
       R"({"objects": [{"name": "A", "components": [{"type": "Everything", "Count": 18446744073709551615}]}]})",
       "field \"Everything.Count\": out of range"},
      {"whole float too big", R"({"objects": [{"name": "A", "components": [{"type": "Everything", "Count": 1e300}]}]})",
       "field \"Everything.Count\": out of range"},
      {"byte too big", R"({"objects": [{"name": "A", "components": [{"type": "Everything", "Small": 300}]}]})",
       "field \"Everything.Small\": out of range"},
      {"byte below zero", R"({"objects": [{"name": "A", "components": [{"type": "Everything", "Small": -1}]}]})",
       "field \"Everything.Small\": out of range"},
      {"float too big", R"({"objects": [{"name": "A", "components": [{"type": "Everything", "Speed": 1e39}]}]})",
       "field \"Everything.Speed\": out of range"},
      {"vector too big", R"({"objects": [{"name": "A", "components": [{"type": "Everything", "Offset": [0, -1e300, 0]}]}]})",
       "field \"Everything.Offset\": out of range"},
      {"position too big", R"({"objects": [{"name": "A", "position": [1e39, 0, 0]}]})",
       "field \"position\": out of range"},
      {"enum number out of range", R"({"objects": [{"name": "A", "components": [{"type": "Everything", "State": 7}]}]})",
       "field \"Everything.State\": out of range"},
      {"template name too long for a file", R"({"objects": [{"template": ")" + kVeryLongName + R"("}]})",
       "field \"template\": no template"},
      {"template field name too long for a file",
       R"({"objects": [{"name": "A", "components": [{"type": "Everything", "Spawn": ")" + kVeryLongName + R"("}]}]})",
       "field \"Everything.Spawn\": no template"},
      {"asset name too long for a file",
       R"({"objects": [{"name": "A", "components": [{"type": "Everything", "Icon": ")" + kVeryLongName + R"("}]}]})",
       "field \"Everything.Icon\": no asset"},
      // A NUL would cut the path short: "coin.png\0x" must not find sprites/coin.png.
      {"asset name with a NUL", R"({"objects": [{"name": "A", "components": [{"type": "Everything", "Icon": "sprites/coin.png\u0000x"}]}]})",
       "must stay inside the data folder"},
      {"template name with a NUL", R"({"objects": [{"template": "signs/Wooden\u0000x"}]})", "no template"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case overwrites the same file and then starts a fresh runtime, so nothing carries over
    // from the case before.
    Write("scenes/world.json", c.json);
    Runtime rt(Options());
    // Gives the failing load a scene to leave alone. Menu has exactly one object, which the count
    // at the end of the loop relies on.
    ASSERT_TRUE(rt.scenes().LoadSceneNow("menu"));
    std::string error;
    EXPECT_FALSE(rt.scenes().LoadSceneNow("world", &error));
    // Both checks look at the same message: it has to say what is wrong and also which file it is
    // in.
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    EXPECT_NE(error.find("world.json"), std::string::npos) << error;
    // The scene that was there is untouched.
    EXPECT_EQ(rt.scenes().ActiveScene().name, "menu");
    EXPECT_NE(rt.Find("Menu"), nullptr);
    // Still only the Menu object. Anything built for the failed scene before the error was found,
    // such as A and B in the dangling reference case, must be gone.
    EXPECT_EQ(rt.ObjectCount(), 1u);
  }
}

TEST_F(SceneData, LoadByBuildIndexAndAsynchronously) {
  Runtime rt(Options());
  EXPECT_EQ(rt.scenes().SceneCountInBuild(), 3);
  EXPECT_EQ(rt.scenes().SceneNameAt(1), "menu");
  // True means that the request was accepted; the scene itself changes during the next step.
  ASSERT_TRUE(rt.scenes().LoadScene(0));
  EXPECT_EQ(rt.Find("Boot"), nullptr) << "a plain load happens at the end of the frame";
  rt.Step(0.01f);
  EXPECT_NE(rt.Find("Boot"), nullptr);
  EXPECT_EQ(rt.scenes().ActiveScene().buildIndex, 0);

  auto op = rt.scenes().LoadSceneAsync("menu");
  std::vector<float> progress;
  // The limit of ten steps keeps a load that does not finish from hanging the test; the assertion
  // after the loop then reports it.
  for (int i = 0; i < 10 && !op->isDone(); ++i) {
    rt.Step(0.01f);
    progress.push_back(op->progress());
  }
  ASSERT_TRUE(op->isDone());
  EXPECT_FALSE(op->failed());
  EXPECT_GT(progress.size(), 1u) << "an asynchronous load takes several frames";
  // Progress may stand still between frames but must not go back.
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_FLOAT_EQ(progress.back(), 1.0f);
  EXPECT_NE(rt.Find("Menu"), nullptr);
  EXPECT_EQ(rt.Find("Boot"), nullptr);
  // The loop ends with the step that completed the load, so no time has passed in the new scene
  // yet.
  EXPECT_NEAR(rt.time().timeSinceLevelLoad(), 0.0, 1e-9);

  // The build list has three scenes, so the valid indexes are 0 to 2.
  EXPECT_FALSE(rt.scenes().LoadScene(7));
  EXPECT_FALSE(rt.scenes().LoadScene("../etc/passwd"));
  // This path would lead to build.json, which does exist, so the refusal has to come from the
  // check on the name and not from a missing file.
  EXPECT_FALSE(rt.scenes().LoadSceneNow("../build")) << "a name stays inside the scenes folder";
  // The length argument matters: built from the literal alone, the string would be empty instead
  // of holding one NUL.
  EXPECT_FALSE(rt.scenes().LoadScene(std::string("\0", 1))) << "a NUL cuts the path down to the scenes folder";
  EXPECT_FALSE(rt.scenes().LoadScene(kVeryLongName));
  // A failed request still returns an operation to ask, and it reports the failure without needing
  // a step.
  EXPECT_TRUE(rt.scenes().LoadSceneAsync("nowhere")->failed());
}

// A catalogue lists templates, not scene objects: "template:NAME" points at a template's root.
TEST_F(SceneData, ReferencesCanPointIntoTemplates) {
  Write("scenes/world.json",
        R"({"objects": [{"name": "Shop", "components": [{"type": "Everything", "OtherSign": "template:signs/Wooden"}]}]})");
  Runtime rt(Options());
  ASSERT_TRUE(rt.scenes().LoadSceneNow("world"));
  auto* shop = rt.Find("Shop")->GetComponent<Everything>();
  // The field is a reference to a component, so the template's root has to carry a Sign for this
  // to bind.
  ASSERT_TRUE(shop->OtherSign);
  EXPECT_EQ(shop->OtherSign->Words, "hello");
  // The reference leads to the template itself, not to a copy, so a change made through it would
  // change the template.
  EXPECT_EQ(&shop->OtherSign->gameObject(), rt.templates().Get("signs/Wooden"));
}

TEST_F(SceneData, ATemplateThatContainsItselfIsRefused) {
  // Loading Loop asks for Loop again while the first load is still under way; without a check this
  // would recurse without end.
  Write("templates/Loop.json", R"({"name": "Loop", "children": [{"template": "Loop"}]})");
  Runtime rt(Options());
  EXPECT_EQ(rt.templates().Get("Loop"), nullptr);
  EXPECT_TRUE(rt.log().Contains("contains itself"));
}

// Generated content: a template built from a document in memory is a template like one read from a file.
TEST_F(SceneData, TemplatesLoadFromDocumentsInMemory) {
  Runtime rt(Options());
  // The document in memory may use templates from disk: its child is signs/Wooden from the data
  // folder.
  GameObject* kiosk = rt.templates().Load("shop/Kiosk", nlohmann::json::parse(
      R"({"components": [{"type": "Sign", "Words": "open", "Self": "."}], "children": [{"template": "signs/Wooden"}]})"));
  ASSERT_NE(kiosk, nullptr) << rt.templates().LastError();
  EXPECT_EQ(kiosk->name, "Kiosk") << "an unnamed root takes the last part of its name";
  EXPECT_EQ(rt.templates().Get("shop/Kiosk"), kiosk);
  // The second document is ignored, and the caller gets the object that is already there.
  EXPECT_EQ(rt.templates().Load("shop/Kiosk", nlohmann::json::object()), kiosk) << "a loaded name keeps its template";
  GameObject* copy = rt.Instantiate(rt.templates().Find("shop/Kiosk"), glm::vec3(0), glm::quat(1, 0, 0, 0));
  EXPECT_EQ(copy->GetComponent<Sign>()->Self.Get(), copy) << "references are re-pointed into the copy";
  // Only direct children count: the copy of Wooden is one, and the Post below it is not included.
  EXPECT_EQ(copy->transform().childCount(), 1);

  struct Case {
    const char* what;
    const char* name;
    const char* doc;
    const char* error;
  };
  // There is no Loop file in this test, and the name is not yet available while its own document
  // is being built, so the third case fails as a missing template.
  const Case cases[] = {
      {"not one object", "Bad", "[1, 2]", "a template is one object"},
      {"a dangling reference", "Bad", R"({"components": [{"type": "Sign", "Self": "Nope"}]})", "no object at \"Nope\""},
      {"itself inside", "Loop", R"({"children": [{"template": "Loop"}]})", "no template \"Loop\""},
      {"no name", "", "{}", "needs a name"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rt.templates().Load(c.name, nlohmann::json::parse(c.doc)), nullptr) << c.what;
    EXPECT_NE(rt.templates().LastError().find(c.error), std::string::npos) << c.what << ": " << rt.templates().LastError();
    // A failed load must not claim its name. The second case depends on this: it uses "Bad" again,
    // and a name that had been kept would return the earlier template instead of an error.
    EXPECT_FALSE(rt.templates().Has(c.name)) << c.what;
  }
}

TEST_F(SceneData, NestingTooDeepIsRefusedNotOverflowed) {
  // Each level is an object with one child: deep enough to exhaust the stack if built by plain recursion.
  const int depth = 100000;
  std::string json = R"({"objects": [)";
  for (int i = 0; i < depth; ++i) json += R"({"name": "n", "children": [)";
  // Closing each level keeps the document well formed, so depth is the only reason to refuse it.
  for (int i = 0; i < depth; ++i) json += "]}";
  json += "]}";
  Write("scenes/world.json", json);
  Runtime rt(Options());
  std::string error;
  EXPECT_FALSE(rt.scenes().LoadSceneNow("world", &error));
  EXPECT_NE(error.find("nested too deeply"), std::string::npos) << error;
  // No scene was loaded before in this runtime, so any object found here would be left over from
  // the refused one.
  EXPECT_EQ(rt.ObjectCount(), 0u);
}

}  // namespace
