// Buttons bound in scene data to named methods of components: with and without an argument, in
// copies of a template, and the load errors a bad binding gives.
#include "engine/ui/tests/UiTestKit.h"

#include <stdexcept>

using namespace eng;
using namespace eng::ui;
using uitest::CanvasObject;
using uitest::Device;
using uitest::Element;
using nlohmann::json;

namespace {

// The target of most bindings below. Its methods write a line to the journal, apart from Explode,
// which throws, so a test can read what ran, with which argument and in what order.
class BindMenu : public Behaviour {
 public:
  VK_COMPONENT(BindMenu)
  void StartSinglePlayer() { Say("StartSinglePlayer"); }
  void OpenPanel(int index) { Say("OpenPanel " + std::to_string(index)); }
  // Takes a reference to the element and reads its text only when the method runs, so a later edit
  // of the text shows up in the journal. An unset reference is journalled too.
  void CreateCharacter(Ref<Text> name) { Say("CreateCharacter " + (name ? name->text : std::string("<none>"))); }
  void Explode() { throw std::runtime_error("boom"); }
  static void Describe(auto& t) {
    t.Method("StartSinglePlayer", &BindMenu::StartSinglePlayer);
    t.Method("OpenPanel", &BindMenu::OpenPanel);
    t.Method("CreateCharacter", &BindMenu::CreateCharacter);
    t.Method("Explode", &BindMenu::Explode);
  }

 private:
  void Say(const std::string& s) { runtime().State<uitest::Journal>().lines.push_back(s); }
};

// Carries a number of its own, which Play writes to the journal, so a line tells which object's
// component was called.
class RowBadge : public Behaviour {
 public:
  VK_COMPONENT(RowBadge)
  int Index = 0;
  void Play() { runtime().State<uitest::Journal>().lines.push_back("Play " + std::to_string(Index)); }
  static void Describe(auto& t) {
    t.Field("Index", &RowBadge::Index);
    t.Method("Play", &RowBadge::Play);
  }
};

// A button of 100 by 40 with an image. onClick is passed through as raw JSON, so a test can hand
// in a malformed binding.
json ButtonAt(const std::string& name, float x, float y, json onClick) {
  return Element(name, x, y, 100, 40, {uitest::ImageComponent(), {{"type", "Button"}, {"onClick", onClick}}});
}

// A vector, not a json: a braced list of one json is a copy of it to clang and an array to gcc.
json MenuScene(const std::vector<json>& buttons) {
  // Menu and Name sit beside the buttons under the canvas, which is why the bindings reach them as
  // Canvas/Menu and Canvas/Name.
  json children = {{{"name", "Menu"}, {"components", {{{"type", "BindMenu"}}}}},
                   Element("Name", 600, 0, 100, 30, {{{"type", "Text"}, {"text", "Ann"}}})};
  for (auto& b : buttons) children.push_back(b);
  return {CanvasObject("Canvas", children)};
}

class Binding : public ::testing::Test {
 protected:
  // Scene data refers to these components by type name, so they are registered before a test loads
  // its scene.
  void SetUp() override {
    RegisterType<BindMenu>();
    RegisterType<RowBadge>();
  }
  // Aims at the middle of the element's current rectangle, (50, 20) for a button at (0, 0), and
  // steps the device before the caller looks at the journal.
  void Click(Device& d, const std::string& path) {
    d.gui->ClickAt(d.RectOf(path).center());
    d.Step();
  }
};

// The buttons are 40 high and start 50 apart, so the last click, at y 45, falls in the gap between
// the first two.
TEST_F(Binding, AClickRunsTheBoundMethodsInOrder) {
  Device d;
  ASSERT_TRUE(d.Load(MenuScene({
      ButtonAt("Play", 0, 0, {{{"target", "Canvas/Menu"}, {"method", "StartSinglePlayer"}}}),
      ButtonAt("Panel", 0, 50, {{{"target", "Canvas/Menu"}, {"method", "OpenPanel"}, {"arg", 3}}}),
      ButtonAt("Create", 0, 100,
               {{{"target", "Canvas/Menu"}, {"component", "BindMenu"}, {"method", "CreateCharacter"}, {"arg", "Canvas/Name"}}}),
      ButtonAt("Both", 0, 150,
               {{{"target", "Canvas/Menu"}, {"method", "OpenPanel"}, {"arg", 1}},
                {{"target", "Canvas/Menu"}, {"method", "StartSinglePlayer"}}}),
  })));
  d.Step();
  // Loading the scene and stepping it must not run a binding.
  EXPECT_TRUE(d.Journal().empty());

  // Each expected list holds only the lines of the latest click: a read of the journal is expected
  // to leave nothing behind for the next.
  Click(d, "Canvas/Play");
  EXPECT_EQ(d.Journal(), (std::vector<std::string>{"StartSinglePlayer"}));
  Click(d, "Canvas/Panel");
  EXPECT_EQ(d.Journal(), (std::vector<std::string>{"OpenPanel 3"}));
  // The argument is a reference to the text element; its text is read when the click happens.
  d.Find("Canvas/Name")->GetComponent<Text>()->text = "Bea";
  Click(d, "Canvas/Create");
  EXPECT_EQ(d.Journal(), (std::vector<std::string>{"CreateCharacter Bea"}));
  Click(d, "Canvas/Both");
  // InvokeCalls walks the bindings from front to back, so the order in the scene data is the order
  // of the lines.
  EXPECT_EQ(d.Journal(), (std::vector<std::string>{"OpenPanel 1", "StartSinglePlayer"}));
  // Between the buttons there is nothing to click.
  d.gui->ClickAt({50, 45});
  d.Step();
  EXPECT_TRUE(d.Journal().empty());
}

TEST_F(Binding, OnlyALiveInteractableButtonRuns) {
  Device d;
  ASSERT_TRUE(d.Load(MenuScene({
      ButtonAt("Play", 0, 0, {{{"target", "Canvas/Menu"}, {"method", "StartSinglePlayer"}}}),
      ButtonAt("Boom", 0, 50, {{{"target", "Canvas/Menu"}, {"method", "Explode"}}}),
  })));
  auto* play = d.Find("Canvas/Play")->GetComponent<Button>();
  // The two switches are turned off one at a time, with the other left on, so each must stop the
  // click by itself. The single check afterwards covers both clicks, as either would have left a
  // line.
  play->interactable = false;
  Click(d, "Canvas/Play");
  play->interactable = true;
  play->SetEnabled(false);
  Click(d, "Canvas/Play");
  play->SetEnabled(true);
  EXPECT_TRUE(d.Journal().empty());

  // A failing method is logged and the next click still works.
  Click(d, "Canvas/Boom");
  // The text is put together by InvokeCalls from the method name, the component's type, the
  // object's name and the exception's message.
  EXPECT_TRUE(d.rt->log().Contains("\"Explode\" to BindMenu on \"Menu\" failed: boom"));

  // With the target gone, a click calls nothing and breaks nothing.
  d.rt->DestroyImmediate(d.Find("Canvas/Menu"));
  Click(d, "Canvas/Play");
  EXPECT_TRUE(d.Journal().empty());
  EXPECT_TRUE(play->Press());  // still a live button; there is just no one to call
}

// The row's button targets the row itself. After copying, that target has to be the copy's
// RowBadge, which is the work of RemapCalls.
TEST_F(Binding, ACopyOfARowCallsItsOwnComponent) {
  Device d;
  json row = Element("Row", 0, 0, 200, 40, {{{"type", "RowBadge"}}},
                     {ButtonAt("Go", 0, 0, {{{"target", "Row"}, {"method", "Play"}}})});
  ASSERT_TRUE(d.Load({CanvasObject("Canvas", json::array()), row}));
  GameObject* original = d.Find("Row");
  GameObject* copy = d.rt->Instantiate(*original);
  // The original keeps Index 0, so a call that still went to it would show up as "Play 0".
  copy->GetComponent<RowBadge>()->Index = 7;
  // The row was loaded outside the canvas, so the copy is put under it to be laid out and clicked.
  copy->transform().SetParent(&d.Find("Canvas")->transform(), false);
  copy->GetComponent<RectTransform>()->anchoredPosition = {0, -100};

  // Looked up from the copy's own transform, since the original row has a child named Go as well.
  auto* button = copy->transform().Find("Go")->gameObject().GetComponent<Button>();
  d.gui->ClickAt(button->gameObject().GetComponent<RectTransform>()->ScreenRect().center());
  d.Step();
  EXPECT_EQ(d.Journal(), (std::vector<std::string>{"Play 7"}));
}

TEST_F(Binding, CodeCanBindAndListenToo) {
  Device d;
  // The list of bindings starts empty, so whatever runs later was added in code.
  ASSERT_TRUE(d.Load(MenuScene({ButtonAt("Play", 0, 0, json::array())})));
  auto* button = d.Find("Canvas/Play")->GetComponent<Button>();
  auto* menu = d.Find("Canvas/Menu")->GetComponent<BindMenu>();
  std::string error;
  EXPECT_TRUE(button->onClick.AddCall(*menu, "OpenPanel", std::any(9), &error));
  // A std::string pointer as third argument matches the overload without a bound argument exactly,
  // while std::any would need a conversion. The pointer is therefore taken as the place for the
  // reason.
  EXPECT_FALSE(button->onClick.AddCall(*menu, "NoSuchMethod", &error));
  EXPECT_NE(error.find("NoSuchMethod"), std::string::npos);
  int heard = 0;
  button->onClick.AddListener([&] { ++heard; });
  Click(d, "Canvas/Play");
  // One line only: the refused AddCall has added no binding.
  EXPECT_EQ(d.Journal(), (std::vector<std::string>{"OpenPanel 9"}));
  EXPECT_EQ(heard, 1);
  // A copy keeps the binding but not the listener added in code.
  GameObject* copy = d.rt->Instantiate(button->gameObject());
  EXPECT_EQ(copy->GetComponent<Button>()->onClick.Calls().size(), 1u);
  EXPECT_EQ(copy->GetComponent<Button>()->onClick.ListenerCount(), 0u);
}

// Each case spoils one binding and gives a part of the message it should cause. The button, its
// place and the rest of the scene stay the same, so the binding alone makes the load fail.
TEST_F(Binding, ABadBindingFailsTheLoadAndSaysWhy) {
  struct Case {
    const char* name;
    json onClick;
    std::string expected;
  };
  // The wrong kind of argument and the dangling target are reported while those values are read;
  // the other messages are written by ReadCalls itself. RowBadge is a registered type, so its case
  // fails because Menu does not carry one.
  const std::vector<Case> cases = {
      {"unknown method", {{{"target", "Canvas/Menu"}, {"method", "Nope"}}}, "no component on \"Menu\" has a method \"Nope\""},
      {"argument missing", {{{"target", "Canvas/Menu"}, {"method", "OpenPanel"}}}, "\"OpenPanel\" needs an \"arg\""},
      {"argument not taken", {{{"target", "Canvas/Menu"}, {"method", "StartSinglePlayer"}, {"arg", 1}}},
       "\"StartSinglePlayer\" takes no argument"},
      {"argument of the wrong kind", {{{"target", "Canvas/Menu"}, {"method", "OpenPanel"}, {"arg", "three"}}},
       "expected a whole number"},
      {"dangling target", {{{"target", "Canvas/Nobody"}, {"method", "OpenPanel"}, {"arg", 1}}}, "no object at \"Canvas/Nobody\""},
      {"unknown key", {{{"target", "Canvas/Menu"}, {"method", "StartSinglePlayer"}, {"delay", 1}}}, "unknown key \"delay\""},
      {"no method name", {{{"target", "Canvas/Menu"}}}, "a binding needs a \"target\" object and a \"method\" name"},
      {"component not there", {{{"target", "Canvas/Menu"}, {"component", "RowBadge"}, {"method", "Play"}}}, "\"Menu\" has no RowBadge"},
      {"not a list", "StartSinglePlayer", "expected a list of bindings"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new device for each case keeps the objects and errors of one load out of the next.
    Device d;
    std::string error;
    EXPECT_FALSE(d.Load(MenuScene({ButtonAt("Play", 0, 0, c.onClick)}), &error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    // Besides the reason, the message must name the object by its path and the field by its
    // component. ReadCalls may add an index after the field name, which a search for a part of the
    // text allows.
    EXPECT_NE(error.find("\"Canvas/Play\""), std::string::npos) << error;
    EXPECT_NE(error.find("Button.onClick"), std::string::npos) << error;
    EXPECT_EQ(d.rt->Find("Canvas"), nullptr);  // nothing of the scene was built
  }
}

}  // namespace
