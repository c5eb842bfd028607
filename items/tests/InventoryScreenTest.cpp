// The inventory screen on a client that shares a storage box with another client, the host holding
// the box: grids, tooltips, the count dialog and drag and drop by mouse and by touch. Every move is
// checked by counting each item on all sides before and after.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/ui/Image.h"

#include "characters/MouseLock.h"
#include "engine/input/Input.h"
#include "items/ContainerAccess.h"
#include "items/GUIItemLoader.h"
#include "items/InventoryChange.h"
#include "items/InventoryDragDrop.h"
#include "items/InventoryExchange.h"
#include "items/InventoryScreen.h"
#include "items/InventoryTooltips.h"
#include "items/tests/ItemWorld.h"

namespace game {
namespace {

using namespace game::testing;

int Total(const CharacterInventory& inventory, int position) {
  int n = 0;
  for (const Slot& s : inventory.Items) {
    if (s && s->Item && s->ItemIndex == position) n += s->Num;
  }
  return n;
}

// What the host's record of a player was told, kept by the test (the body goes with its connection).
struct Settled {
  std::map<std::string, int> change;
  int messages = 0;
};

// Stands in for the record the host keeps of a player: sums what each settled exchange changed.
class SettledRecorder : public eng::Behaviour {
 public:
  VK_COMPONENT(SettledRecorder)
  Settled* sink = nullptr;
  void ExchangeSettled(InventoryChange c) {
    if (!sink) return;
    sink->change[c.ItemID] += c.Num;
    ++sink->messages;
  }
  static void Describe(auto& t) { t.Method("ExchangeSettled", &SettledRecorder::ExchangeSettled); }
};

// One player's device: its world, its own character's inventory there, the host's copy of it.
struct Player {
  std::unique_ptr<ItemWorld> world;
  int connection = -1;
  CharacterInventory* mine = nullptr;
  CharacterInventory* hostCopy = nullptr;
  std::unique_ptr<Settled> record = std::make_unique<Settled>();
  // What the host's record of this player says changed for the item at a catalogue position.
  int Recorded(int position) const { return record->change["QN" + std::to_string(position)]; }
};

class InventoryScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::RegisterType<SettledRecorder>();
    host = std::make_unique<ItemWorld>(ItemWorld::Role::Host, &network);
    Join(a, true);
    Join(b, false);
    {
      eng::Runtime::Scope s(host->rt);
      host->container->Limited = false;
      host->container->AddItemByItemData(host->Item(kBandage), 6, -1, -1);
    }
    eng::Runtime::Scope s(a.world->rt);
    a.mine->AddItemByItemData(a.world->Item(kAmmo), 10, -1, 0);
    a.mine->AddItemByItemData(a.world->Item(kRifle), 1, 30, 1);
    screenRoot = a.world->rt.Instantiate(a.world->rt.templates().Find("items/InventoryScreen"), {0, 0, 0},
                                         glm::quat(1, 0, 0, 0));
    ASSERT_NE(screenRoot, nullptr);
    screen = screenRoot->GetComponent<InventoryScreen>();
    screen->Player = a.mine;
    StepAll(2);
  }

  void Join(Player& p, bool screens) {
    p.world = std::make_unique<ItemWorld>(ItemWorld::Role::Client, &network, screens);
    ASSERT_TRUE(StepUntil([&] { return p.world->net->clientReady() && p.world->Bind() && p.world->container->isClient(); }));
    p.connection = host->net->Connections().back();
    {
      eng::Runtime::Scope s(host->rt);
      eng::GameObject* body = host->rt.Instantiate(host->rt.templates().Find("items/Survivor"), {0, 0, 0}, glm::quat(1, 0, 0, 0));
      ASSERT_TRUE(host->net->AddPlayerForConnection(p.connection, *body));
      p.hostCopy = body->GetComponent<CharacterInventory>();
      body->AddComponent<SettledRecorder>()->sink = p.record.get();
      p.hostCopy->PeerTrade = host->container;
      ContainerAccess::Of(host->rt).Open(p.connection, *host->container);
    }
    ASSERT_TRUE(StepUntil([&] {
      for (auto* inv : p.world->rt.FindObjectsOfType<CharacterInventory>()) {
        if (inv->isLocalPlayer()) p.mine = inv;
      }
      return p.mine != nullptr;
    }));
    p.mine->PeerTrade = p.world->container;
    p.mine->Limited = false;
  }

  void StepAll(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      host->Step();
      if (a.world) a.world->Step();
      if (b.world) b.world->Step();
    }
  }
  bool StepUntil(const std::function<bool()>& done, int frames = 300) {
    for (int i = 0; i < frames && !done(); ++i) StepAll();
    return done();
  }
  // The box's contents as the host holds them, shown on a client, as the box's own text brings them.
  void MirrorBox(Player& p) {
    std::string text;
    {
      eng::Runtime::Scope s(host->rt);
      text = host->container->GetItemDataText();
    }
    eng::Runtime::Scope s(p.world->rt);
    p.world->container->SetItemsFromText(text);
  }
  // Settles the exchange on the host, then shows the box's new contents on both clients.
  void Settle() {
    StepAll(10);
    MirrorBox(a);
    MirrorBox(b);
    StepAll(2);
  }
  // Every item in the game: the box on the host and each player's own inventory.
  int Everywhere(int position) {
    return Total(*host->container, position) + (a.mine ? Total(*a.mine, position) : 0) + Total(*b.mine, position);
  }

  eng::GameObject* Part(const std::string& path) { return screenRoot->transform().Find(path) ? &screenRoot->transform().Find(path)->gameObject() : nullptr; }
  // The screen centre of the cell showing `position` in a grid ("Inventory" or "InventoryTrade").
  glm::vec2 CellOf(const std::string& grid, int position) {
    eng::GameObject* cells = Part(grid + "/Grid/Cells");
    if (!cells) return {-1, -1};
    for (eng::Transform* child : cells->transform().children()) {
      auto* cell = child->gameObject().GetComponent<GUIItemCollector>();
      if (cell && cell->Item && cell->Item->ItemIndex == position) {
        return child->gameObject().GetComponent<eng::ui::RectTransform>()->ScreenRect().center();
      }
    }
    return {-1, -1};
  }
  glm::vec2 CentreOf(const std::string& path) {
    eng::GameObject* obj = Part(path);
    return obj ? obj->GetComponent<eng::ui::RectTransform>()->ScreenRect().center() : glm::vec2(-1, -1);
  }
  eng::ui::Gui& Gui() { return *a.world->rt.GetModule<eng::ui::Gui>(); }
  eng::Input& Keys() { return *a.world->rt.GetModule<eng::Input>(); }
  void Press(eng::Key key) {
    Keys().KeyDown(key);
    StepAll();
    Keys().KeyUp(key);
    StepAll();
  }
  void OpenScreens() {
    Press(eng::Key::E);
    eng::Runtime::Scope s(a.world->rt);
    screen->OpenSecondInventory(a.world->container, "Stock");
    StepAll(2);
  }
  void Drag(glm::vec2 from, glm::vec2 to) {
    ASSERT_GE(from.x, 0.0f) << "no cell to drag";
    ASSERT_GE(to.x, 0.0f) << "nowhere to drop";
    Gui().DragFromTo(from, to, 6);
    StepAll(2);
  }
  TooltipTrade& Dialog() { return *Part("CountDialog")->GetComponent<TooltipTrade>(); }
  // Types into the count dialog as the player does and confirms it.
  void Confirm(const std::string& typed) {
    ASSERT_TRUE(Dialog().Shown()) << "the count dialog is open";
    if (!typed.empty()) Dialog().Number->SetText(typed);
    Gui().ClickAt(CentreOf("CountDialog/Panel/Ok"));
    StepAll(3);
  }

  eng::net::MemoryNetwork network;
  std::unique_ptr<ItemWorld> host;
  Player a, b;
  eng::GameObject* screenRoot = nullptr;
  InventoryScreen* screen = nullptr;
};

TEST_F(InventoryScreens, ETogglesTheScreenAndThePointerLock) {
  eng::Runtime& rt = a.world->rt;
  MouseLock::SetMouseLocked(rt, true);
  EXPECT_FALSE(InventoryScreen::IsOpen(rt));
  Press(eng::Key::E);
  EXPECT_TRUE(InventoryScreen::IsOpen(rt));
  EXPECT_FALSE(MouseLock::MouseLocked(rt)) << "the pointer is free while the screen is open";
  Press(eng::Key::E);
  EXPECT_FALSE(InventoryScreen::IsOpen(rt));
  EXPECT_TRUE(MouseLock::MouseLocked(rt));
  EXPECT_TRUE(Part("QuickBar")->activeSelf()) << "the quick bar stays while the player lives";
}

TEST_F(InventoryScreens, TheGridLaysOutFiveCellsARowAndSkipsEmptySlots) {
  {
    eng::Runtime::Scope s(a.world->rt);
    const int rows[] = {kBandage, kPistol, kHelmet};
    for (int position : rows) a.mine->AddItemByItemDataNoLimit(a.world->Item(position), 1, -1, -1);
    a.mine->AddItemByItemDataNoLimit(a.world->Item(kRifle), 1, -1, -1);  // a second rifle: sixth slot
    Slot empty = std::make_shared<ItemCollector>();
    empty->Item = a.world->Item(kPistol);
    empty->Num = 0;  // nothing in it: no cell
    a.mine->Items.push_back(empty);
    Slot unlisted = std::make_shared<ItemCollector>();
    unlisted->Item = a.world->Item(kPistol);
    unlisted->Num = 1;
    unlisted->Index = -1;  // not for the screens: no cell
    a.mine->Items.push_back(unlisted);
  }
  Press(eng::Key::E);
  eng::GameObject* cells = Part("Inventory/Grid/Cells");
  ASSERT_EQ(cells->transform().childCount(), 6);
  auto* first = cells->transform().children()[0]->gameObject().GetComponent<eng::ui::RectTransform>();
  auto* sixth = cells->transform().children()[5]->gameObject().GetComponent<eng::ui::RectTransform>();
  const float ch = first->Height();
  EXPECT_EQ(first->anchoredPosition, glm::vec2(3, -3));
  EXPECT_EQ(sixth->anchoredPosition, glm::vec2(3, -(3 + ch + 3)));
  EXPECT_FLOAT_EQ(Part("Inventory/Grid/Cells")->GetComponent<eng::ui::RectTransform>()->Height(), (ch + 3) * 2);
  // The background sits behind the cells, as tall as the grid area.
  eng::Transform& grid = Part("Inventory/Grid")->transform();
  auto* background = grid.GetChild(0)->gameObject().GetComponent<eng::ui::RectTransform>();
  EXPECT_EQ(grid.GetChild(0)->gameObject().name.rfind("InventoryGridBackground", 0), 0u);
  EXPECT_FLOAT_EQ(background->Height(), grid.gameObject().GetComponent<eng::ui::RectTransform>()->Height());

  // A change to the inventory rebuilds the grid.
  {
    eng::Runtime::Scope s(a.world->rt);
    a.mine->RemoveItem(a.world->Item(kHelmet), 1);
  }
  StepAll(2);
  EXPECT_EQ(cells->transform().childCount(), 5);
}

TEST_F(InventoryScreens, TheTooltipShowsOnlyAfterTheHoverDelay) {
  Press(eng::Key::E);
  auto* details = Part("Details")->GetComponent<TooltipDetails>();
  Gui().PointerMove(CellOf("Inventory", kRifle));
  StepAll(5);  // 0.1 s
  EXPECT_FALSE(details->Shown()) << "a short hover shows nothing";
  StepAll(10);
  ASSERT_TRUE(details->Shown());
  EXPECT_EQ(details->Header->text, "Rifle");
  const glm::vec2 pointer = Gui().PointerPosition();
  const eng::ui::Rect at = details->Panel->GetComponent<eng::ui::RectTransform>()->ScreenRect();
  EXPECT_NEAR(at.y, pointer.y + TooltipDetails::kBelowPointer, 1.0f) << "it sits just below the pointer";

  Gui().PointerMove({5, 5});  // off the cell
  StepAll(2);
  EXPECT_FALSE(details->Shown());
}

TEST_F(InventoryScreens, TheItemMenuDropsAndAClickElsewhereClosesIt) {
  Press(eng::Key::E);
  auto* menu = Part("ItemMenu")->GetComponent<TooltipUsing>();
  Gui().ClickAt(CellOf("Inventory", kAmmo));
  StepAll(2);
  ASSERT_TRUE(menu->Shown());
  Gui().ClickAt({5, 700});
  StepAll(2);
  EXPECT_FALSE(menu->Shown()) << "a click outside its buttons closes it";

  Gui().ClickAt(CellOf("Inventory", kAmmo));
  StepAll(2);
  ASSERT_TRUE(menu->Shown());
  Gui().ClickAt(CentreOf("ItemMenu/Panel/inventory/Drop"));
  StepAll(10);
  EXPECT_FALSE(menu->Shown());
  EXPECT_EQ(Total(*a.mine, kAmmo), 0) << "the whole stack left the inventory";

  // A container's cell opens no menu: its buttons act on the player's own items.
  {
    eng::Runtime::Scope s(a.world->rt);
    screen->OpenSecondInventory(a.world->container, "Stock");
  }
  MirrorBox(a);
  StepAll(2);
  const glm::vec2 boxCell = CellOf("InventoryTrade", kBandage);
  ASSERT_GE(boxCell.x, 0.0f);
  Gui().ClickAt(boxCell);
  StepAll(2);
  EXPECT_FALSE(menu->Shown());
}

// Each drag by the pointer, with the count typed into the dialog where one opens; the totals of
// every item stay what they were, and each side ends with what the move says.
TEST_F(InventoryScreens, DragAndDropMovesItemsAndKeepsEveryTotal) {
  OpenScreens();
  MirrorBox(a);
  StepAll(2);
  const int ammo = Everywhere(kAmmo), bandages = Everywhere(kBandage), rifles = Everywhere(kRifle);
  std::map<int, int> had;
  for (int position : {kAmmo, kBandage, kRifle}) had[position] = Total(*a.mine, position);

  // Own cell onto the box grid: three of the ten go in.
  Drag(CellOf("Inventory", kAmmo), CentreOf("InventoryTrade/Grid"));
  Confirm("3");
  EXPECT_EQ(Total(*a.mine, kAmmo), 7) << "the local half at once";
  Settle();
  EXPECT_EQ(Total(*host->container, kAmmo), 3);
  EXPECT_TRUE(host->rt.log().Contains("***Reciev Trad from QN0"));
  EXPECT_TRUE(a.world->rt.log().Contains("Move to Stock"));

  // Box cell onto the own grid, the dialog confirmed as it opened: the whole stack of six.
  Drag(CellOf("InventoryTrade", kBandage), CentreOf("Inventory/Grid"));
  Confirm("");
  Settle();
  EXPECT_EQ(Total(*a.mine, kBandage), 6);
  EXPECT_EQ(Total(*host->container, kBandage), 0);

  // Own cell onto a box cell: the two exchange their contents through the host.
  Drag(CellOf("Inventory", kRifle), CellOf("InventoryTrade", kAmmo));
  Settle();
  EXPECT_EQ(Total(*host->container, kRifle), 1);
  EXPECT_EQ(Total(*a.mine, kRifle), 0);
  EXPECT_EQ(Total(*a.mine, kAmmo), 10);

  // Own cell onto own cell: a local swap of places.
  const int before = a.mine->Items[0]->ItemIndex;
  Drag(CellOf("Inventory", a.mine->Items[0]->ItemIndex), CellOf("Inventory", a.mine->Items[1]->ItemIndex));
  EXPECT_EQ(a.mine->Items[1]->ItemIndex, before);

  EXPECT_EQ(Everywhere(kAmmo), ammo);
  EXPECT_EQ(Everywhere(kBandage), bandages);
  EXPECT_EQ(Everywhere(kRifle), rifles);
  EXPECT_EQ(a.hostCopy->ExchangeRefusals(), 0);
  for (int position : {kAmmo, kBandage, kRifle}) {
    EXPECT_EQ(a.Recorded(position), Total(*a.mine, position) - had[position])
        << "the host's record follows every exchange, item " << position;
  }
}

TEST_F(InventoryScreens, ATouchDragsLikeThePointer) {
  screen->TouchToPointer = true;
  OpenScreens();
  MirrorBox(a);
  StepAll(2);
  const int ammo = Everywhere(kAmmo);
  const glm::vec2 from = CellOf("Inventory", kAmmo), to = CentreOf("InventoryTrade/Grid");
  Keys().Touch(3, from.x, from.y, eng::TouchPhase::Began);
  StepAll(2);
  for (int i = 1; i <= 6; ++i) {
    const glm::vec2 at = from + (to - from) * (static_cast<float>(i) / 6.0f);
    Keys().Touch(3, at.x, at.y, eng::TouchPhase::Moved);
    StepAll();
  }
  // On the way, the drag icon follows the finger with the dragged item.
  eng::GameObject* icon = Part("DragIcon");
  EXPECT_TRUE(icon->activeSelf());
  EXPECT_EQ(Part("DragIcon/Name")->GetComponent<eng::ui::Text>()->text, a.world->Item(kAmmo)->ItemName);
  Keys().Touch(3, to.x, to.y, eng::TouchPhase::Ended);
  StepAll(3);
  EXPECT_FALSE(icon->activeSelf()) << "gone once the finger lifts";
  Confirm("4");
  Settle();
  EXPECT_EQ(Total(*host->container, kAmmo), 4);
  EXPECT_EQ(Total(*a.mine, kAmmo), 6);
  EXPECT_EQ(Everywhere(kAmmo), ammo);
}

TEST_F(InventoryScreens, TheQuickBarTakesShortcutsAndItsKeysChangeTheHeldItem) {
  Slot pistol;
  {
    eng::Runtime::Scope s(a.world->rt);
    pistol = a.mine->AddItemByItemData(a.world->Item(kPistol), 1, -1, 2);
  }
  ASSERT_TRUE(pistol);
  Press(eng::Key::E);
  Slot ammo = a.mine->GetItemCollectorByItemIndex(kAmmo);
  Slot rifle = a.mine->GetItemCollectorByItemIndex(kRifle);
  ASSERT_EQ(ammo->Shortcut, 0);
  ASSERT_EQ(rifle->Shortcut, 1);
  // A cell dropped on slot 2 takes shortcut 1; the rifle that had it gets the ammunition's old 0.
  Drag(CellOf("Inventory", kAmmo), CentreOf("QuickBar/Slot 2"));
  EXPECT_EQ(ammo->Shortcut, 1);
  EXPECT_EQ(rifle->Shortcut, 0);
  // A quick-bar slot dropped on another exchanges them back.
  Drag(CentreOf("QuickBar/Slot 1"), CentreOf("QuickBar/Slot 2"));
  EXPECT_EQ(ammo->Shortcut, 0);
  EXPECT_EQ(rifle->Shortcut, 1);
  // Slot 2 now shows the rifle: its picture, or its name for an item without one.
  const auto* slotIcon = Part("QuickBar/Slot 2/Icon")->GetComponent<eng::ui::Image>();
  const std::string& rifleIcon = a.world->Item(kRifle)->ImageSprite.path;
  if (rifleIcon.empty()) {
    EXPECT_EQ(Part("QuickBar/Slot 2/Name")->GetComponent<eng::ui::Text>()->text, "Rifle");
  } else {
    ASSERT_NE(slotIcon, nullptr);
    EXPECT_EQ(slotIcon->sprite.path, rifleIcon);
  }

  // While the count dialog has the keyboard, a digit is text, not a quick-bar key.
  Dialog().Panel->SetActive(true);
  Gui().ClickAt(CentreOf("CountDialog/Panel/Number"));
  StepAll();
  ASSERT_TRUE(Dialog().Number->isFocused());
  ASSERT_TRUE(rifle->InUse) << "the rifle is in the hands";
  Press(eng::Key::Alpha3);
  EXPECT_FALSE(pistol->InUse);
  Dialog().Cancel();
  Gui().ClickAt({5, 5});  // the field lets the keyboard go
  StepAll();

  Press(eng::Key::E);
  Press(eng::Key::Alpha3);
  EXPECT_TRUE(pistol->InUse) << "key 3 puts the pistol in the hands";
  EXPECT_FALSE(rifle->InUse);
}

// Swaps that touch the box, by dragging one cell onto another: the host carries out the box's half.
TEST_F(InventoryScreens, SwapsWithBoxCellsGoThroughTheHost) {
  {
    eng::Runtime::Scope s(a.world->rt);
    exchange::MoveIntoContainer(*a.mine, a.mine->GetItemCollectorByItemIndex(kAmmo), 3);
  }
  Settle();
  OpenScreens();
  const int ammo = Everywhere(kAmmo), bandages = Everywhere(kBandage), rifles = Everywhere(kRifle);
  auto boxIndexOf = [&](int position) {
    for (size_t i = 0; i < host->container->Items.size(); ++i) {
      const Slot& slot = host->container->Items[i];
      if (slot && slot->Item && slot->ItemIndex == position) return static_cast<int>(i);
    }
    return -1;
  };
  const int bandageAt = boxIndexOf(kBandage), ammoAt = boxIndexOf(kAmmo);
  ASSERT_GE(bandageAt, 0);
  ASSERT_GE(ammoAt, 0);

  // Box cell onto box cell: the two box slots exchange places.
  Drag(CellOf("InventoryTrade", kBandage), CellOf("InventoryTrade", kAmmo));
  Settle();
  EXPECT_EQ(boxIndexOf(kBandage), ammoAt);
  EXPECT_EQ(boxIndexOf(kAmmo), bandageAt);

  // Box cell onto own cell: the rifle goes into the box, the bandages come out.
  Drag(CellOf("InventoryTrade", kBandage), CellOf("Inventory", kRifle));
  EXPECT_EQ(Total(*a.mine, kBandage), 6) << "the own half at once";
  Settle();
  EXPECT_EQ(Total(*host->container, kRifle), 1);
  EXPECT_EQ(Total(*host->container, kBandage), 0);
  EXPECT_EQ(a.Recorded(kBandage), 6);
  EXPECT_EQ(a.Recorded(kRifle), -1);

  EXPECT_EQ(Everywhere(kAmmo), ammo);
  EXPECT_EQ(Everywhere(kBandage), bandages);
  EXPECT_EQ(Everywhere(kRifle), rifles);
  EXPECT_EQ(a.hostCopy->ExchangeRefusals(), 0);
}

// The count dialog takes its number when a trade starts (not the last trade's), runs one trade at
// a time, and forgets a cancelled trade.
TEST_F(InventoryScreens, TheCountDialogRunsOneTradeAtATime) {
  OpenScreens();
  eng::Runtime::Scope s(a.world->rt);
  auto* area = Part("InventoryTrade/Grid")->GetComponent<DropStockArea>();
  Slot ammo = a.mine->GetItemCollectorByItemIndex(kAmmo);
  const int ammoTotal = Everywhere(kAmmo);

  struct Case {
    const char* what;
    std::function<void()> act;
    int movedIn;
  };
  auto drop = [&] {
    area->itemDrop = ammo;
    area->itemDropInventory = a.mine;
  };
  const std::vector<Case> cases{
      {"typed 2", [&] { drop(); Dialog().StartTrade(ammo, area); Dialog().Number->SetText("2"); Dialog().Ok(); }, 2},
      {"confirmed as opened takes the stack's count, not the number left from the last trade",
       [&] {
         drop();
         Dialog().Number->SetText("8");  // the field already shows the count: no change to hear
         Dialog().number = 2;             // left from the last trade
         Dialog().StartTrade(ammo, area);
         Dialog().Ok();
       },
       8},
  };
  int inBox = 0;
  for (const Case& c : cases) {
    c.act();
    Settle();
    inBox += c.movedIn;
    EXPECT_EQ(Total(*host->container, kAmmo), inBox) << c.what;
    EXPECT_FALSE(Dialog().Waiting()) << c.what;
  }
  EXPECT_EQ(Everywhere(kAmmo), ammoTotal);

  // Back in: two dialogs opened one after the other, then one confirmation: a single trade.
  MirrorBox(a);
  StepAll(2);
  Slot boxAmmo = a.world->container->GetItemCollectorByItemIndex(kAmmo);
  ASSERT_TRUE(boxAmmo);
  auto* own = Part("Inventory/Grid")->GetComponent<DropStockArea>();
  own->itemDrop = boxAmmo;
  own->itemDropInventory = a.world->container;
  own->itemDropType = "Stock";
  Dialog().StartTrade(boxAmmo, own);
  Dialog().StartTrade(boxAmmo, own);
  Dialog().Number->SetText("3");
  Dialog().Ok();
  Settle();
  EXPECT_EQ(Total(*a.mine, kAmmo), 3) << "one trade of three, not two";

  // Cancelled: nothing moves, and the next confirmation runs only its own trade.
  Dialog().StartTrade(boxAmmo, own);
  Dialog().Cancel();
  EXPECT_FALSE(Dialog().trading);
  EXPECT_FALSE(Dialog().Waiting());
  Settle();
  EXPECT_EQ(Total(*a.mine, kAmmo), 3);
  // Typing 0 and confirming moves one.
  boxAmmo = a.world->container->GetItemCollectorByItemIndex(kAmmo);
  own->itemDrop = boxAmmo;
  Dialog().StartTrade(boxAmmo, own);
  Dialog().Number->SetText("0");
  Dialog().Ok();
  Settle();
  EXPECT_EQ(Total(*a.mine, kAmmo), 4);
  EXPECT_EQ(Everywhere(kAmmo), ammoTotal);
}

// Two players take the same stack from the box at once: the host gives it to the first and takes
// back from the second what it never got.
TEST_F(InventoryScreens, TwoPlayersRacingForOneStackShareNoDuplicate) {
  MirrorBox(a);
  MirrorBox(b);
  StepAll(2);
  const int bandages = Everywhere(kBandage);
  for (Player* p : {&a, &b}) {
    eng::Runtime::Scope s(p->world->rt);
    Slot seen = p->world->container->GetItemCollectorByItemIndex(kBandage);
    ASSERT_TRUE(seen);
    ASSERT_TRUE(exchange::MoveOutOfContainer(*p->mine, seen, 6));
    EXPECT_EQ(Total(*p->mine, kBandage), 6) << "each sees all six at once";
  }
  Settle();
  EXPECT_EQ(Total(*host->container, kBandage), 0);
  EXPECT_EQ(Total(*a.mine, kBandage) + Total(*b.mine, kBandage), 6);
  EXPECT_EQ(Everywhere(kBandage), bandages);
  EXPECT_EQ(a.Recorded(kBandage) + b.Recorded(kBandage), 6) << "only what the box gave reaches the records";
  EXPECT_EQ(a.Recorded(kBandage), Total(*a.mine, kBandage));

  // Both put a share of the same stack into the box and swap with the same box slot.
  {
    eng::Runtime::Scope s(a.world->rt);
    exchange::MoveIntoContainer(*a.mine, a.mine->GetItemCollectorByItemIndex(kAmmo), 4);
  }
  Settle();
  const int ammo = Everywhere(kAmmo), rifles = Everywhere(kRifle);
  {
    eng::Runtime::Scope s(a.world->rt);
    Slot box = a.world->container->GetItemCollectorByItemIndex(kAmmo);
    ASSERT_TRUE(exchange::SwapSlots(*a.mine, *a.mine, a.mine->GetItemCollectorByItemIndex(kRifle), *a.world->container, box));
  }
  {
    eng::Runtime::Scope s(b.world->rt);
    b.mine->AddItemByItemData(b.world->Item(kPistol), 1, -1, -1);
    Slot box = b.world->container->GetItemCollectorByItemIndex(kAmmo);
    ASSERT_TRUE(exchange::SwapSlots(*b.mine, *b.mine, b.mine->GetItemCollectorByItemIndex(kPistol), *b.world->container, box));
  }
  Settle();
  EXPECT_EQ(Everywhere(kAmmo), ammo);
  EXPECT_EQ(Everywhere(kRifle), rifles);
  EXPECT_EQ(Everywhere(kPistol), 1) << "the refused pistol is back with its owner";
  EXPECT_EQ(Total(*b.mine, kPistol), 1);
  EXPECT_EQ(Total(*host->container, kRifle), 1);
}

// The connection drops right after a move into the box: the command already sent still reaches the
// host, so the box holds what left the player's inventory, and nothing is in both places.
TEST_F(InventoryScreens, ALostConnectionNeitherLosesNorDuplicates) {
  const int ammo = Everywhere(kAmmo);
  int kept = 0;
  {
    eng::Runtime::Scope s(a.world->rt);
    ASSERT_TRUE(exchange::MoveIntoContainer(*a.mine, a.mine->GetItemCollectorByItemIndex(kAmmo), 5));
    kept = Total(*a.mine, kAmmo);
    a.world->net->Stop();  // the player's objects go with the connection
  }
  a.mine = nullptr;
  for (int i = 0; i < 20; ++i) {
    host->Step();
    b.world->Step();
  }
  EXPECT_EQ(kept, 5);
  EXPECT_EQ(Total(*host->container, kAmmo) + kept + Total(*b.mine, kAmmo), ammo);
  // The record the host keeps of the player lost the five with the box's gain: when the player comes
  // back, the record and the box hold each item once.
  EXPECT_EQ(10 + a.Recorded(kAmmo) + Total(*host->container, kAmmo), 10);
}

// What a modified client sends on the exchange commands is refused, counted with the layer's dropped
// input, and changes nothing anywhere.
TEST_F(InventoryScreens, AModifiedClientsExchangeRequestsAreRefusedAndCounted) {
  const int ammo = Everywhere(kAmmo), bandages = Everywhere(kBandage);
  // What the host cannot tell from another player's exchange with the box coming first is counted as
  // a race (racedRequests), the rest as what no honest client sends (refusedRequests).
  struct Case {
    const char* what;
    std::function<void(CharacterInventory&)> send;
    bool race = false;
  };
  const std::vector<Case> cases{
      {"an item the catalogue lacks", [](CharacterInventory& m) {
         m.Command(&CharacterInventory::CmdAddItemSync, std::string("QN77"), 5, -1, -1, -1); }},
      {"a count below one", [](CharacterInventory& m) {
         m.Command(&CharacterInventory::CmdAddItemSync, std::string("QN0"), -3, -1, -1, -1); }},
      {"a removal of nothing", [](CharacterInventory& m) {
         m.Command(&CharacterInventory::CmdRemoveItemSync, 0, 0, std::string("QN1")); }},
      {"a put into a slot the box lacks (emptied slots go)", [](CharacterInventory& m) {
         m.Command(&CharacterInventory::CmdPutCollector, std::string("QN0"), 40, 5, -1, std::string(), 0, false); }, true},
      {"a put into a slot before the first", [](CharacterInventory& m) {
         m.Command(&CharacterInventory::CmdPutCollector, std::string("QN0"), -1, 5, -1, std::string(), 0, false); }},
      {"a put of what the box slot no longer holds", [](CharacterInventory& m) {
         m.Command(&CharacterInventory::CmdPutCollector, std::string("QN2"), 0, 1, 30, std::string("QN2"), 9, false); }, true},
  };
  for (const Case& c : cases) {
    const eng::net::LayerCounters before = host->net->counters();
    {
      eng::Runtime::Scope s(b.world->rt);
      c.send(*b.mine);
    }
    StepAll(5);
    const eng::net::LayerCounters& after = host->net->counters();
    EXPECT_EQ(after.refusedRequests, before.refusedRequests + (c.race ? 0 : 1)) << c.what;
    EXPECT_EQ(after.racedRequests, before.racedRequests + (c.race ? 1 : 0)) << c.what;
  }
  // Without the box open for it, a client's removal is refused too (it may have walked off).
  {
    eng::Runtime::Scope s(host->rt);
    b.hostCopy->PeerTrade.Reset();
  }
  const uint64_t refused = host->net->counters().refusedRequests;
  {
    eng::Runtime::Scope s(b.world->rt);
    b.mine->Command(&CharacterInventory::CmdRemoveItemSync, 0, 2, std::string("QN1"));
  }
  StepAll(5);
  EXPECT_EQ(host->net->counters().refusedRequests, refused + 1) << "no box open at all";
  EXPECT_EQ(Everywhere(kAmmo), ammo);
  EXPECT_EQ(Everywhere(kBandage), bandages) << "the box keeps its bandages";
  EXPECT_GE(b.hostCopy->ExchangeRefusals(), 7);
  EXPECT_EQ(b.record->messages, 0) << "a refused exchange changes no record";
}

}  // namespace
}  // namespace game
