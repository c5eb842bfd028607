// The immediate-mode interface: controls drawn in a pass, pressed by rectangle or text, text fields
// with names and focus, groups, depth, skins, and the current input event.
#include "engine/ui/tests/UiTestKit.h"

#include <filesystem>
#include <fstream>

using namespace eng;
using namespace eng::ui;
using uitest::Device;
using Lines = std::vector<std::string>;

namespace {

// The in-game pause menu: "Resume" and "Disconnect" in the middle of the screen, a title above.
class PauseMenu : public Behaviour {
 public:
  VK_COMPONENT(PauseMenu)
  bool Toggle = true;
  void OnGUI() override {
    if (!Toggle) return;
    Gui& gui = *runtime().GetModule<Gui>();
    const float w = static_cast<float>(gui.ScreenWidth()), h = static_cast<float>(gui.ScreenHeight());
    if (gui.Button({w / 2 - 130, h / 2 - 80, 260, 50}, "Resume")) {
      Toggle = false;
      Say("Resume");
    }
    if (gui.Button({w / 2 - 130, h / 2 - 20, 260, 50}, "Disconnect")) Say("Disconnect");
    GuiStyle& title = gui.Skin().label;
    title.fontSize = 50;
    title.alignment = TextAnchor::MiddleCenter;
    title.textColor = Color{1, 1, 1, 1};
    gui.Label({0, h / 2 - 180, w, 30}, "Main menu");
  }

 private:
  void Say(const std::string& s) { runtime().State<uitest::Journal>().lines.push_back(s); }
};

// The chat line: a named text field that keeps focus and sends on Return.
class ChatLine : public Behaviour {
 public:
  VK_COMPONENT(ChatLine)
  std::string chattext;
  void OnGUI() override {
    Gui& gui = *runtime().GetModule<Gui>();
    GuiStyle& label = gui.Skin().label;
    label.fontSize = 17;
    label.alignment = TextAnchor::LowerLeft;
    gui.Label({10, 10, static_cast<float>(gui.ScreenWidth()), 200}, "<color=yellow>Ann : </color>hello");
    gui.SetNextControlName("Chattext");
    chattext = gui.TextField({10, 210, 200, 20}, chattext, 12);
    gui.FocusControl("Chattext");
    if (gui.CurrentEvent().IsKeyDown("Return") && !chattext.empty()) {
      runtime().State<uitest::Journal>().lines.push_back("send " + chattext);
      chattext.clear();
    }
  }
};

// Whatever a test wants drawn, as a function of the Gui.
class Drawer : public Behaviour {
 public:
  VK_COMPONENT(GuiDrawer)
  std::function<void(Gui&)> draw;
  void OnGUI() override {
    if (draw) draw(*runtime().GetModule<Gui>());
  }
};

class ImmediateGui : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterType<PauseMenu>();
    RegisterType<ChatLine>();
    RegisterType<Drawer>();
  }
  template <class T>
  T* Add(Device& d) {
    return d.rt->CreateObject("gui")->AddComponent<T>();
  }
};

TEST_F(ImmediateGui, ThePauseMenuIsPressedByItsRectangle) {
  Device d(1024, 768);
  auto* menu = Add<PauseMenu>(d);
  d.Step();
  const GuiCommand* resume = d.gui->FindControl("Resume");
  ASSERT_NE(resume, nullptr);
  EXPECT_EQ(resume->kind, GuiControl::Button);
  EXPECT_EQ(resume->rect, (Rect{382, 304, 260, 50}));
  const GuiCommand* title = d.gui->FindControl("Main menu");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->rect, (Rect{0, 204, 1024, 30}));
  EXPECT_EQ(title->style.fontSize, 50);
  EXPECT_EQ(title->style.alignment, TextAnchor::MiddleCenter);

  // Just inside the top-left corner of the Resume rectangle, and nothing else.
  d.gui->ClickAt({383, 305});
  d.Step();
  EXPECT_EQ(d.Journal(), (Lines{"Resume"}));
  EXPECT_FALSE(menu->Toggle);
  EXPECT_EQ(d.gui->FindControl("Resume"), nullptr);  // the menu is no longer drawn

  menu->Toggle = true;
  d.Step();
  EXPECT_TRUE(d.gui->PressButton("Disconnect"));
  d.Step();
  EXPECT_EQ(d.Journal(), (Lines{"Disconnect"}));
  EXPECT_FALSE(d.gui->PressButton("Quit"));
}

// A device nobody looks at records no picture and runs no Repaint pass, but a press still reaches
// the control under it.
TEST_F(ImmediateGui, ADeviceThatDrawsNoPictureStillTakesItsInput) {
  for (bool draws : {true, false}) {
    SCOPED_TRACE(draws ? "drawing" : "no picture");
    Device d(1024, 768, draws);
    auto* menu = Add<PauseMenu>(d);
    int repaints = 0;
    Add<Drawer>(d)->draw = [&](Gui& gui) { repaints += gui.CurrentEvent().type == GuiEventType::Repaint ? 1 : 0; };
    d.Step();
    EXPECT_EQ(repaints, draws ? 1 : 0);
    EXPECT_EQ(d.gui->FindControl("Resume") != nullptr, draws);
    EXPECT_EQ(d.gui->DrawList().empty(), !draws);
    d.gui->ClickAt({383, 305});  // inside Resume
    d.Step();
    EXPECT_EQ(d.Journal(), (Lines{"Resume"}));
    EXPECT_FALSE(menu->Toggle);
  }
}

TEST_F(ImmediateGui, AButtonNeedsPressAndReleaseOnIt) {
  Device d;
  Add<PauseMenu>(d);
  d.Step();
  Rect resume = d.gui->FindControl("Resume")->rect;
  Rect disconnect = d.gui->FindControl("Disconnect")->rect;
  d.gui->PointerDown(resume.center());
  d.Step();
  EXPECT_TRUE(d.Journal().empty());  // a press alone does nothing
  d.gui->PointerUp(disconnect.center());
  d.Step();
  EXPECT_TRUE(d.Journal().empty());  // released over another button
  d.gui->PointerDown(resume.center());
  d.Step();
  d.gui->PointerUp(resume.center());
  d.Step();
  EXPECT_EQ(d.Journal(), (Lines{"Resume"}));
}

TEST_F(ImmediateGui, DepthAndDrawingOrderDecideWhoIsPressed) {
  struct Case {
    const char* name;
    int backDepth, frontDepth;
    std::string pressed;
  };
  // "Back" is drawn first, "Front" over it in the same place.
  const std::vector<Case> cases = {
      {"same depth: the later control is on top", 0, 0, "Front"},
      {"a deeper later control is behind", 0, 1, "Back"},
      {"a nearer earlier control is in front", -1, 0, "Back"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Device d;
    std::string pressed;
    Add<Drawer>(d)->draw = [&](Gui& gui) {
      gui.SetDepth(c.backDepth);
      if (gui.Button({0, 0, 100, 100}, "Back")) pressed += "Back";
      gui.SetDepth(c.frontDepth);
      if (gui.Button({50, 50, 100, 100}, "Front")) pressed += "Front";
      gui.SetDepth(0);
    };
    d.Step();
    d.gui->ClickAt({75, 75});
    d.Step();
    EXPECT_EQ(pressed, c.pressed);
    // The draw order puts the deeper control first.
    auto order = d.gui->DrawOrder();
    ASSERT_EQ(order.size(), 2u);
    EXPECT_GE(order[0].depth, order[1].depth);
  }
}

TEST_F(ImmediateGui, AGroupOffsetsAndClipsItsControls) {
  Device d(1000, 600);
  std::string chosen;
  Add<Drawer>(d)->draw = [&](Gui& gui) {
    // The team choice: an 800 x 400 group centred on the screen with two picture buttons.
    gui.BeginGroup({gui.ScreenWidth() / 2.0f - 400, gui.ScreenHeight() / 2.0f - 200, 800, 400});
    if (gui.Button({50, 0, 300, 400}, Sprite{"teams/a.png"})) chosen += "A";
    if (gui.Button({450, 0, 300, 400}, Sprite{"teams/b.png"})) chosen += "B";
    gui.SetNextControlName("Outside");
    if (gui.Button({790, 390, 100, 100}, "Outside")) chosen += "Out";
    gui.EndGroup();
  };
  d.Step();
  const auto& list = d.gui->DrawList();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].rect, (Rect{150, 100, 300, 400}));
  EXPECT_EQ(list[0].image.path, "teams/a.png");
  EXPECT_EQ(list[1].rect, (Rect{550, 100, 300, 400}));
  EXPECT_EQ(list[2].clip, (Rect{100, 100, 800, 400}));

  d.gui->ClickAt({700, 300});
  d.Step();
  EXPECT_EQ(chosen, "B");
  // The part of a control outside its group is cut away and takes no press.
  d.gui->ClickAt({950, 550});
  d.Step();
  EXPECT_EQ(chosen, "B");
  EXPECT_TRUE(d.gui->PressButton("Outside"));  // its visible corner still works
  d.Step();
  EXPECT_EQ(chosen, "BOut");
}

TEST_F(ImmediateGui, TypingIntoANamedFieldAndSendingOnReturn) {
  Device d;
  auto* chat = Add<ChatLine>(d);
  d.Step();
  d.Step();  // focus asked for after the field is drawn shows from the next pass on
  const GuiCommand* field = d.gui->FindControl("Chattext");
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(field->focused);
  EXPECT_EQ(d.gui->NameOfFocusedControl(), "Chattext");

  EXPECT_TRUE(d.gui->TypeInto("Chattext", "hi there"));
  d.gui->KeyDown("Backspace");
  d.Step();
  EXPECT_EQ(chat->chattext, "hi ther");
  EXPECT_EQ(d.gui->FindControl("Chattext")->text, "hi ther");
  d.gui->KeyDown("Return");
  d.Step();
  EXPECT_EQ(d.Journal(), (Lines{"send hi ther"}));
  EXPECT_EQ(chat->chattext, "");
  d.gui->KeyDown("Return");  // an empty line sends nothing
  d.gui->TypeText("a very long line indeed");
  d.Step();
  EXPECT_TRUE(d.Journal().empty());
  EXPECT_EQ(chat->chattext, "a very long ");  // 12 characters at most
  EXPECT_FALSE(d.gui->TypeInto("NoSuchField", "x"));

  // The label keeps its colour mark-up as runs, over the style of the moment.
  const GuiCommand* log = d.gui->FindControl("Ann : hello");
  ASSERT_NE(log, nullptr);
  ASSERT_EQ(log->runs.size(), 2u);
  EXPECT_EQ(log->runs[0].color.ToHex(), "#FFFF00FF");
  EXPECT_EQ(log->style.fontSize, 17);
  EXPECT_EQ(log->style.alignment, TextAnchor::LowerLeft);
}

TEST_F(ImmediateGui, AnUnnamedFieldTakesFocusWhenPressedAndLosesItElsewhere) {
  Device d;
  std::string a, b;
  Add<Drawer>(d)->draw = [&](Gui& gui) {
    a = gui.TextField({0, 0, 100, 20}, a);
    b = gui.TextField({0, 40, 100, 20}, b);
  };
  d.Step();
  d.gui->ClickAt({50, 50});
  d.gui->TypeText("bee");
  d.gui->ClickAt({500, 500});
  d.gui->TypeText("lost");
  d.Step();
  EXPECT_EQ(a, "");
  EXPECT_EQ(b, "bee");
  EXPECT_EQ(d.gui->NameOfFocusedControl(), "");
}

TEST_F(ImmediateGui, EachPassStartsFromTheDefaults) {
  Device d;
  std::vector<int> depths;
  std::vector<std::string> colours;
  Add<Drawer>(d)->draw = [&](Gui& gui) {
    depths.push_back(gui.Depth());
    colours.push_back(gui.GetColor().ToHex());
    gui.SetDepth(1);
    gui.SetColor(Color{1, 1, 1, 0.5f});
    gui.DrawTexture({0, 0, 10, 10}, Sprite{"fade.png"});
    gui.DrawTexture({0, 0, 10, 10}, Sprite{});  // nothing to draw
    gui.BeginGroup({5, 5, 10, 10});             // left open
  };
  d.Step();
  d.gui->ClickAt({1, 1});
  d.Step();
  // Frame 1: one Repaint pass; frame 2: a Layout and a MouseDown pass, the same for the release, and Repaint.
  EXPECT_EQ(depths, (std::vector<int>(6, 0)));
  EXPECT_EQ(colours, (std::vector<std::string>(6, "#FFFFFFFF")));
  ASSERT_EQ(d.gui->DrawList().size(), 1u);
  EXPECT_EQ(d.gui->DrawList()[0].tint.ToHex(), "#FFFFFF80");
  EXPECT_EQ(d.gui->DrawList()[0].depth, 1);
  EXPECT_EQ(d.rt->log().Count("group(s) still open"), 1);
}

TEST_F(ImmediateGui, SkinsComeFromFilesOnceAndBadOnesAreRefused) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / "vk_ui_skins";
  fs::create_directories(dir / "skins");
  std::ofstream(dir / "skins/menu.json") << R"({"name": "menu", "button": {"fontSize": 30, "textColor": "#FF0000"}})";
  std::ofstream(dir / "skins/bad.json") << R"({"button": {"fontSize": "big"}})";
  std::ofstream(dir / "skins/broken.json") << R"({"button": )";

  RuntimeOptions o;
  o.echoLevel = LogLevel::Off;
  o.dataDir = dir.string();
  Runtime rt(o);
  Gui& gui = rt.AddModule<Gui>(rt);
  GuiSkin* menu = gui.LoadSkin(GuiSkinAsset{"skins/menu.json"});
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->button.fontSize, 30);
  EXPECT_EQ(menu->button.textColor.ToHex(), "#FF0000FF");
  EXPECT_EQ(menu->button.alignment, TextAnchor::UpperLeft);  // a file's style starts from the plain style
  EXPECT_EQ(gui.LoadSkin(GuiSkinAsset{"skins/menu.json"}), menu);  // one shared skin

  struct Bad {
    const char* path;
    const char* logged;
  };
  for (Bad bad : {Bad{"skins/bad.json", "expected a whole number"}, Bad{"skins/broken.json", "not valid JSON"},
                  Bad{"skins/none.json", "cannot be read"}, Bad{"../escape.json", "must stay inside the data folder"}}) {
    SCOPED_TRACE(bad.path);
    EXPECT_EQ(gui.LoadSkin(GuiSkinAsset{bad.path}), nullptr);
    EXPECT_EQ(gui.LoadSkin(GuiSkinAsset{bad.path}), nullptr);
    EXPECT_EQ(rt.log().Count(bad.logged), 1);  // remembered, so logged once
  }
  fs::remove_all(dir);
}

}  // namespace
