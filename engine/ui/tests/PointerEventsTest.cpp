// Pointer events on retained elements: which element the pointer hits, and the order in which
// enter, exit, down, up, click and the drag events arrive.
#include "engine/ui/tests/UiTestKit.h"

using namespace eng;
using namespace eng::ui;
using uitest::CanvasObject;
using uitest::Device;
using uitest::Element;
using nlohmann::json;
using Lines = std::vector<std::string>;

namespace {

// Writes every pointer event it receives as "<object>.<event>".
class PointerProbe : public Behaviour,
                     public PointerEnterHandler,
                     public PointerExitHandler,
                     public PointerDownHandler,
                     public PointerUpHandler,
                     public PointerClickHandler,
                     public BeginDragHandler,
                     public DragHandler,
                     public EndDragHandler,
                     public DropHandler {
 public:
  VK_COMPONENT(PointerProbe)
  void OnPointerEnter(PointerEventData&) override { Say("enter"); }
  void OnPointerExit(PointerEventData&) override { Say("exit"); }
  void OnPointerDown(PointerEventData&) override { Say("down"); }
  void OnPointerUp(PointerEventData&) override { Say("up"); }
  void OnPointerClick(PointerEventData&) override { Say("click"); }
  void OnBeginDrag(PointerEventData&) override { Say("beginDrag"); }
  // Keeps the latest position so a test can check where the drag ended, which the journal line
  // does not tell.
  void OnDrag(PointerEventData& e) override { Say("drag"), lastDrag = e.position; }
  void OnEndDrag(PointerEventData&) override { Say("endDrag"); }
  // The event arrives at the element dropped on, so the line starts with the receiver's name and
  // pointerDrag supplies the name of the source.
  void OnDrop(PointerEventData& e) override {
    Say("drop from " + (e.pointerDrag ? e.pointerDrag->name : std::string("?")));
  }
  glm::vec2 lastDrag{0.0f};

 private:
  // All probes of one device write to the same journal, so its lines show the order of events
  // across elements and not just within one.
  void Say(const std::string& what) { runtime().State<uitest::Journal>().lines.push_back(gameObject().name + "." + what); }
};

// Only hears drops (a quick-bar slot).
class DropOnly : public Behaviour, public DropHandler {
 public:
  VK_COMPONENT(DropOnly)
  void OnDrop(PointerEventData&) override { runtime().State<uitest::Journal>().lines.push_back(gameObject().name + ".drop"); }
};

// Destroys its own element when pressed.
class Vanisher : public Behaviour, public PointerDownHandler {
 public:
  // The element goes at once, while its own press is still being handled, so whatever sent the
  // event can no longer use it afterwards.
  VK_COMPONENT(Vanisher)
  void OnPointerDown(PointerEventData&) override { runtime().DestroyImmediate(&gameObject()); }
};

// Goes beside an image in the scenes below: the picture is what the pointer hits, the probe is
// what hears about it.
json Probe() { return {{"type", "PointerProbe"}}; }

class PointerEvents : public ::testing::Test {
 protected:
  // Scenes name their components by string, so the types are registered before a test loads one.
  void SetUp() override {
    RegisterType<PointerProbe>();
    RegisterType<DropOnly>();
    RegisterType<Vanisher>();
  }
};

TEST_F(PointerEvents, DragFromOneElementAndDropOnAnother) {
  Device d;
  ASSERT_TRUE(d.Load({CanvasObject("Canvas", {Element("Cell", 10, 10, 50, 50, {uitest::ImageComponent(), Probe()}),
                                              Element("Slot", 200, 10, 50, 50, {uitest::ImageComponent(), Probe()})})}));
  d.gui->DragFromTo({35, 35}, {225, 35}, 3);
  d.Step();
  // Within one move, exit and enter come before the drag events. The first move already leaves
  // Cell (x 10 to 60), which gives exit, beginDrag and drag; the third reaches Slot (x 200 to
  // 250), so Slot.enter precedes the last drag. On release the source hears up, the target hears
  // the drop, and endDrag closes the sequence.
  EXPECT_EQ(d.Journal(), (Lines{"Cell.enter", "Cell.down", "Cell.exit", "Cell.beginDrag", "Cell.drag", "Cell.drag",
                                "Slot.enter", "Cell.drag", "Cell.up", "Slot.drop from Cell", "Cell.endDrag"}));
  // The drag follows the pointer; no click after a drag.
  EXPECT_EQ(d.Find("Canvas/Cell")->GetComponent<PointerProbe>()->lastDrag, glm::vec2(225, 35));
  EXPECT_FALSE(d.gui->pointer().dragging());
}

TEST_F(PointerEvents, ASmallWobbleIsAClickNotADrag) {
  Device d;
  ASSERT_TRUE(d.Load({CanvasObject("Canvas", {Element("Cell", 10, 10, 50, 50, {uitest::ImageComponent(), Probe()})})}));
  d.gui->PointerMove({30, 30});
  d.gui->PointerDown({30, 30});
  d.gui->PointerMove({34, 33});  // 5 pixels: under the drag threshold
  d.gui->PointerUp({34, 33});
  d.Step();
  // The distance is measured from the press at (30, 30): 4 across and 3 down make 5. Cell handles
  // drags as well, yet none begins, so the release ends in a click.
  EXPECT_EQ(d.Journal(), (Lines{"Cell.enter", "Cell.down", "Cell.up", "Cell.click"}));
}

TEST_F(PointerEvents, PressingOnOneAndReleasingOnAnotherClicksNeither) {
  Device d;
  ASSERT_TRUE(d.Load({CanvasObject("Canvas", {Element("A", 0, 0, 50, 50, {uitest::ImageComponent(), Probe()}),
                                              Element("B", 100, 0, 50, 50, {uitest::ImageComponent(), Probe()})})}));
  d.gui->PointerDown({25, 25});
  d.Step();
  // Drops A.enter and A.down, leaving only what the release causes.
  d.Journal();
  // No move comes first, so the release itself carries the pointer 100 pixels. The exit, enter and
  // drag events that a move would give therefore come before A.up.
  d.gui->PointerUp({125, 25});
  d.Step();
  // A is a drag source too, so leaving it past the threshold drags it; B only sees the pointer come in.
  EXPECT_EQ(d.Journal(), (Lines{"A.exit", "B.enter", "A.beginDrag", "A.drag", "A.up", "B.drop from A", "A.endDrag"}));
}

TEST_F(PointerEvents, TheTopmostTargetTakesThePointer) {
  struct Case {
    const char* name;
    // Runs after the scene is loaded and before the click, so each case changes one fresh copy of
    // the same scene.
    std::function<void(Device&)> arrange;
    std::string clicked;
  };
  // The click at (75, 75) lies inside all three pictures: Under and Dialog cover 0 to 100, Over
  // covers 50 to 150. Popup starts at sorting order -1, below Main, so Dialog can win only where a
  // case raises it.
  const std::vector<Case> cases = {
      {"the later sibling is drawn on top", [](Device&) {}, "Over"},
      {"a picture that ignores the pointer lets it through",
       [](Device& d) { d.Find("Main/Over")->GetComponent<Image>()->raycastTarget = false; }, "Under"},
      {"an inactive element is not there", [](Device& d) { d.Find("Main/Over")->SetActive(false); }, "Under"},
      {"a hidden picture is not hit", [](Device& d) { d.Find("Main/Over")->GetComponent<Image>()->SetEnabled(false); }, "Under"},
      {"a canvas of higher sorting order is on top though made first",
       [](Device& d) { d.Find("Popup")->GetComponent<Canvas>()->sortingOrder = 1; }, "Dialog"},
      {"a disabled canvas takes nothing",
       [](Device& d) {
         // Without the raised order Dialog would lose to Over anyway, and the case would prove
         // nothing about disabling the canvas.
         d.Find("Popup")->GetComponent<Canvas>()->sortingOrder = 1;
         d.Find("Popup")->GetComponent<Canvas>()->SetEnabled(false);
       },
       "Over"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Device d;
    ASSERT_TRUE(d.Load({CanvasObject("Popup", {Element("Dialog", 0, 0, 100, 100, {uitest::ImageComponent(), Probe()})}, -1),
                        CanvasObject("Main", {Element("Under", 0, 0, 100, 100, {uitest::ImageComponent(), Probe()}),
                                              Element("Over", 50, 50, 100, 100, {uitest::ImageComponent(), Probe()})})}));
    c.arrange(d);
    d.gui->ClickAt({75, 75});
    d.Step();
    Lines lines = d.Journal();
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.clicked + ".click"), lines.end());
    // Exactly one click in total: the elements underneath must not get one as well.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](auto& l) { return l.ends_with(".click"); }), 1);
  }
}

TEST_F(PointerEvents, EventsGoUpToTheNearestParentThatHandlesThem) {
  Device d;
  // A cell with an icon and a count text over it: the pointer hits the text, the cell handles it;
  // the slot only hears drops, so presses on it go nowhere.
  json cell = Element("Cell", 0, 0, 100, 100, {uitest::ImageComponent(), Probe()},
                      {Element("Icon", 10, 10, 80, 80, {uitest::ImageComponent()},
                               {Element("Count", 0, 60, 80, 20, {{{"type", "Text"}, {"text", "3"}}})})});
  json slot = Element("Slot", 200, 0, 100, 100, {uitest::ImageComponent(), {{"type", "DropOnly"}}});
  ASSERT_TRUE(d.Load({CanvasObject("Canvas", {cell, slot})}));
  // Count sits at (0, 60) inside Icon, which sits at (10, 10) in Cell, so on screen it covers x 10
  // to 90 and y 70 to 90, and this point hits it. Neither Count nor Icon has a handler, so the
  // events climb to Cell.
  d.gui->ClickAt({50, 85});
  d.Step();
  EXPECT_EQ(d.Journal(), (Lines{"Cell.enter", "Cell.down", "Cell.up", "Cell.click"}));
  d.gui->DragFromTo({50, 85}, {250, 50}, 2);
  d.Step();
  Lines lines = d.Journal();
  // Stops the test on a short journal; size() is unsigned, so the subtractions below would wrap
  // round to a huge index.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3], "Cell.up");
  EXPECT_EQ(lines[lines.size() - 2], "Slot.drop");
  EXPECT_EQ(lines.back(), "Cell.endDrag");
}

TEST_F(PointerEvents, EnterAndExitFollowTheTree) {
  Device d;
  json panel = Element("Panel", 0, 0, 300, 100, {uitest::ImageComponent(), Probe()},
                       {Element("Left", 0, 0, 100, 100, {uitest::ImageComponent(), Probe()}),
                        Element("Right", 200, 0, 100, 100, {uitest::ImageComponent(), Probe()})});
  ASSERT_TRUE(d.Load({CanvasObject("Canvas", {panel})}));
  // Left covers x 0 to 100 and Right 200 to 300, with bare Panel between them. Panel counts as
  // entered while the pointer is over either child, so going from Right to Left gives it no
  // events. When both are entered or left at once, the child's line comes before the parent's.
  const std::vector<std::pair<glm::vec2, Lines>> moves = {
      {{50, 50}, {"Left.enter", "Panel.enter"}},
      {{150, 50}, {"Left.exit"}},        // still over the panel
      {{250, 50}, {"Right.enter"}},
      {{50, 50}, {"Right.exit", "Left.enter"}},
      {{500, 500}, {"Left.exit", "Panel.exit"}},
      {{500, 510}, {}},
  };
  for (auto& [point, expected] : moves) {
    // Stepping and emptying the journal after each move keeps one move's events out of the next
    // comparison.
    d.gui->PointerMove(point);
    d.Step();
    EXPECT_EQ(d.Journal(), expected) << point.x << "," << point.y;
  }
  // An element that appears under a still pointer is entered on the next pointer event.
  EXPECT_EQ(d.gui->pointer().hovered(), nullptr);
}

TEST_F(PointerEvents, AHandlerThatDestroysItsElementEndsThePressCleanly) {
  Device d;
  ASSERT_TRUE(d.Load({CanvasObject("Canvas", {Element("Gone", 0, 0, 50, 50, {uitest::ImageComponent(), {{"type", "Vanisher"}}})})}));
  // The press destroys Gone, so the two moves and the release that follow have no pressed element
  // left to report to.
  d.gui->DragFromTo({10, 10}, {40, 40}, 2);
  d.Step();
  EXPECT_EQ(d.Find("Canvas/Gone"), nullptr);
  EXPECT_FALSE(d.gui->pointer().pressed());
}

TEST_F(PointerEvents, DevicesSideBySideKeepTheirOwnPointers) {
  Device host, client;
  json scene = {CanvasObject("Canvas", {Element("Cell", 0, 0, 50, 50, {uitest::ImageComponent(), Probe()})})};
  ASSERT_TRUE(host.Load(scene));
  ASSERT_TRUE(client.Load(scene));
  host.gui->ClickAt({10, 10});
  host.Step();
  // The client is stepped too, so input that leaked over from the host would have had its chance
  // to show up in the client's journal.
  client.Step();
  EXPECT_EQ(host.Journal(), (Lines{"Cell.enter", "Cell.down", "Cell.up", "Cell.click"}));
  EXPECT_TRUE(client.Journal().empty());
}

}  // namespace

namespace {

// Reopening the unnamed namespace in the same source file continues the earlier one, so the
// PointerEvents fixture is still in reach here.
TEST_F(PointerEvents, AButtonShowsHoverAndPressForTheFrontEnd) {
  Device d;
  ASSERT_TRUE(d.Load({CanvasObject("Canvas", {Element("Ok", 0, 0, 50, 50, {uitest::ImageComponent(), {{"type", "Button"}}})})}));
  auto* ok = d.Find("Canvas/Ok")->GetComponent<Button>();
  // The steps share one device and each starts from the state the last one left, so their order
  // matters. Coming back to (12, 12) shows Pressed without a second PointerDown because the button
  // is still held. The last step turns Highlighted into Disabled with the pointer still over the
  // element.
  const std::vector<std::pair<std::function<void()>, Button::State>> steps = {
      {[] {}, Button::State::Normal},
      {[&] { d.gui->PointerMove({10, 10}); }, Button::State::Highlighted},
      {[&] { d.gui->PointerDown({10, 10}); }, Button::State::Pressed},
      {[&] { d.gui->PointerMove({100, 100}); }, Button::State::Normal},  // held, but the pointer left
      {[&] { d.gui->PointerMove({12, 12}); }, Button::State::Pressed},
      {[&] { d.gui->PointerUp({12, 12}); }, Button::State::Highlighted},
      {[&] { ok->interactable = false; }, Button::State::Disabled},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    steps[i].first();
    d.Step();
    EXPECT_EQ(ok->state(), steps[i].second) << "step " << i;
  }
}

}  // namespace
