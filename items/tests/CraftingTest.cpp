// Crafting over a timed build on the player's inventory, and a cooking place that cooks by itself.
#include <gtest/gtest.h>

#include "characters/ValueBar.h"
#include "engine/ui/Button.h"
#include "engine/ui/Ui.h"
#include "items/DetectarObjetos_Tesk.h"
#include "items/GUICraft.h"
#include "items/GUICraftListLoader.h"
#include "items/GUIItemData.h"
#include "items/GUICrafting.h"
#include "items/ItemCooker.h"
#include "items/ItemCrafterManager.h"
#include "items/tests/ItemWorld.h"

namespace game {
namespace {

using namespace game::testing;

// Seconds per frame. In a 5 second craft one frame moves the bar by 0.02, so the 0.05 tolerances
// below cover two frames.
constexpr float kFrame = 0.1f;

// The recipe points at w's own catalogue items, so it is only meaningful for inventories and
// managers of that same world.
ItemCrafter Recipe(ItemWorld& w, float seconds, std::vector<ItemNeeded> needs, int result = kHelmet) {
  ItemCrafter r;
  r.ItemResult = w.Item(result);
  r.ItemNeeds = std::move(needs);
  r.CraftTime = seconds;
  return r;
}

// A world, one survivor and a crafting manager. The member order matters: inv and manager are both
// made from w, so w must be declared, and thus built, first.
struct Crafting {
  ItemWorld w;
  CharacterInventory& inv = w.MakeSurvivor();
  ItemCrafterManager* manager = w.rt.CreateObject("Crafting")->AddComponent<ItemCrafterManager>();

  // Lifts the slot limit, so tests about ingredients cannot fail for want of room; a test about a
  // full inventory turns it on again.
  Crafting() { inv.Limited = false; }
  // Replaces the manager's whole list with this one recipe and returns whether the craft was
  // accepted. Selecting comes after the assignment because the manager keeps a pointer into the
  // list; a recipe pointer taken before this call must not be used afterwards.
  bool Start(ItemCrafter recipe) {
    manager->ItemCraftList = {std::move(recipe)};
    manager->CraftSelected(&manager->ItemCraftList[0]);
    return manager->Craft(&inv);
  }
  void RunFor(double seconds) { w.rt.RunFor(seconds, kFrame); }
};

TEST(Crafting, TheBarFillsAndTheResultComesOnlyWhenTimeIsUp) {
  Crafting c;
  c.inv.AddItemByItemData(c.w.Item(kAmmo), 3, -1, -1);
  // The fixture never assigns this registry entry, so the manager must have entered itself.
  EXPECT_EQ(Quarnel(c.w.rt).itemCraftManager.Get(), c.manager);
  ASSERT_TRUE(c.Start(Recipe(c.w, 5.0f, {{c.w.Item(kAmmo), 2}})));
  EXPECT_NEAR(c.manager->Progress(), 0.0f, 1e-4f) << "an empty bar at the start";

  c.RunFor(2.5);
  EXPECT_TRUE(c.manager->crafting);
  // 2.5 of 5 seconds are left, so the progress is 1 - 2.5 / 5 = 0.5.
  EXPECT_NEAR(c.manager->Progress(), 0.5f, 0.05f) << "the bar fills as the time left shrinks";
  EXPECT_NEAR(c.manager->CraftingDuration, 2.5f, 0.15f);
  EXPECT_EQ(c.inv.GetItemNum(c.w.Item(kAmmo)), 3) << "nothing is taken before the end";
  EXPECT_EQ(c.inv.GetItemNum(c.w.Item(kHelmet)), 0);

  // 5.5 seconds in total, half a second past the end, so rounding in the frame times cannot leave
  // the craft unfinished.
  c.RunFor(3.0);
  EXPECT_FALSE(c.manager->crafting);
  EXPECT_EQ(c.manager->Progress(), 0.0f);
  EXPECT_EQ(c.inv.GetItemNum(c.w.Item(kAmmo)), 1);
  EXPECT_EQ(c.inv.GetItemNum(c.w.Item(kHelmet)), 1);
  // Frames went on after the end, yet completion ran once.
  EXPECT_EQ(c.w.rt.log().Count("craft complete"), 1u);
}

TEST(Crafting, ARecipeWithoutBuildTimeIsMadeAtOnce) {
  Crafting c;
  c.inv.AddItemByItemData(c.w.Item(kAmmo), 2, -1, -1);
  ASSERT_TRUE(c.Start(Recipe(c.w, 0.0f, {{c.w.Item(kAmmo), 2}})));
  // No frame has run since Start, so the result was made inside the Craft call itself.
  EXPECT_FALSE(c.manager->crafting);
  EXPECT_EQ(c.inv.GetItemNum(c.w.Item(kHelmet)), 1);
  EXPECT_EQ(c.inv.GetItemNum(c.w.Item(kAmmo)), 0);
  c.RunFor(0.5);
  EXPECT_EQ(c.inv.GetItemNum(c.w.Item(kHelmet)), 1) << "made once, not again every frame";
}

TEST(Crafting, MissingIngredientsStartNothingAndStopARunningCraft) {
  Crafting c;
  ItemData* ammo = c.w.Item(kAmmo);
  ItemData* bandage = c.w.Item(kBandage);
  c.inv.AddItemByItemData(ammo, 3, -1, -1);

  struct Case {
    const char* name;
    std::vector<ItemNeeded> needs;
  };
  const Case refused[] = {
      {"too few", {{ammo, 4}}},
      {"one of two missing", {{ammo, 1}, {bandage, 1}}},
      // Each entry alone is there, both together are not: the result would take four from three.
      {"one item named twice", {{ammo, 2}, {ammo, 2}}},
  };
  for (const Case& k : refused) {
    SCOPED_TRACE(k.name);
    // A refusal also takes nothing: the start further down needs all 3 units and relies on them
    // still being there.
    EXPECT_FALSE(c.Start(Recipe(c.w, 1.0f, k.needs)));
    EXPECT_FALSE(c.manager->crafting);
  }
  // A recipe is still selected here, so it is the null inventory that gets refused.
  EXPECT_FALSE(c.manager->Craft(nullptr));

  // Dropping one during the countdown stops it, nothing taken, nothing made.
  ASSERT_TRUE(c.Start(Recipe(c.w, 5.0f, {{ammo, 3}})));
  c.RunFor(1.0);
  c.inv.RemoveItem(ammo, 1);
  // The removal leaves 2 of the 3 needed, and a single frame is enough for the countdown to
  // notice.
  c.RunFor(kFrame);
  EXPECT_FALSE(c.manager->crafting);
  EXPECT_TRUE(c.w.rt.log().Contains("stop crafting"));
  // Runs beyond the moment the craft would have ended, to show that the stop is final.
  c.RunFor(5.0);
  EXPECT_EQ(c.inv.GetItemNum(ammo), 2);
  EXPECT_EQ(c.inv.GetItemNum(c.w.Item(kHelmet)), 0);
}

TEST(Crafting, CompletionLooksAtTheIngredientsAgain) {
  Crafting c;
  ItemData* ammo = c.w.Item(kAmmo);
  c.inv.AddItemByItemData(ammo, 2, -1, -1);
  ASSERT_TRUE(c.Start(Recipe(c.w, 5.0f, {{ammo, 2}})));
  // Gone between the timer's last look and the result (a screen's move within the same frame).
  c.inv.RemoveItem(ammo, 1);
  // Called directly, with no frame after the removal, so the countdown cannot cancel first and the
  // check inside CraftComplete is what gets tested.
  c.manager->CraftComplete();
  EXPECT_FALSE(c.manager->crafting);
  EXPECT_EQ(c.inv.GetItemNum(c.w.Item(kHelmet)), 0) << "no result for ingredients that are not there";
  EXPECT_EQ(c.inv.GetItemNum(ammo), 1);
}

TEST(Crafting, AFullInventoryAtTheEndKeepsItsIngredientsAndSaysSo) {
  Crafting c;
  auto* detector = c.inv.gameObject().AddComponent<DetectarObjetos_Tesk>();
  // The inventory reaches its "full" notice through this link; the detector's Inventaryfull flag
  // is read at the end.
  c.inv.FPSITENS = detector;
  c.inv.Limited = true;
  // Ammo takes one slot and the bandage the other. The craft uses 1 of the 2 ammo, so that slot
  // stays occupied and the helmet finds no room.
  c.inv.LimitedSlot = 2;
  c.inv.AddItemByItemData(c.w.Item(kAmmo), 2, -1, -1);
  ASSERT_TRUE(c.Start(Recipe(c.w, 2.0f, {{c.w.Item(kAmmo), 1}})));
  c.inv.AddItemByItemData(c.w.Item(kBandage), 1, -1, -1);  // the last free slot goes meanwhile
  c.RunFor(2.5);
  EXPECT_FALSE(c.manager->crafting);
  EXPECT_TRUE(detector->Inventaryfull);
  EXPECT_EQ(c.inv.GetItemNum(c.w.Item(kAmmo)), 2);
  EXPECT_EQ(c.inv.GetItemNum(c.w.Item(kHelmet)), 0);
  EXPECT_FALSE(c.w.rt.log().Contains("craft complete"));
}

TEST(Cooker, CooksOneBatchPerPeriodWhileTheIngredientsLast) {
  ItemWorld w;
  CharacterInventory& box = *w.container;
  box.Limited = false;
  auto* cooker = box.gameObject().AddComponent<ItemCooker>();
  ItemCrafter mix = Recipe(w, 10.0f, {{w.Item(kAmmo), 1}}, kBandage);
  // The list holds a copy of mix, so the running state must be read from ItemMixes, as the last
  // check does, and not from mix.
  cooker->ItemMixes = {mix};
  ItemData* cooked = w.Item(kBandage);
  // Twice the mix's 10 seconds, so no waiting time is left when the ingredients arrive.
  w.rt.RunFor(20.0, kFrame);  // idle for a while: its last batch lies far back
  EXPECT_EQ(box.GetItemNum(cooked), 0);
  box.AddItemByItemData(w.Item(kAmmo), 3, -1, -1);

  w.rt.RunFor(1.5, kFrame);
  EXPECT_EQ(box.GetItemNum(cooked), 1) << "the first batch at the first check";
  w.rt.RunFor(8.0, kFrame);
  // 9.5 seconds after the ammo went in, which is less than one full mix time after the first
  // batch, whenever that came.
  EXPECT_EQ(box.GetItemNum(cooked), 1) << "the next waits the mix's time";
  // Then one about every ten seconds, in steps of the check period.
  w.rt.RunFor(3.5, kFrame);
  // Now 13 seconds after the ammo went in. If the first batch came after 1 second, the second was
  // due at about 11 and the third at about 21, before the next check at 24.
  EXPECT_EQ(box.GetItemNum(cooked), 2);
  w.rt.RunFor(11.0, kFrame);
  EXPECT_EQ(box.GetItemNum(cooked), 3);
  // Three batches at one unit each have used up the 3 units.
  EXPECT_EQ(box.GetItemNum(w.Item(kAmmo)), 0);
  w.rt.RunFor(30.0, kFrame);
  EXPECT_EQ(box.GetItemNum(cooked), 3) << "no more once the ingredients ran out";
  EXPECT_FALSE(cooker->ItemMixes[0].StartBuild);
}

TEST(Cooker, CooksOnlyOnTheHost) {
  eng::net::MemoryNetwork network;
  ItemWorld host(ItemWorld::Role::Host, &network);
  ItemWorld client(ItemWorld::Role::Client, &network);
  // Both worlds must step for messages to travel. The loop ends as soon as the client finds its
  // objects, and after 20 rounds at the latest; the assertion below then stops the test before a
  // null container is used.
  for (int i = 0; i < 20 && !client.Bind(); ++i) {
    host.Step();
    client.Step();
  }
  ASSERT_NE(client.container, nullptr);
  CharacterInventory& box = *client.container;
  box.Limited = false;
  auto* cooker = box.gameObject().AddComponent<ItemCooker>();
  cooker->ItemMixes = {Recipe(client, 1.0f, {{client.Item(kAmmo), 1}}, kBandage)};
  box.AddItemByItemData(client.Item(kAmmo), 2, -1, -1);
  // The client's box has all it needs, and 5 seconds would do for a 1 second mix. Only the
  // client's runtime advances here, so a cooked item could come from nowhere but the client.
  client.rt.RunFor(5.0, kFrame);
  EXPECT_EQ(box.GetItemNum(client.Item(kBandage)), 0);
  EXPECT_EQ(box.GetItemNum(client.Item(kAmmo)), 2);
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// The expanded recipe row of the crafting screen over a running craft.
TEST(CraftingRow, TheBarCountsDownTheButtonWaitsAndAFullInventoryIsShown) {
  Crafting c;
  auto* detector = c.inv.gameObject().AddComponent<DetectarObjetos_Tesk>();
  c.inv.FPSITENS = detector;
  c.manager->ItemCraftList = {Recipe(c.w, 5.0f, {{c.w.Item(kAmmo), 2}})};
  eng::GameObject* rowObj = c.w.rt.CreateObject("Row");
  auto* row = rowObj->AddComponent<GUICrafting>();
  auto* bar = c.w.rt.CreateObject("Process", &rowObj->transform())->AddComponent<ValueBar>();
  eng::GameObject* button = c.w.rt.CreateObject("Craft", &rowObj->transform());
  eng::GameObject* full = c.w.rt.CreateObject("Full", &rowObj->transform());
  full->SetActive(false);
  // Points into the manager's list, so the list must not be reassigned while the row is in use.
  row->Crafter = &c.manager->ItemCraftList[0];
  row->Process = bar;
  row->CraftButton = eng::Ref<eng::GameObject>(button);
  row->Fullinv = eng::Ref<eng::GameObject>(full);
  row->Inventory = &c.inv;

  c.RunFor(kFrame);
  EXPECT_FALSE(button->activeSelf()) << "no ingredients, no button";
  EXPECT_FALSE(bar->gameObject().activeSelf());
  c.inv.AddItemByItemData(c.w.Item(kAmmo), 2, -1, -1);
  c.RunFor(kFrame);
  EXPECT_TRUE(button->activeSelf());

  // CraftSelected is never called in this test, so the row has to select its own recipe before
  // starting.
  row->ConfirmCraft();
  c.RunFor(kFrame);
  EXPECT_TRUE(bar->gameObject().activeSelf());
  EXPECT_FALSE(button->activeSelf()) << "hidden while a craft runs";
  EXPECT_LT(bar->Value, 0.1f) << "the bar starts empty and fills";
  EXPECT_EQ(bar->ValueMax, 1.0f);
  // After one frame 4.9 seconds are left, and the text drops the fraction.
  EXPECT_EQ(bar->CustomText, "4 SEC.");
  c.RunFor(2.5);
  EXPECT_NEAR(bar->Value, 0.5f, 0.05f);
  // 2.6 seconds have passed, so 2.4 are left and show as 2, while the bar stands at 2.6 / 5 =
  // 0.52.
  EXPECT_EQ(bar->CustomText, "2 SEC.");
  row->CancelCraft();
  c.RunFor(kFrame);
  EXPECT_FALSE(c.manager->crafting);
  EXPECT_FALSE(bar->gameObject().activeSelf());
  EXPECT_EQ(c.inv.GetItemNum(c.w.Item(kAmmo)), 2) << "a cancel takes nothing";

  // Full: the notice shows for two seconds and nothing starts, even for a result that would stack.
  c.inv.Limited = true;
  // The ammo stack fills the single slot. The craft would use up both units and free it, but the
  // start is refused all the same.
  c.inv.LimitedSlot = 1;
  row->ConfirmCraft();
  EXPECT_TRUE(full->activeSelf());
  EXPECT_FALSE(c.manager->crafting);
  c.RunFor(1.5);
  EXPECT_TRUE(full->activeSelf());
  c.RunFor(1.0);
  EXPECT_FALSE(full->activeSelf());
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// The crafting screen's list, built from the world's row templates over the crafting manager.
struct CraftList {
  Crafting c;
  GUICraftListLoader* list = nullptr;
  eng::ui::RectTransform* area = nullptr;

  CraftList() {
    // Comes before the RectTransform and loader components are added, since they depend on these
    // types.
    eng::ui::RegisterUiTypes();
    // Filled before the loader exists, because the loader builds its rows from this list. The
    // three results differ, so a row can be recognised by name.
    c.manager->ItemCraftList = {Recipe(c.w, 5.0f, {{c.w.Item(kAmmo), 2}}, kHelmet),
                                Recipe(c.w, 5.0f, {{c.w.Item(kAmmo), 2}, {c.w.Item(kRifle), 1}}, kBandage),
                                Recipe(c.w, 5.0f, {{c.w.Item(kPistol), 1}}, kRifle)};
    eng::GameObject* screen = c.w.rt.CreateObject("Craft");
    area = c.w.rt.CreateObject("List", &screen->transform())->AddComponent<eng::ui::RectTransform>();
    list = screen->AddComponent<GUICraftListLoader>();
    list->Canvas = area;
    list->GUICraftPrefab = c.w.rt.templates().Find("hud/CraftRow");
    list->GUICraftingPrefab = c.w.rt.templates().Find("hud/CraftingRow");
    list->GUICraftNeed = c.w.rt.templates().Find("hud/CraftNeed");
    list->Inventory = &c.inv;
    // One frame lets the loader build its rows; before that Rows() would have nothing to return.
    c.RunFor(kFrame);
  }
  // The rows shown now, top to bottom (rows being replaced go at the end of the frame).
  template <class T>
  std::vector<T*> Rows() const {
    std::vector<T*> rows;
    for (eng::Transform* child : area->transform().children()) {
      if (child->gameObject().activeSelf()) {
        // Asking for GUICraft also finds expanded rows, since GUICrafting derives from it; asking
        // for GUICrafting finds the expanded ones alone. The pointers hold until the list is
        // rebuilt, so callers ask again after a pick.
        if (T* row = child->gameObject().GetComponent<T>()) rows.push_back(row);
      }
    }
    return rows;
  }
  static float HeightOf(const eng::Template& t) { return t.Get()->GetComponent<eng::ui::RectTransform>()->Height(); }
  // Rows hang down from the top edge with negative y, so a row at y = -30 has its top at 30.
  float Top(const eng::Component& row) const { return -row.gameObject().GetComponent<eng::ui::RectTransform>()->anchoredPosition.y; }
};

TEST(CraftingScreen, ListsEveryRecipeAndExpandsThePickedOneWithItsIngredients) {
  CraftList s;
  // HeightOf reads through these templates, so a missing one must end the test here.
  ASSERT_TRUE(s.list->GUICraftPrefab && s.list->GUICraftingPrefab && s.list->GUICraftNeed);
  const float row = CraftList::HeightOf(s.list->GUICraftPrefab);
  const float expanded = CraftList::HeightOf(s.list->GUICraftingPrefab);
  const float need = CraftList::HeightOf(s.list->GUICraftNeed);
  ASSERT_GT(row, 0.0f);
  std::vector<GUICraft*> rows = s.Rows<GUICraft>();
  ASSERT_EQ(rows.size(), 3u);
  const char* names[] = {"Helmet", "Bandage", "Rifle"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i]->Index, i);
    EXPECT_EQ(rows[i]->Name->text, names[i]) << "the row names its result";
    EXPECT_EQ(dynamic_cast<GUICrafting*>(rows[i]), nullptr) << "all collapsed";
    EXPECT_FLOAT_EQ(s.Top(*rows[i]), row * i);
  }
  EXPECT_FLOAT_EQ(s.area->Height(), 3 * row);

  // Pressing the second row expands it, with one ingredient row per ingredient under it.
  EXPECT_TRUE(rows[1]->gameObject().GetComponent<eng::ui::Button>()->Press());
  s.c.RunFor(kFrame);
  rows = s.Rows<GUICraft>();
  ASSERT_EQ(rows.size(), 3u);
  auto* open = dynamic_cast<GUICrafting*>(rows[1]);
  ASSERT_NE(open, nullptr);
  // The row refers to the manager's own recipe, not to a copy of it.
  EXPECT_EQ(open->Crafter, &s.c.manager->ItemCraftList[1]);
  std::vector<GUIItemDataNeed*> needs = s.Rows<GUIItemDataNeed>();
  ASSERT_EQ(needs.size(), 2u);
  // With heights of 10 for a row, 30 expanded and 5 per ingredient, the ingredients start at 40
  // and 45, the last recipe at 50, and the area is 60 high.
  EXPECT_FLOAT_EQ(s.Top(*needs[0]), row + expanded);
  EXPECT_FLOAT_EQ(s.Top(*needs[1]), row + expanded + need);
  EXPECT_FLOAT_EQ(s.Top(*rows[2]), row + expanded + 2 * need) << "the next recipe below the ingredients";
  EXPECT_FLOAT_EQ(s.area->Height(), row * 2 + expanded + 2 * need);

  // The ingredient rows: red until the inventory holds enough, then green and "Ready".
  s.c.inv.AddItemByItemData(s.c.w.Item(kAmmo), 5, -1, -1);
  // Adding items only refreshes the rows' text and colour; the list is not rebuilt, so needs and
  // open stay usable.
  s.c.RunFor(kFrame);
  EXPECT_EQ(needs[0]->Name->text, "Rifle Ammo");
  // The number is the amount the recipe asks for, 2, and not the 5 that are held.
  EXPECT_EQ(needs[0]->Num->text, "X 2 Ready");
  EXPECT_EQ(needs[0]->Num->color, needs[0]->Ready);
  EXPECT_EQ(needs[1]->Name->text, "Rifle");
  EXPECT_EQ(needs[1]->Num->text, "X 1");
  EXPECT_EQ(needs[1]->Num->color, needs[1]->NotReady);
  EXPECT_FALSE(open->CraftButton->activeSelf()) << "the rifle is missing";

  // Pressing it again collapses it; pressing another expands that one alone.
  open->Craft();
  s.c.RunFor(kFrame);
  EXPECT_TRUE(s.Rows<GUICrafting>().empty());
  EXPECT_TRUE(s.Rows<GUIItemDataNeed>().empty());
  // Despite its name, Craft() on a row only opens or closes it; ConfirmCraft is what starts a
  // build.
  s.Rows<GUICraft>()[0]->Craft();
  s.c.RunFor(kFrame);
  ASSERT_EQ(s.Rows<GUICrafting>().size(), 1u);
  EXPECT_EQ(s.Rows<GUICrafting>()[0]->Index, 0);
}

TEST(CraftingScreen, TheCraftButtonStartsTheRecipeAndAnotherPickLeavesItRunning) {
  CraftList s;
  s.c.inv.AddItemByItemData(s.c.w.Item(kAmmo), 2, -1, -1);
  s.Rows<GUICraft>()[0]->Craft();
  s.c.RunFor(kFrame);
  // at(0) throws when no row is expanded, where [0] would be undefined behaviour.
  GUICrafting* open = s.Rows<GUICrafting>().at(0);
  ASSERT_TRUE(open->CraftButton->activeSelf());
  // Goes through the button rather than calling ConfirmCraft, so the template's button wiring is
  // tested as well.
  EXPECT_TRUE(open->CraftButton->GetComponent<eng::ui::Button>()->Press());
  s.c.RunFor(kFrame);
  EXPECT_TRUE(s.c.manager->crafting);
  EXPECT_EQ(s.c.manager->ItemSelected, &s.c.manager->ItemCraftList[0]);
  EXPECT_TRUE(open->Process->gameObject().activeSelf()) << "its bar shows while it runs";

  // Another recipe picked while it runs: the craft goes on and no craft button shows.
  s.Rows<GUICraft>()[2]->Craft();
  s.c.RunFor(kFrame);
  // The pick replaced the rows, so open must not be used from here on.
  GUICrafting* other = s.Rows<GUICrafting>().at(0);
  EXPECT_EQ(other->Index, 2);
  EXPECT_TRUE(s.c.manager->crafting);
  EXPECT_FALSE(other->CraftButton->activeSelf());
  EXPECT_FALSE(other->Process->gameObject().activeSelf()) << "the bar belongs to the running recipe";
  // With the two frames already run this makes 5.2 seconds, just past the recipe's 5.
  s.c.RunFor(5.0);
  // The helmet belongs to the recipe that was started, not to the rifle recipe picked later, so
  // the pick did not redirect the craft.
  EXPECT_EQ(s.c.inv.GetItemNum(s.c.w.Item(kHelmet)), 1);
  EXPECT_EQ(s.c.inv.GetItemNum(s.c.w.Item(kAmmo)), 0);
}

}  // namespace
}  // namespace game
