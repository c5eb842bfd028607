// Where elements land on screen: anchors, pivots, sizes, scales and canvas scaling, the list layouts
// the game builds (rows at offsets, a container grown to fit), and what the front end is handed.
#include "engine/ui/tests/UiTestKit.h"

#include <cmath>

using namespace eng;
using namespace eng::ui;
using uitest::CanvasObject;
using uitest::Device;
using uitest::Element;
using nlohmann::json;

namespace {

json Rect2(const std::string& name, json anchorMin, json anchorMax, json pivot, json pos, json size,
           json children = json::array()) {
  return {{"name", name},
          {"components",
           {{{"type", "RectTransform"},
             {"anchorMin", anchorMin},
             {"anchorMax", anchorMax},
             {"pivot", pivot},
             {"anchoredPosition", pos},
             {"sizeDelta", size}},
            {{"type", "Image"}}}},
          {"children", children}};
}

TEST(Layout, AnchorsPivotsAndSizesPlaceElementsOnScreen) {
  struct Case {
    const char* name;
    json element;
    Rect expected;  // screen pixels, top-left origin, on an 800 x 600 canvas
  };
  const std::vector<Case> cases = {
      {"top-left anchor and pivot, offset down", Rect2("e", {0, 1}, {0, 1}, {0, 1}, {5, -20}, {100, 30}),
       {5, 20, 100, 30}},
      {"centred by default", Rect2("e", {0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {0, 0}, {100, 50}),
       {350, 275, 100, 50}},
      {"bottom-right corner, pivot bottom-right", Rect2("e", {1, 0}, {1, 0}, {1, 0}, {-10, 10}, {50, 50}),
       {740, 540, 50, 50}},
      {"stretched with a 10 pixel inset", Rect2("e", {0, 0}, {1, 1}, {0.5, 0.5}, {0, 0}, {-20, -20}),
       {10, 10, 780, 580}},
      {"stretched across the top, 40 high", Rect2("e", {0, 1}, {1, 1}, {0.5, 1}, {0, 0}, {0, 40}),
       {0, 0, 800, 40}},
      {"a negative size draws nothing", Rect2("e", {0, 1}, {0, 1}, {0, 1}, {5, -5}, {-10, 30}), {5, 5, 0, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Device d;
    ASSERT_TRUE(d.Load({CanvasObject("Canvas", {c.element})}));
    EXPECT_EQ(d.RectOf("Canvas/e"), c.expected);
  }
}

TEST(Layout, ParentsScalesAndCanvasScalingCompose) {
  Device d(800, 600);
  // A panel at (100, 50) scaled 2x; its child sits at (10, 10) inside it, 20 x 20.
  json child = Element("Child", 10, 10, 20, 20, {uitest::ImageComponent()});
  json panel = Element("Panel", 100, 50, 200, 100, {uitest::ImageComponent()}, {child});
  panel["scale"] = {2, 2, 1};
  json scaled = {{"name", "Scaled"},
                 {"components", {{{"type", "Canvas"}, {"referenceResolution", {400, 300}}}}},
                 {"children", {Element("Box", 10, 10, 50, 25, {uitest::ImageComponent()})}}};
  ASSERT_TRUE(d.Load({CanvasObject("Canvas", {panel}), scaled}));
  // The panel's own scale is about its pivot, its top-left corner.
  EXPECT_EQ(d.RectOf("Canvas/Panel"), (Rect{100, 50, 400, 200}));
  EXPECT_EQ(d.RectOf("Canvas/Panel/Child"), (Rect{120, 70, 40, 40}));
  // An 800 x 600 screen for a 400 x 300 reference doubles everything.
  EXPECT_EQ(d.RectOf("Scaled/Box"), (Rect{20, 20, 100, 50}));

  // A new screen size moves stretched and anchored elements with it.
  ASSERT_TRUE(d.gui->SetScreenSize(1600, 1200));
  EXPECT_EQ(d.RectOf("Scaled/Box"), (Rect{40, 40, 200, 100}));
}

// The lists of the menus: rows copied from a template at (5, -(h + 5) * i), then the container's
// height set to fit them all.
TEST(Layout, RowsAtOffsetsAndAContainerGrownToFit) {
  Device d(800, 600);
  json content = Rect2("Content", {0, 1}, {1, 1}, {0, 1}, {0, 0}, {0, 10});
  json row = Element("Row", 0, 0, 150, 30, {uitest::ImageComponent()});
  ASSERT_TRUE(d.Load({CanvasObject("Canvas", {content}), row}));
  GameObject* tmpl = d.Find("Row");
  auto* list = d.Find("Canvas/Content")->GetComponent<RectTransform>();
  const float h = tmpl->GetComponent<RectTransform>()->Height();
  ASSERT_EQ(h, 30.0f);
  for (int i = 0; i < 3; ++i) {
    GameObject* copy = d.rt->Instantiate(*tmpl);
    copy->transform().SetParent(&list->transform(), false);
    copy->GetComponent<RectTransform>()->anchoredPosition = {5, -(h + 5) * i};
  }
  list->SetHeight((h + 5) * 3);

  EXPECT_EQ(list->Height(), 105.0f);
  EXPECT_EQ(list->Width(), 800.0f);  // the width follows the stretched anchors, unchanged
  EXPECT_EQ(list->ScreenRect(), (Rect{0, 0, 800, 105}));
  const auto& rows = list->transform().children();
  ASSERT_EQ(rows.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(rows[i]->gameObject().GetComponent<RectTransform>()->ScreenRect(), (Rect{5, 35.0f * i, 150, 30}));
  }
}

TEST(Layout, PlacingAtAScreenPointPutsThePivotThere) {
  Device d(800, 600);
  json icon = Rect2("Icon", {0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {0, 0}, {40, 40});
  json panel = Element("Panel", 100, 100, 400, 300, {uitest::ImageComponent()}, {icon});
  panel["scale"] = {0.5, 0.5, 1};
  ASSERT_TRUE(d.Load({CanvasObject("Canvas", {panel})}));
  auto* rect = d.Find("Canvas/Panel/Icon")->GetComponent<RectTransform>();
  rect->PlaceAtScreenPoint({321, 222});
  Rect r = rect->ScreenRect();
  EXPECT_NEAR(r.center().x, 321, 1e-3);
  EXPECT_NEAR(r.center().y, 222, 1e-3);
  EXPECT_NEAR(r.width, 20, 1e-4);
}

TEST(Layout, TheFrontEndGetsPicturesAndTextsInDrawingOrder) {
  Device d(800, 600);
  json back = {{"name", "Back"},
               {"components",
                {{{"type", "RectTransform"}, {"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}},
                 {{"type", "Image"}, {"sprite", "builtin:panel"}, {"color", "#202020"}}}},
               {"children",
                {Element("Bar", 10, 10, 100, 20,
                         {{{"type", "Image"}, {"imageType", "Filled"}, {"fillAmount", 0.25}, {"sprite", "builtin:bar"}}}),
                 Element("Label", 10, 40, 200, 20,
                         {{{"type", "Text"}, {"text", "HP <color=red>low</color>"}, {"fontSize", 22}}}),
                 Element("Hidden", 0, 0, 10, 10, {{{"type", "Image"}, {"enabled", false}}}),
                 json{{"name", "Off"}, {"active", false}, {"components", {{{"type", "Image"}}}}}}}};
  json front = CanvasObject("Front", {Element("Top", 0, 0, 10, 10, {uitest::ImageComponent()})}, 5);
  ASSERT_TRUE(d.Load({front, CanvasObject("Canvas", {back})}));

  std::vector<UiDrawItem> items = d.gui->RetainedDrawList();
  std::vector<std::string> order;
  for (auto& i : items) order.push_back(i.object->name);
  // The canvas of higher sorting order draws last although it was made first.
  EXPECT_EQ(order, (std::vector<std::string>{"Back", "Bar", "Label", "Top"}));
  EXPECT_EQ(items[0].rect, (Rect{0, 0, 800, 600}));
  EXPECT_EQ(items[0].color.ToHex(), "#202020FF");
  EXPECT_EQ(items[1].imageType, ImageType::Filled);
  EXPECT_EQ(items[1].fillAmount, 0.25f);
  EXPECT_EQ(items[1].sprite.path, "builtin:bar");
  ASSERT_EQ(items[2].kind, UiDrawKind::Text);
  ASSERT_EQ(items[2].runs.size(), 2u);
  EXPECT_EQ(items[2].runs[1].text, "low");
  EXPECT_EQ(items[2].fontSize, 22);
  EXPECT_EQ(items[3].canvasOrder, 5);
}

TEST(Layout, FillAmountStaysWithinZeroAndOne) {
  Device d;
  ASSERT_TRUE(d.Load({CanvasObject("Canvas", {Element("Bar", 0, 0, 10, 10, {{{"type", "Image"}, {"fillAmount", 3}}})})}));
  auto* image = d.Find("Canvas/Bar")->GetComponent<Image>();
  EXPECT_EQ(image->fillAmount(), 1.0f);  // scene data out of range reads clamped
  const std::vector<std::pair<float, float>> cases = {{0.5f, 0.5f}, {-1.0f, 0.0f}, {1.5f, 1.0f}, {0.0f, 0.0f}};
  for (auto [given, expected] : cases) {
    image->SetFillAmount(given);
    EXPECT_EQ(image->fillAmount(), expected) << given;
  }
  // Growing by steps reaches exactly 1 and stops there (a five-second loading bar waits for that).
  image->SetFillAmount(0.0f);
  for (int i = 0; i < 400; ++i) image->SetFillAmount(image->fillAmount() + (1.0f / 60.0f) / 5.0f);
  EXPECT_EQ(image->fillAmount(), 1.0f);
  image->SetFillAmount(std::nanf(""));
  EXPECT_EQ(image->fillAmount(), 1.0f);
  EXPECT_TRUE(d.rt->log().Contains("fill amount NaN refused"));
}

TEST(Layout, BrokenNumbersAreLeftOutAndLoggedOnce) {
  Device d;
  ASSERT_TRUE(d.Load({CanvasObject("Canvas", {Element("Bad", 0, 0, 10, 10, {uitest::ImageComponent()}),
                                              Element("Good", 0, 0, 10, 10, {uitest::ImageComponent()})}),
                      {{"name", "Broken"}, {"components", {{{"type", "Canvas"}, {"scaleFactor", -2}}}},
                       {"children", {Element("Still", 0, 0, 10, 10, {uitest::ImageComponent()})}}}}));
  d.Find("Canvas/Bad")->GetComponent<RectTransform>()->anchoredPosition.x = std::nanf("");
  for (int i = 0; i < 3; ++i) {
    auto items = d.gui->RetainedDrawList();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].object->name, "Good");
  }
  EXPECT_EQ(d.rt->log().Count("not drawn"), 1);
  // A canvas scale that is not positive draws at scale 1, with one warning.
  EXPECT_EQ(d.RectOf("Broken/Still"), (Rect{0, 0, 10, 10}));
  EXPECT_EQ(d.rt->log().Count("not a positive number"), 1);
  EXPECT_FALSE(d.gui->SetScreenSize(-5, 100));
  EXPECT_FALSE(d.gui->SetScreenSize(0, 0));
  EXPECT_EQ(d.gui->ScreenWidth(), 800);
}

}  // namespace
