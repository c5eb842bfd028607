// A scrolling list: rows outside the visible area are cut away, dragging moves the rows, and the
// list cannot be dragged past its ends.
#include "engine/ui/tests/UiTestKit.h"

#include <map>

using namespace eng;
using namespace eng::ui;
using uitest::CanvasObject;
using uitest::Device;
using uitest::Element;
using nlohmann::json;
using Lines = std::vector<std::string>;

namespace {

class RowClick : public Behaviour, public PointerClickHandler {
 public:
  VK_COMPONENT(RowClick)
  void OnPointerClick(PointerEventData&) override {
    runtime().State<uitest::Journal>().lines.push_back(gameObject().name);
  }
};

// A 200 x 100 view at (0, 0) over a list of `rows` rows, 30 high each.
json ListScene(int rows) {
  json children = json::array();
  for (int i = 0; i < rows; ++i) {
    children.push_back(Element("Row" + std::to_string(i), 0, 30.0f * i, 200, 30,
                               {uitest::ImageComponent(), {{"type", "RowClick"}}}));
  }
  json content = Element("Content", 0, 0, 200, 30.0f * rows, json::array(), children);
  json view = Element("View", 0, 0, 200, 100,
                      {uitest::ImageComponent(),
                       {{"type", "RectMask"}},
                       {{"type", "ScrollRect"}, {"content", "Canvas/View/Content"}, {"horizontal", false}}},
                      {content});
  return {CanvasObject("Canvas", {view})};
}

class ScrollList : public ::testing::Test {
 protected:
  void SetUp() override { RegisterType<RowClick>(); }
  float ContentTop(Device& d) { return d.RectOf("Canvas/View/Content").y; }
};

TEST_F(ScrollList, RowsOutsideTheViewAreCutAway) {
  Device d;
  ASSERT_TRUE(d.Load(ListScene(10)));
  d.gui->ClickAt({50, 150});  // where Row5 lies, below the view
  d.gui->ClickAt({50, 45});
  d.Step();
  EXPECT_EQ(d.Journal(), (Lines{"Row1"}));
  std::map<std::string, Rect> clips;
  for (const UiDrawItem& item : d.gui->RetainedDrawList()) clips[item.object->name] = item.clip;
  ASSERT_EQ(clips.size(), 11u);  // the view and its ten rows, all handed to the front end
  EXPECT_EQ(clips["Row5"], (Rect{0, 0, 200, 100}));
  EXPECT_EQ(clips["View"], (Rect{0, 0, 800, 600}));
}

TEST_F(ScrollList, DraggingMovesTheRowsWithinTheEnds) {
  Device d;
  ASSERT_TRUE(d.Load(ListScene(10)));
  d.gui->DragFromTo({100, 90}, {130, 30}, 3);  // up 60; sideways is off
  d.Step();
  EXPECT_EQ(ContentTop(d), -60.0f);
  EXPECT_EQ(d.RectOf("Canvas/View/Content").x, 0.0f);
  EXPECT_TRUE(d.Journal().empty());  // a drag is no click
  d.gui->ClickAt({50, 10});
  d.Step();
  EXPECT_EQ(d.Journal(), (Lines{"Row2"}));

  const std::vector<std::pair<float, float>> drags = {
      {+500, 0},     // pulled down past the top: back at the top
      {-1000, -200}, // pushed up past the end: the last row sits at the bottom of the view
      {+50, -150},
  };
  for (auto [dy, top] : drags) {
    d.gui->DragFromTo({100, 50}, {100, 50 + dy}, 2);
    d.Step();
    EXPECT_EQ(ContentTop(d), top) << dy;
  }
}

TEST_F(ScrollList, AShortListStaysAtTheTop) {
  Device d;
  ASSERT_TRUE(d.Load(ListScene(2)));
  d.gui->DragFromTo({100, 20}, {100, 80}, 2);
  d.Step();
  EXPECT_EQ(ContentTop(d), 0.0f);
  auto* scroll = d.Find("Canvas/View")->GetComponent<ScrollRect>();
  scroll->ScrollBy({0, std::nanf("")});
  EXPECT_EQ(ContentTop(d), 0.0f);
}

}  // namespace
