// The world list: one row per world, laid out downwards, each row showing its world.
#include <gtest/gtest.h>

#include "core/GUILevelPresetSelector.h"
#include "core/GUILevelPresetsLoader.h"
#include "core/LevelManager.h"
#include "core/tests/CoreTestSupport.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace game {
namespace {

using eng::ui::RectTransform;

// Builds a device with three worlds, a row template and an empty list whose loader is wired but
// has not drawn yet; drawing happens once a test steps the device. The objects belong to the
// device, so the raw pointers are good only as long as the current rt lives.
class LevelListTest : public ::testing::Test {
  // Public so the case table below can take parts away.
 public:
  void SetUp() override {
    // Replaces the device of an earlier call, if there was one. DrawsNothingWithoutItsParts relies
    // on this, so every pointer member must be assigned again below.
    rt = testing::MakeDevice();
    eng::Runtime::Scope scope(*rt);
    levels = rt->CreateObject("Levels")->AddComponent<LevelManager>();
    levels->LevelPresets = {{"Varnoketh", "Forest and town", "varnoketh", {"icons/forest.png"}},
                            {"Docks", "", "docks", {}},
                            {"Mine", "Underground", "mine", {}}};
    Quarnel(*rt).levelManager = levels;

    // The row template: a 200 x 30 rectangle, scaled, with its selector and a name text.
    eng::GameObject* row = rt->CreateObject("LevelRow");
    auto* rect = row->AddComponent<RectTransform>();
    rect->sizeDelta = {200, 30};
    row->transform().SetLocalScale({1.5f, 1.5f, 1.0f});
    auto* selector = row->AddComponent<GUILevelPresetSelector>();
    eng::GameObject* label = rt->CreateObject("Name", &row->transform());
    selector->Name = label->AddComponent<eng::ui::Text>();
    // The template is taken from the live row, so this must come before the row is destroyed; Find
    // below still has to deliver it afterwards.
    rt->templates().Add("LevelRow", *row);
    rt->DestroyImmediate(row);

    eng::GameObject* list = rt->CreateObject("List");
    container = list->AddComponent<RectTransform>();
    // The starting height of 10 matches no drawn list (70 or 105), so a container that was left
    // alone can be recognised.
    container->sizeDelta = {320, 10};
    loader = list->AddComponent<GUILevelPresetsLoader>();
    loader->LevelPrefab = rt->templates().Find("LevelRow");
    loader->Canvas = container;
  }

  std::vector<eng::GameObject*> Rows() const {
    std::vector<eng::GameObject*> rows;
    for (eng::Transform* t : container->transform().children()) {
      // Rows from an earlier drawing can still hang under the container while they wait for their
      // destruction, and they must not be counted.
      if (!rt->IsScheduledForDestruction(&t->gameObject())) rows.push_back(&t->gameObject());
    }
    return rows;
  }

  std::unique_ptr<eng::Runtime> rt;
  LevelManager* levels = nullptr;
  RectTransform* container = nullptr;
  GUILevelPresetsLoader* loader = nullptr;
};

TEST_F(LevelListTest, OneRowPerWorldStackedDownwardsInAGrownContainer) {
  rt->StepFrames(2, 0.02f);  // the loader draws, then each row shows its world
  auto rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  const float offsets[] = {0.0f, -35.0f, -70.0f};  // -(30 + 5) * i
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    auto* rect = rows[i]->GetComponent<RectTransform>();
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->anchoredPosition, glm::vec2(5.0f, offsets[i]));
    // Rows keep the template's scale of 1.5, yet the offsets count the unscaled height: a step is
    // 30 + 5 = 35, not 45 + 5 = 50.
    EXPECT_EQ(rows[i]->transform().localScale(), glm::vec3(1.5f, 1.5f, 1.0f));
    auto* selector = rows[i]->GetComponent<GUILevelPresetSelector>();
    EXPECT_EQ(selector->Level.SceneName, levels->LevelPresets[i].SceneName);
    EXPECT_EQ(selector->Name->text, levels->LevelPresets[i].LevelName);
  }
  // Three rows of 35 each, the gap after the last one included.
  EXPECT_FLOAT_EQ(container->Height(), 105.0f);
  EXPECT_FLOAT_EQ(container->Width(), 320.0f) << "width unchanged";
}

TEST_F(LevelListTest, DrawingAgainReplacesTheRows) {
  rt->Step(0.02f);
  levels->LevelPresets.pop_back();
  loader->DrawGameLobby();
  rt->Step(0.02f);
  EXPECT_EQ(Rows().size(), 2u);
  // Rows() skips objects waiting for destruction, so this count is what proves that the old rows
  // are really gone.
  EXPECT_EQ(container->transform().childCount(), 2);
  // Two rows of 35. The height was 105 after the first drawing, so it has to shrink as well as
  // grow.
  EXPECT_FLOAT_EQ(container->Height(), 70.0f);
}

TEST_F(LevelListTest, DrawsNothingWithoutItsParts) {
  struct Case {
    const char* name;
    void (*remove)(LevelListTest&);
  };
  const Case cases[] = {
      {"no container", [](LevelListTest& t) { t.loader->Canvas.Reset(); }},
      {"no row template", [](LevelListTest& t) { t.loader->LevelPrefab = {}; }},
      {"no level manager", [](LevelListTest& t) { Quarnel(*t.rt).levelManager.Reset(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework has already run SetUp once for this test; running it again gives each case a
    // complete list from which only its own part is missing.
    SetUp();
    // Taken away before the first step, because the loader draws during it.
    c.remove(*this);
    rt->Step(0.02f);
    EXPECT_TRUE(Rows().empty());
    EXPECT_FLOAT_EQ(container->Height(), 10.0f);
  }
}

TEST(LevelSelector, ShowsOnlyTheValuesItHas) {
  auto rt = testing::MakeDevice();
  eng::Runtime::Scope scope(*rt);
  eng::GameObject* row = rt->CreateObject("Row");
  auto* selector = row->AddComponent<GUILevelPresetSelector>();
  selector->Name = rt->CreateObject("Name")->AddComponent<eng::ui::Text>();
  selector->Detail = rt->CreateObject("Detail")->AddComponent<eng::ui::Text>();
  // Both texts start out the same, so the checks can tell a text that was written from one that
  // was left alone.
  selector->Name->text = "placeholder";
  selector->Detail->text = "placeholder";
  // Has to be set before the step, in which the selector copies its world into the texts.
  selector->Level = {"Docks", "", "docks", {}};
  rt->Step(0.02f);
  EXPECT_EQ(selector->Name->text, "Docks");
  EXPECT_EQ(selector->Detail->text, "placeholder") << "an empty detail leaves the element as it was";
}

}  // namespace
}  // namespace game
