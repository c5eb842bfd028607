// A whole game as a player plays it, headless, through the input model (keys, buttons, the mouse):
// make a character in the menu, enter the world, take and shoot the rifle at a zombie until it falls,
// eat, die and come back by the video, buy at the shopkeeper's, drive a car, place a storage box and
// put something in it, quit to the menu; then start the game again on the same store and find the
// box, its contents and the inventory as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <unistd.h>

#include "app/GameTypes.h"
#include "characters/CharacterLiving.h"
#include "characters/CharacterSystem.h"
#include "characters/FPSWeaponEquipment.h"
#include "characters/HumanCharacter.h"
#include "core/GameManager.h"
#include "core/Quarnel.h"
#include "economy/GoldWallet.h"
#include "economy/NPCStore.h"
#include "economy/StoreTiles.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/store/KeyValueStore.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Gui.h"
#include "engine/ui/MouseRouting.h"
#include "engine/ui/RectTransform.h"
#include "items/CharacterInventory.h"
#include "items/GUIItemLoader.h"
#include "items/InventoryDragDrop.h"
#include "items/InventoryScreen.h"
#include "characters/MouseLock.h"
#include "items/ItemBackpack.h"
#include "items/ItemData.h"
#include "items/ItemManager.h"
#include "items/FPSItemPlacing.h"
#include "items/ObjectPlacing.h"
#include "vehicles/CharacterDriver.h"

namespace fs = std::filesystem;

namespace {

// One device of the game on a store file that outlives it, as a player's machine keeps one.
struct Device {
  eng::Runtime rt;
  explicit Device(const std::string& store) : rt(Options(store)) {
    eng::Runtime::Scope scope(rt);
    app::RegisterGameTypes();
    app::AddModules(rt, true);
  }
  static eng::RuntimeOptions Options(const std::string& store) {
    eng::RuntimeOptions o;
    o.dataDir = VK_DATA_DIR;
    o.storePath = store;
    o.echoLevel = std::getenv("VK_TEST_LOG") ? eng::LogLevel::Debug : eng::LogLevel::Off;
    return o;
  }
  void Step(int frames = 1) {
    eng::Runtime::Scope scope(rt);
    for (int i = 0; i < frames; ++i) rt.Step(0.02f);
  }
  eng::Input& input() { return *rt.GetModule<eng::Input>(); }
  void Key(eng::Key key, int held = 1) {
    input().KeyDown(key);
    Step(held);
    input().KeyUp(key);
    Step();
  }
  // A click of the mouse on a button of the interface.
  void Click(const std::string& path) {
    eng::Runtime::Scope scope(rt);
    eng::GameObject* o = rt.Find(path);
    ASSERT_NE(o, nullptr) << path;
    ASSERT_TRUE(o->activeInHierarchy() && o->GetComponent<eng::ui::Button>()) << path;
    MouseClick(Centre(*o));
  }
  // Pointer travel: positive y looks down.
  void Look(float x, float y) {
    input().MouseMotion(x, y);
    Step(20);
  }
  // The mouse as the window hands it on (the pointer is free while the inventory is open): a click at
  // a spot, and a drag from one spot to another in a few moves.
  void MouseClick(glm::vec2 at) {
    auto* gui = rt.GetModule<eng::ui::Gui>();
    eng::ui::RouteMouseMotion(&input(), gui, at, {0, 0}, false);
    eng::ui::RouteMouseButton(&input(), gui, at, 0, true, false);
    Step();
    eng::ui::RouteMouseButton(&input(), gui, at, 0, false, false);
    Step(2);
  }
  void MouseDrag(glm::vec2 from, glm::vec2 to) {
    auto* gui = rt.GetModule<eng::ui::Gui>();
    eng::ui::RouteMouseMotion(&input(), gui, from, {0, 0}, false);
    eng::ui::RouteMouseButton(&input(), gui, from, 0, true, false);
    Step();
    constexpr int kMoves = 6;
    for (int i = 1; i <= kMoves; ++i) {
      eng::ui::RouteMouseMotion(&input(), gui, from + (to - from) * (static_cast<float>(i) / kMoves), (to - from) / float(kMoves), false);
      Step();
    }
    eng::ui::RouteMouseButton(&input(), gui, to, 0, false, false);
    Step(2);
  }
  // The middle of an interface element on the screen.
  static glm::vec2 Centre(eng::GameObject& element) {
    return element.GetComponent<eng::ui::RectTransform>()->ScreenRect().center();
  }
  // The inventory grid's cell that shows an item of this name.
  eng::GameObject* InventoryCell(const std::string& name) {
    for (auto* cell : rt.FindObjectsOfType<game::GUIItemCollector>()) {
      if (cell->Type == "Inventory" && cell->Item && cell->Item->Item && cell->Item->Item->ItemName == name &&
          cell->gameObject().GetComponent<game::DragItem>() && cell->gameObject().activeInHierarchy()) {
        return &cell->gameObject();
      }
    }
    return nullptr;
  }
  // The quick-bar slot of a key (0 for key 1).
  eng::GameObject* QuickBarSlot(int shortcut) {
    for (auto* slot : rt.FindObjectsOfType<game::DropShortcut>()) {
      if (slot->ShortcutIndex == shortcut) return &slot->gameObject();
    }
    return nullptr;
  }
  game::CharacterSystem* Body() {
    for (auto* c : rt.FindObjectsOfType<game::CharacterSystem>()) {
      if (c->isLocalPlayer()) return c;
    }
    return nullptr;
  }
  // From the menu into the world with the chosen character.
  game::CharacterSystem* EnterTheWorld() {
    eng::Runtime::Scope scope(rt);
    std::string error;
    EXPECT_TRUE(rt.scenes().LoadSceneNow("mainmenu", &error)) << error;
    Step();
    Click("UI/Welcome/Play");
    Click("UI/EnterWorld/Enter");
    for (int i = 0; i < 600 && !Body(); ++i) Step();
    Step(150);  // the body settles and its record is applied
    return Body();
  }
};

// Stand `distance` before `at`, on the line the body looks along.
void StandBefore(game::CharacterSystem& body, const glm::vec3& at, float distance) {
  glm::vec3 forward = body.transform().rotation() * glm::vec3(0, 0, 1);
  forward = glm::normalize(glm::vec3(forward.x, 0, forward.z));
  const glm::vec3 stand = at - forward * distance;
  body.transform().SetPosition(glm::vec3(stand.x, body.transform().position().y, stand.z));
}

int ItemCount(const game::CharacterInventory& inv, const std::string& name) {
  int n = 0;
  for (const game::Slot& s : inv.Items) {
    if (s && s->Item && s->Item->ItemName == name) n += s->Num;
  }
  return n;
}

TEST(Playthrough, AWholeGameAndItsReturn) {
  const fs::path folder = fs::temp_directory_path() / ("vk_playthrough_" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string store = (folder / "store.db").string();
  std::string boxId;
  int riflesCarried = 0;
  std::string storedName;  // what went into the box, and how many
  int stored = 0;
  {
    Device d(store);
    eng::Runtime::Scope scope(d.rt);
    game::CharacterSystem* body = d.EnterTheWorld();
    ASSERT_NE(body, nullptr) << "a character was made and entered the world";
    EXPECT_EQ(body->UserName.Get(), "Survivor");
    game::CharacterInventory& inv = *body->inventory;

    // The rifle lies in the row ahead: walk up, look down at it, take it with F.
    game::ItemData* rifle = nullptr;
    for (game::ItemData* item : d.rt.FindObjectsOfType<game::ItemData>()) {
      if (item->ItemName == "Rifle" &&
          (!rifle || glm::length(item->transform().position() - body->transform().position()) <
                         glm::length(rifle->transform().position() - body->transform().position()))) {
        rifle = item;
      }
    }
    ASSERT_NE(rifle, nullptr);
    const glm::vec3 rifleAt = rifle->transform().position();
    body->transform().SetPosition(glm::vec3(rifleAt.x, body->transform().position().y, rifleAt.z - 1.2f));
    d.Key(eng::Key::Mouse0);  // the first click takes the pointer for looking
    d.Look(0, 165);
    d.Key(eng::Key::F);
    d.Step(80);
    ASSERT_NE(inv.FPSEquipment.Get(), nullptr);
    auto* gun = inv.FPSEquipment->gameObject().GetComponent<game::FPSWeaponEquipment>();
    ASSERT_NE(gun, nullptr) << "the rifle is in the hands";
    d.Look(0, -165);

    // A zombie 8 m ahead, shot until it falls.
    game::HumanCharacter* zombie = nullptr;
    for (game::HumanCharacter* h : d.rt.FindObjectsOfType<game::HumanCharacter>()) {
      if (h->gameObject().name.find("Zombie") != std::string::npos && h->IsAlive) zombie = h;
    }
    ASSERT_NE(zombie, nullptr);
    glm::vec3 forward = body->transform().rotation() * glm::vec3(0, 0, 1);
    forward = glm::normalize(glm::vec3(forward.x, 0, forward.z));
    zombie->transform().SetPosition(body->transform().position() + forward * 8.0f);
    d.input().KeyDown(eng::Key::Mouse0);
    for (int i = 0; i < 600 && zombie->IsAlive; ++i) {
      if (i % 150 == 149) d.Key(eng::Key::R, 2);  // reload between bursts
      zombie->transform().SetPosition(body->transform().position() + forward * 8.0f);
      d.Step();
    }
    d.input().KeyUp(eng::Key::Mouse0);
    EXPECT_FALSE(zombie->IsAlive) << "the zombie fell to the rifle";

    // Hungry: a can from the row ahead is taken with F, dragged in the inventory onto quick-bar key 4,
    // put in the hands with that key and eaten with a click.
    auto* needs = body->gameObject().GetComponent<game::CharacterLiving>();
    ASSERT_NE(needs, nullptr);
    needs->Hungry.Set(40);
    game::ItemData* can = nullptr;
    for (game::ItemData* item : d.rt.FindObjectsOfType<game::ItemData>()) {
      if (item->ItemName == "Canned Food" && glm::length(item->transform().position() - rifleAt) < 6.0f) can = item;
    }
    ASSERT_NE(can, nullptr) << "food lies in the row";
    const glm::vec3 canAt = can->transform().position();
    body->transform().SetPosition(glm::vec3(canAt.x, body->transform().position().y, canAt.z - 1.2f));
    d.Look(0, 165);
    d.Key(eng::Key::F);
    d.Step(40);
    d.Look(0, -165);
    game::Slot food;
    for (const game::Slot& s : inv.Items) {
      if (s && s->Item && s->Item->ItemName == "Canned Food") food = s;
    }
    ASSERT_TRUE(food) << "the can was taken";
    const uint8_t hungry = needs->Hungry.Get();
    d.Key(eng::Key::E);
    ASSERT_TRUE(game::InventoryScreen::IsOpen(d.rt)) << "E opens the inventory";
    eng::GameObject* foodCell = d.InventoryCell("Canned Food");
    eng::GameObject* key4 = d.QuickBarSlot(3);
    ASSERT_NE(foodCell, nullptr) << "the can has its cell in the grid";
    ASSERT_NE(key4, nullptr);
    d.MouseDrag(Device::Centre(*foodCell), Device::Centre(*key4));
    EXPECT_EQ(food->Shortcut, 3) << "dropped on the quick bar, the can has key 4";
    d.Key(eng::Key::E);
    ASSERT_FALSE(game::InventoryScreen::IsOpen(d.rt));
    d.Key(eng::Key::Alpha4);
    d.Step(30);
    ASSERT_NE(inv.FPSEquipment.Get(), nullptr);
    EXPECT_EQ(inv.FPSEquipment->gameObject().name.rfind("FoodView", 0), 0u) << "its key put the can in the hands";
    const int cans = food->Num;
    body->transform().SetPosition(glm::vec3(canAt.x, body->transform().position().y, canAt.z - 8.0f));  // away from the row
    d.Step(10);
    d.Key(eng::Key::Mouse0, 3);  // a click eats
    d.Step(30);
    EXPECT_GT(needs->Hungry.Get(), hungry) << "eating filled the stomach";
    EXPECT_EQ(ItemCount(inv, "Canned Food"), cans - 1) << "and used up a can";

    // Killed: the death screen counts down and offers the video; watching it brings the body back
    // where it fell. What it carried lies there in a backpack, taken back with F.
    const int riflesBefore = ItemCount(inv, "Rifle");
    body->ApplyDamage(255, {0, 0, 1}, -1, 0);
    d.Step(10);
    EXPECT_FALSE(body->IsAlive);
    eng::GameObject* afterDead = d.rt.Find("HUD/Afterdead");
    ASSERT_NE(afterDead, nullptr);
    ASSERT_TRUE(afterDead->activeInHierarchy()) << "the death screen";
    d.Step(60);
    ASSERT_TRUE(d.rt.Find("HUD/Afterdead/Revive")->activeInHierarchy()) << "the video is offered";
    d.Click("HUD/Afterdead/Revive");
    for (int i = 0; i < 400 && !body->IsAlive; ++i) d.Step();
    ASSERT_TRUE(body->IsAlive) << "revived by the video";
    EXPECT_FALSE(afterDead->activeInHierarchy());
    game::ItemBackpack* bag = d.rt.FindObjectOfType<game::ItemBackpack>();
    ASSERT_NE(bag, nullptr) << "the backpack lies where the body fell";
    EXPECT_EQ(ItemCount(inv, "Rifle"), 0) << "its things are in the bag, not on the body as well";
    StandBefore(*body, bag->transform().position(), 1.2f);
    d.Step(5);
    d.Look(0, 165);
    d.Key(eng::Key::F);
    d.Step(40);
    d.Look(0, -165);
    EXPECT_EQ(ItemCount(inv, "Rifle"), riflesBefore) << "taken back from the bag";

    // The shopkeeper sells food for gold: O talks to him and his stores open (along this line both the
    // item store and the car store over it), a click on the car store's Close uncovers the items, one on a
    // tile's price and one on Buy buy it, and the item store's Close closes it.
    eng::GameObject* counter = d.rt.Find("Item Store");
    ASSERT_NE(counter, nullptr);
    StandBefore(*body, counter->transform().position(), 2.5f);
    d.Step(5);
    d.Key(eng::Key::O);
    d.Step(5);
    auto* store = counter->GetComponent<game::NPCStore>();
    ASSERT_TRUE(store && store->UiNpcStore->activeInHierarchy()) << "the store opened";
    EXPECT_FALSE(game::MouseLock::MouseLocked(d.rt)) << "the pointer is free for the store";
    game::GUIItemStore* tile = nullptr;
    for (eng::Transform* t : store->Canvas->transform().children()) {
      if (d.rt.IsScheduledForDestruction(&t->gameObject())) continue;
      if (auto* candidate = t->gameObject().GetComponent<game::GUIItemStore>(); candidate && !tile) tile = candidate;
    }
    ASSERT_NE(tile, nullptr);
    d.rt.store().SetInt(game::kGoldKey, 500);
    const int had = inv.GetItemNum(tile->ItemData.Get());
    eng::GameObject* carStoreClose = d.rt.Find("Car Store/Store UI/Panel/Close");
    if (carStoreClose && carStoreClose->activeInHierarchy()) d.MouseClick(Device::Centre(*carStoreClose));
    d.MouseClick(Device::Centre(tile->transform().Find("Price")->gameObject()));
    eng::GameObject& buy = tile->transform().Find("Confirm/Buy")->gameObject();
    ASSERT_TRUE(buy.activeInHierarchy()) << "the price asks to confirm";
    d.MouseClick(Device::Centre(buy));
    d.Step(5);
    EXPECT_EQ(inv.GetItemNum(tile->ItemData.Get()), had + tile->Amount) << "bought";
    EXPECT_EQ(game::ReadGold(d.rt.store()), 500 - tile->GoldValue) << "and paid for";
    // The store's tiles go with the store; keep what was bought by name.
    const std::string bought = tile->ItemData->ItemName;
    tile = nullptr;
    eng::GameObject* itemStoreClose = d.rt.Find("Item Store/Store UI/Panel/Close");
    ASSERT_NE(itemStoreClose, nullptr);
    d.MouseClick(Device::Centre(*itemStoreClose));
    EXPECT_FALSE(store->UiNpcStore->activeInHierarchy()) << "closed";
    d.Step(2);
    EXPECT_TRUE(game::MouseLock::MouseLocked(d.rt)) << "the pointer looks around again";

    // A parked car: F takes the driver's seat, W drives, F gets out again.
    eng::GameObject* car = d.rt.Find("Car 2");
    ASSERT_NE(car, nullptr);
    body->transform().SetPosition(car->transform().position() + glm::vec3(0.0f, 0.05f, -3.0f));
    d.Step(10);
    d.Key(eng::Key::F);
    d.Step(10);
    auto* driver = body->gameObject().GetComponent<game::CharacterDriver>();
    ASSERT_NE(driver, nullptr);
    ASSERT_TRUE(driver->Seated()) << "in the car";
    const glm::vec3 parked = car->transform().position();
    d.Key(eng::Key::W, 100);
    EXPECT_GT(glm::length(car->transform().position() - parked), 3.0f) << "the car drove";
    d.Step(60);
    d.Key(eng::Key::F);
    d.Step(10);
    EXPECT_FALSE(driver->Seated()) << "out of the car";

    // The storage box lying by the start, taken with F; the item menu's Use puts it in the hands, and a
    // click places it on the ground ahead.
    eng::GameObject* boxItem = d.rt.Find("Storage box on the ground");
    ASSERT_NE(boxItem, nullptr) << "a storage box lies by the start";
    const glm::vec3 boxAt = boxItem->transform().position();
    body->transform().SetPosition(glm::vec3(boxAt.x, body->transform().position().y, boxAt.z - 1.2f));
    d.Step(5);
    d.Look(0, 165);
    d.Key(eng::Key::F);
    d.Step(40);
    d.Look(0, -165);
    ASSERT_EQ(ItemCount(inv, "Storage Box"), 1) << "the box was taken";
    d.Key(eng::Key::E);
    eng::GameObject* boxCell = d.InventoryCell("Storage Box");
    ASSERT_NE(boxCell, nullptr);
    d.MouseClick(Device::Centre(*boxCell));
    eng::GameObject* use = d.rt.Find("InventoryUI/ItemMenu/Panel/inventory/Use");
    ASSERT_NE(use, nullptr);
    ASSERT_TRUE(use->activeInHierarchy()) << "a click on its cell opens the item menu";
    d.MouseClick(Device::Centre(*use));
    d.Key(eng::Key::E);
    d.Step(30);
    ASSERT_NE(inv.FPSEquipment.Get(), nullptr);
    ASSERT_NE(inv.FPSEquipment->gameObject().GetComponent<game::FPSItemPlacing>(), nullptr) << "Use put the box in the hands";
    body->transform().SetPosition(glm::vec3(6.0f, body->transform().position().y, -14.0f));
    d.Step(10);
    d.Look(0, 120);
    d.Key(eng::Key::Mouse0, 30);
    d.Step(20);
    game::ObjectPlacing* placed = nullptr;
    for (game::ObjectPlacing* p : d.rt.FindObjectsOfType<game::ObjectPlacing>()) {
      if (!p->ItemUID.Get().empty()) placed = p;
    }
    ASSERT_NE(placed, nullptr) << "the box stands in the world";
    boxId = placed->ItemUID.Get();
    auto* boxInventory = placed->gameObject().GetComponent<game::CharacterInventory>();
    ASSERT_NE(boxInventory, nullptr);
    // F at the box opens its grid beside the player's; what was bought is dragged onto it, and the
    // count dialog's Ok moves the whole stack.
    d.Key(eng::Key::F);
    d.Step(10);
    game::InventoryScreen* screen = game::InventoryScreen::Of(d.rt);
    ASSERT_TRUE(screen && screen->InventoryTrade && screen->InventoryTrade->activeSelf()) << "the box opened";
    stored = ItemCount(inv, bought);
    ASSERT_GT(stored, 0);
    eng::GameObject* cell = d.InventoryCell(bought);
    ASSERT_NE(cell, nullptr);
    d.MouseDrag(Device::Centre(*cell), Device::Centre(*d.rt.Find("InventoryUI/InventoryTrade/Grid")));
    eng::GameObject* ok = d.rt.Find("InventoryUI/CountDialog/Panel/Ok");
    ASSERT_TRUE(ok && ok->activeInHierarchy()) << "the count dialog asks how many";
    d.MouseClick(Device::Centre(*ok));
    d.Step(10);
    EXPECT_EQ(ItemCount(*boxInventory, bought), stored) << "moved into the box";
    EXPECT_EQ(ItemCount(inv, bought), 0);
    storedName = bought;
    d.Key(eng::Key::E);  // closes the screens
    d.Step(200);  // past the world's save periods
    riflesCarried = ItemCount(inv, "Rifle");
    EXPECT_GE(riflesCarried, 1);

    // Escape, then a click on the pause menu's Disconnect: back to the menu.
    d.Key(eng::Key::Escape);
    const eng::ui::GuiCommand* disconnect = d.rt.GetModule<eng::ui::Gui>()->FindControl("Disconnect");
    ASSERT_NE(disconnect, nullptr) << "the pause menu shows";
    d.MouseClick(disconnect->rect.center());
    d.Step(120);
    EXPECT_EQ(d.rt.scenes().ActiveScene().name, "mainmenu");
  }
  {
    // The game started again on the same store.
    Device d(store);
    eng::Runtime::Scope scope(d.rt);
    game::CharacterSystem* body = d.EnterTheWorld();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(ItemCount(*body->inventory, "Rifle"), riflesCarried) << "the inventory came back";
    d.Step(100);
    game::ObjectPlacing* box = nullptr;
    for (game::ObjectPlacing* p : d.rt.FindObjectsOfType<game::ObjectPlacing>()) {
      if (p->ItemUID.Get() == boxId) box = p;
    }
    ASSERT_NE(box, nullptr) << "the placed box came back with its id " << boxId;
    auto* boxInventory = box->gameObject().GetComponent<game::CharacterInventory>();
    ASSERT_NE(boxInventory, nullptr);
    EXPECT_EQ(ItemCount(*boxInventory, storedName), stored) << "with what was put in it";
  }
  fs::remove_all(folder);
}

}  // namespace
