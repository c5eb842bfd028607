// The device's gold: the wallet's rules, what a coin pays and that it pays once, the life timer of
// the device's own player, the displays; and the shops that spend it, with the stats every player
// body reads back.
#include <algorithm>
#include <climits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "characters/tests/CharacterMatch.h"
#include "economy/Botoes.h"
#include "economy/Coin.h"
#include "economy/EconomyTypes.h"
#include "economy/GoldSystem.h"
#include "economy/GoldWallet.h"
#include "economy/ShopScreens.h"
#include "economy/ShopTopTier.h"
#include "economy/ShowGold.h"
#include "economy/SkinShop.h"
#include "economy/ToggleShop.h"
#include "economy/WeaponShop.h"
#include "engine/physics/Physics.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Templates.h"
#include "engine/render/RenderWorld.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "items/DetectarObjetos_Tesk.h"

namespace game {
namespace {

using testing::CharacterDevice;
using testing::CharacterMatch;
// Fifty steps make one simulated second, and several time checks below expect values counted in
// these steps.
constexpr float kFrame = 0.02f;

// The argument is evaluated before the Runtime is built from it, so the UI and economy types are
// registered by the time the runtime exists.
eng::RuntimeOptions Device(const char* name) {
  eng::RuntimeOptions o = CharacterDevice::Options(name);
  eng::ui::RegisterUiTypes();
  RegisterEconomyTypes();
  return o;
}

void RunFor(eng::Runtime& rt, float seconds) {
  eng::Runtime::Scope scope(rt);
  // Adding a half before the cast rounds to the nearest whole step. A quotient such as 24.9999 for
  // 0.5 s would otherwise be cut to 24 steps instead of 25.
  for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i) rt.Step(kFrame);
}

// ---- wallet -------------------------------------------------------------------------------------

TEST(Wallet, PurchasesNeedTheWholePriceAndEarningsStopAtTheLargestBalance) {
  eng::Runtime rt{Device("wallet")};
  eng::KeyValueStore& store = rt.store();
  EXPECT_EQ(ReadGold(store), 0);
  EXPECT_TRUE(SpendGold(store, 0)) << "a free thing on a fresh store";
  EXPECT_FALSE(SpendGold(store, 1));
  struct Case {
    int balance, price;
    bool bought;
    // The last two rows are the odd ones. A price of -5 is refused, as taking it would add gold,
    // and a balance of -20 counts as 0, so a free thing is still bought and the balance afterwards
    // reads 0.
    int after;
  } cases[] = {{50, 50, true, 0}, {50, 49, true, 1}, {49, 50, false, 49}, {10, -5, false, 10}, {-20, 0, true, 0}};
  for (const Case& c : cases) {
    store.SetInt("Gold", c.balance);
    EXPECT_EQ(SpendGold(store, c.price), c.bought) << c.balance << " for " << c.price;
    EXPECT_EQ(ReadGold(store), c.after);
  }
  // Adding 5 here would pass the largest int, so the earning stops at INT_MAX instead of wrapping
  // to a negative balance.
  store.SetInt("Gold", INT_MAX - 2);
  EXPECT_EQ(EarnGold(store, 5), INT_MAX);
  EXPECT_EQ(EarnGold(store, -5), INT_MAX) << "an earning never takes gold away";
}

// Gold is written as a checked record: a byte changed inside it is caught on read, set aside with a
// log line and counts as no gold, never as another sum; a plain number from before the check reads.
TEST(Wallet, GoldWithAChangedByteIsSetAsideAndAnOlderPlainBalanceStillReads) {
  eng::Runtime rt{Device("wallet")};
  eng::KeyValueStore& store = rt.store();
  store.SetInt("Gold", 70);  // as older builds wrote it
  EXPECT_EQ(ReadGold(store), 70);
  EXPECT_EQ(EarnGold(store, 5), 75);
  EXPECT_EQ(store.GetCheckedInt("Gold"), 75) << "written back with its check";
  std::string record = store.GetString("Gold");
  // Nine characters stand before the digits in the record, so index 9 is the 7 of 75. The
  // assertion pins that position, since changing another character would test something else.
  ASSERT_EQ(record.substr(9), "75");
  record[9] = '9';  // "95": a sum the player never had
  store.SetString("Gold", record);
  EXPECT_EQ(ReadGold(store), 0);
  // The damaged record is kept under its own key, so the original text isn't lost when the next
  // earning writes "Gold" again.
  EXPECT_TRUE(store.HasKey("Gold.damaged-1"));
  EXPECT_TRUE(rt.log().Contains("'Gold' failed its check", eng::LogLevel::Warning));
  EXPECT_FALSE(SpendGold(store, 1));
  // The earning starts from the 0 that the damaged record counts as, not from 75 or 95, and writes
  // a record that reads normally again.
  EXPECT_EQ(EarnGold(store, 10), 10);
  EXPECT_EQ(ReadGold(store), 10);
}

TEST(CoinPay, LifeTimeAndRollGiveThePay) {
  struct Case {
    float life, roll;
    int pay;
  } cases[] = {{0, 1.0f, 1},    {50, 1.49f, 1},  {50, 1.5f, 2},   {250, 1.2f, 2}, {250, 1.9f, 5},
               {1000, 1, 10},   {1000, 2, 20},   {100.5f, 2, 2},  {150.5f, 2, 3}, {151.5f, 1, 1}};
  // The rows fit one rule: the roll is rounded to 1 or 2, multiplied by the life in hundreds of
  // seconds, which counts as at least one, and the result is cut to a whole number. For 250 s a
  // roll of 1.2 gives 1 * 2.5, paid as 2, and 1.9 gives 2 * 2.5 = 5.
  for (const Case& c : cases) EXPECT_EQ(CoinValue(c.life, c.roll), c.pay) << c.life << " s, roll " << c.roll;
}

// Two player bodies of this device and a coin between them, touching on the same physics step.
TEST(CoinPay, CoinTouchedByTwoPlayersInOneFramePaysOnce) {
  eng::Runtime rt{Device("coin")};
  eng::Runtime::Scope scope(rt);
  rt.AddModule<eng::PhysicsWorld>(rt);
  rt.store().SetString("PlayerK", "K7");
  // With 1000 s lived a coin is worth 10 or 20, depending on the roll. PlayerK is set first
  // because it is part of the key the life time is stored under.
  rt.store().SetFloat(LifeTimeKey(rt.store(), rt.scenes().ActiveScene().buildIndex), 1000.0f);
  eng::GameObject* label = rt.CreateObject("GoldTexto");
  label->AddComponent<eng::ui::Text>();
  auto* display = label->AddComponent<ShowGold>();
  display->PlusGold = rt.CreateObject("Plus");
  display->PlusGold->AddComponent<eng::ui::Text>();

  // The coin has just its tag and a trigger collider, without a Coin component, so the touch is
  // handled by the CoinCollector on each body.
  eng::GameObject* coin = rt.CreateObject("Coin");
  coin->tag = "Coin";
  coin->AddComponent<eng::SphereCollider>()->SetTrigger(true);
  // The bodies stand 0.3 to either side of the coin at the origin, close enough for both to
  // overlap it from the start. Being kinematic, they aren't moved by gravity or contacts.
  for (float x : {-0.3f, 0.3f}) {
    eng::GameObject* body = rt.CreateObject("Player");
    body->transform().SetPosition({x, 0, 0});
    body->AddComponent<eng::BoxCollider>();
    auto* rb = body->AddComponent<eng::Rigidbody>();
    rb->IsKinematic = true;
    rb->ApplySettings();
    body->AddComponent<CoinCollector>();
  }
  RunFor(rt, 0.1f);
  const int gold = ReadGold(rt.store());
  // A balance of 20 alone proves little, as two payments of 10 would give it too. Comparing it
  // with the pop-up, which shows a single payment, tells the two apart.
  EXPECT_TRUE(gold == 10 || gold == 20) << gold;
  EXPECT_EQ(display->PlusGold->GetComponent<eng::ui::Text>()->text, "+" + std::to_string(gold))
      << "the pop-up shows one payment; the balance holds more";
  EXPECT_EQ(rt.Find("Coin"), nullptr);
}

TEST(CoinPay, RolledValueOfZeroLeavesACoinThatCanStillBeTaken) {
  eng::Runtime rt{Device("roll")};
  eng::Runtime::Scope scope(rt);
  int removed = 0, kept = 0;
  // The outcome is random, so it is tried 60 times with a fresh coin, and the checks after the
  // loop need both outcomes to have turned up.
  for (int i = 0; i < 60; ++i) {
    eng::GameObject* obj = rt.CreateObject("Coin");
    obj->tag = "Coin";
    auto* coin = obj->AddComponent<Coin>();
    coin->ValorDeOuro = 0;
    rt.Step(kFrame);
    // The coin pointer is used only while the component is still there. In the other branch it
    // would point to a removed component, so only the object and its tag are looked at.
    if (obj->GetComponent<Coin>()) {
      ++kept;
      EXPECT_GE(coin->ValorDeOuro, 1);
      EXPECT_LE(coin->ValorDeOuro, 2);
    } else {
      ++removed;
      EXPECT_TRUE(obj->CompareTag("Coin"));
    }
  }
  EXPECT_GT(removed, 0);
  EXPECT_GT(kept, 0);
}

// ---- life timer ---------------------------------------------------------------------------------

TEST(LifeTimer, RunsOnTheOwnBodyUnderPlayerKAndRestartsWhenAsked) {
  eng::Runtime rt{Device("timer")};
  eng::Runtime::Scope scope(rt);
  // The scene is loaded first because its build index is part of the key: "K7" followed by that
  // number.
  ASSERT_TRUE(rt.scenes().LoadSceneNow("items_test"));
  rt.store().SetString("PlayerK", "K7");
  const std::string key = "K7" + std::to_string(rt.scenes().BuildIndexOf("items_test"));
  rt.store().SetFloat(key, 40.0f);  // an unfinished life
  rt.store().SetInt("Gold", 12);
  eng::GameObject* label = rt.CreateObject("GoldTexto");
  label->AddComponent<eng::ui::Text>();
  auto* timer = rt.CreateObject("Body")->AddComponent<GoldSystem>();

  RunFor(rt, 0.5f);
  EXPECT_FALSE(timer->comecou) << "the first second waits";
  EXPECT_FLOAT_EQ(rt.store().GetFloat(key), 40.0f);
  // Three seconds have now run, of which the first doesn't count, so the stored 40 s grow by about
  // 2 to 42.
  RunFor(rt, 2.5f);
  EXPECT_TRUE(timer->comecou);
  EXPECT_NEAR(rt.store().GetFloat(key), 40.0f + 2.0f, 0.1f) << "the stored life continues";
  EXPECT_EQ(label->GetComponent<eng::ui::Text>()->text, "12");

  timer->zerar = true;
  // The restart takes two frames to show in the store. This step clears the flag and leaves the
  // old value, and the next one stores the new life with a single frame of 0.02 s in it.
  rt.Step(kFrame);
  EXPECT_FALSE(timer->zerar);
  EXPECT_GT(rt.store().GetFloat(key), 40.0f) << "nothing is stored on the frame of the restart";
  rt.Step(kFrame);
  EXPECT_NEAR(rt.store().GetFloat(key), kFrame, 1e-4f);

  // Fall guard: below -40 back to height 1, at exactly -40 it stays.
  timer->transform().SetPosition({3, -40, 4});
  rt.Step(kFrame);
  EXPECT_EQ(timer->transform().position(), glm::vec3(3, -40, 4));
  // Only the height is reset: x = 3 and z = 4 stay as they were.
  timer->transform().SetPosition({3, -40.5f, 4});
  rt.Step(kFrame);
  EXPECT_EQ(timer->transform().position(), glm::vec3(3, 1, 4));
}

TEST(LifeTimer, AnotherPlayersBodyKeepsNoTimerOnThisDevice) {
  CharacterMatch match;
  // Both stores get a PlayerK, so the key missing on the host later can't be put down to a device
  // without one.
  match.host->rt.store().SetString("PlayerK", "HostKey");
  match.client->rt.store().SetString("PlayerK", "ClientKey");
  HumanCharacter& visitor = match.SpawnPlayer(match.ClientConnection());
  HumanCharacter* own = match.OnClient(visitor);
  ASSERT_NE(own, nullptr);
  {
    // Each component is added with the scope of the runtime its body lives in, first to the host's
    // copy of the visitor and then to the client's own body.
    eng::Runtime::Scope scope(match.host->rt);
    visitor.gameObject().AddComponent<GoldSystem>();
  }
  {
    eng::Runtime::Scope scope(match.client->rt);
    own->gameObject().AddComponent<GoldSystem>();
  }
  // Of the 2.5 s the first second isn't counted, which leaves the 1.5 s expected on the client.
  // The host holds a copy of the same body with the same component and stores nothing.
  match.RunFor(2.5f);
  const int index = match.host->rt.scenes().ActiveScene().buildIndex;
  EXPECT_FALSE(match.host->rt.store().HasKey(LifeTimeKey(match.host->rt.store(), index)));
  EXPECT_NEAR(match.client->rt.store().GetFloat(LifeTimeKey(match.client->rt.store(), index)), 1.5f, 0.1f);
}

// ---- shops --------------------------------------------------------------------------------------

Skins Skin(const std::string& name, int price, int dano, float speed, int vida) {
  Skins s;
  s.SkinName = name;
  s.Texture = {"textures/" + name + ".png"};
  s.Value = price;
  // This is the rating shown in the shop, not the bonus that gets stored. The expected values put
  // the bonus five lower and never below 0: 5 gives 0, 8 gives 3 and 25 gives 20.
  s.Dano = dano;
  s.Velocidade = speed;
  s.Vida = vida;
  return s;
}

Rifles Rifle(const std::string& name, int itemIndex, int price) {
  Rifles r;
  r.RifleName = name;
  // This number is what ends up under "GUN" when the weapon is selected, and it need not match the
  // position in the shop's list.
  r.ItemIndex = itemIndex;
  r.Valor = price;
  return r;
}

// A carousel of three skins with its confirmation panel, built as the menu holds them.
struct SkinShopScreen {
  eng::Runtime rt{Device("menu")};
  NewShop_Tesk* shop = nullptr;
  ConfirmPanel* confirm = nullptr;
  eng::GameObject* error = nullptr;

  SkinShopScreen() {
    // The scope ends with the constructor, so a test that drives the menu afterwards opens one of
    // its own.
    eng::Runtime::Scope scope(rt);
    eng::GameObject* screen = rt.CreateObject("Skin Shop");
    // The screen stays inactive while its skins, labels and confirmation panel are put in place.
    // Switching it on at the end lets the shop open with all its references set.
    screen->SetActive(false);
    shop = screen->AddComponent<NewShop_Tesk>();
    shop->ListaSkin = {Skin("Survivor", 0, 5, 2.0f, 100), Skin("Ranger", 50, 8, 2.5f, 150), Skin("Scout", 80, 3, 3.0f, 120)};
    shop->Gold = rt.CreateObject("Price", &screen->transform());
    shop->UsingIcon = rt.CreateObject("Using", &screen->transform());
    shop->ActionObject = rt.CreateObject("Action", &screen->transform());
    eng::GameObject* label = rt.CreateObject("Label", &shop->ActionObject->transform());
    label->AddComponent<eng::ui::Text>();
    shop->ActionText = label;
    eng::GameObject* panel = rt.CreateObject("Confirm");
    panel->SetActive(false);
    confirm = panel->AddComponent<ConfirmPanel>();
    confirm->Shop = shop;
    error = rt.CreateObject("Not enough gold");
    error->SetActive(false);
    confirm->Error = error;
    shop->PanelConfirm = panel;
    screen->SetActive(true);
  }
  std::string Label() const { return shop->ActionText->GetComponent<eng::ui::Text>()->text; }
};

TEST(SkinShop, FreshStoreSelectsTheFreeSkinAndTheDefaultWeapon) {
  SkinShopScreen menu;
  eng::KeyValueStore& store = menu.rt.store();
  EXPECT_EQ(store.GetInt("Survivor"), 1);
  EXPECT_EQ(store.GetString("SKIN"), "Survivor");
  // The fallback of -1 tells a stored 0 from a key that was never written, which matters because 0
  // is the expected value for both the weapon and the damage.
  EXPECT_EQ(store.GetInt("GUN", -1), 0);
  EXPECT_EQ(store.GetString("GUNNAME"), "AK47");
  EXPECT_EQ(store.GetInt("Damage", -1), 0);
  EXPECT_FLOAT_EQ(store.GetFloat("Velocidade"), 2.0f);
  EXPECT_EQ(store.GetInt("Vida"), 100);
  EXPECT_EQ(menu.shop->IDSkin, 0);
  EXPECT_EQ(menu.Label(), "Use");
}

TEST(SkinShop, BuyingWithEnoughAndWithTooLittleGold) {
  struct Case {
    int gold;
    bool bought;
  } cases[] = {{50, true}, {49, false}, {500, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gold);
    SkinShopScreen menu;
    eng::Runtime::Scope scope(menu.rt);
    eng::KeyValueStore& store = menu.rt.store();
    store.SetInt("Gold", c.gold);
    // One step to the right of the free skin. The price of 50 is met exactly by the first case and
    // missed by one gold in the second.
    menu.shop->Direita();  // "Ranger", 50 gold
    EXPECT_EQ(menu.Label(), "Buy");
    menu.shop->Action();
    // An unowned skin isn't bought by the action button itself, which only opens the panel. The
    // price is taken by the panel's Buy.
    ASSERT_TRUE(menu.confirm->gameObject().activeSelf());
    menu.confirm->Buy();
    EXPECT_EQ(menu.error->activeSelf(), !c.bought);
    EXPECT_EQ(ReadGold(store), c.bought ? c.gold - 50 : c.gold);
    EXPECT_EQ(store.GetInt("Ranger"), c.bought ? 1 : 0);
    // A purchase already stores damage and speed: the rating of 8 becomes 3, and the speed goes
    // from 2.0 to 2.5.
    EXPECT_EQ(store.GetInt("Damage"), c.bought ? 3 : 0);
    EXPECT_FLOAT_EQ(store.GetFloat("Velocidade"), c.bought ? 2.5f : 2.0f);
    // Health and the selection wait for "Use".
    EXPECT_EQ(store.GetInt("Vida"), 100);
    EXPECT_EQ(store.GetString("SKIN"), "Survivor");
    if (!c.bought) continue;
    EXPECT_EQ(menu.Label(), "Use");
    // The same button now finds the skin owned, so it selects it and stores its health without
    // opening a purchase.
    menu.shop->Action();
    EXPECT_EQ(store.GetInt("Vida"), 150);
    EXPECT_EQ(store.GetString("SKIN"), "Ranger");
    EXPECT_EQ(ReadGold(store), c.gold - 50) << "using an owned skin costs nothing";
  }
}

TEST(SkinShop, CarouselWrapsAndAStoredUnownedSkinFallsBackToTheFreeOne) {
  SkinShopScreen menu;
  eng::Runtime::Scope scope(menu.rt);
  // Going left from index 0 lands on 2, the last of the three skins, and going right from there
  // returns to 0.
  menu.shop->Esquerda();
  EXPECT_EQ(menu.shop->IDSkin, 2);
  menu.shop->Direita();
  EXPECT_EQ(menu.shop->IDSkin, 0);

  // A store that names a skin never bought (edited, or an older save): the free skin's stats.
  menu.rt.store().SetString("SKIN", "Scout");
  menu.rt.store().SetInt("Damage", 40);
  // Switching the screen off and on opens the shop again, which makes it read the edited store.
  // "Scout" has no ownership entry, so the damage of 40 is replaced by the free skin's 0.
  menu.shop->gameObject().SetActive(false);
  menu.shop->gameObject().SetActive(true);
  EXPECT_EQ(menu.shop->IDSkin, 0);
  EXPECT_EQ(menu.rt.store().GetInt("Damage"), 0);
  EXPECT_FLOAT_EQ(menu.rt.store().GetFloat("Velocidade"), 2.0f);
}

TEST(SkinShop, MissingStatsGetTheFreeSkinsAtMenuStartAndDamageIsNeverNegative) {
  eng::Runtime rt{Device("start")};
  eng::Runtime::Scope scope(rt);
  rt.store().SetFloat("Velocidade", 2.75f);  // kept: only missing keys are written
  eng::GameObject* screen = rt.CreateObject("Skin Shop");
  screen->SetActive(false);  // the shop is never opened
  auto* shop = screen->AddComponent<NewShop_Tesk>();
  shop->ListaSkin = {Skin("Weakling", 0, 3, 1.5f, 90)};
  // The shop object stays inactive, so the missing stats have to come from this component on the
  // active menu object, which reads them from the shop's list.
  rt.CreateObject("Menu")->AddComponent<ShopStartDefaults>()->Shop = shop;
  rt.Step(kFrame);
  EXPECT_EQ(rt.store().GetInt("Damage", -1), 0) << "a rating of 3 stores 0, not -2";
  EXPECT_FLOAT_EQ(rt.store().GetFloat("Velocidade"), 2.75f);
  EXPECT_EQ(rt.store().GetInt("Vida"), 90);
  EXPECT_EQ(StoredDamage(10), 5);
}

TEST(WeaponShop, BuyingSelectsTheWeaponAndTheMenuCharacterHoldsIt) {
  struct Case {
    int gold;
    bool bought;
  } cases[] = {{120, true}, {119, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gold);
    eng::Runtime rt{Device("guns")};
    eng::Runtime::Scope scope(rt);
    rt.store().SetInt("Gold", c.gold);
    eng::GameObject* screen = rt.CreateObject("Weapon Shop");
    screen->SetActive(false);
    auto* shop = screen->AddComponent<Shop_Guns>();
    // The M4 is second in the list but has item index 2, so the value under "GUN" shows whether
    // the index or the position was stored.
    shop->ListaRifles = {Rifle("AK47", 0, 0), Rifle("M4", 2, 120)};
    eng::GameObject* panel = rt.CreateObject("Confirm Rifle");
    panel->SetActive(false);
    auto* confirm = panel->AddComponent<ConfirmPanelRifle>();
    confirm->Shop = shop;
    confirm->Error = rt.CreateObject("Error");
    confirm->Error->SetActive(false);
    shop->PanelConfirmRifle = panel;
    screen->SetActive(true);
    rt.Step(kFrame);
    shop->Direita();
    shop->Action();
    confirm->Buy();
    EXPECT_EQ(confirm->Error->activeSelf(), !c.bought);
    EXPECT_EQ(rt.store().GetInt("GUN"), c.bought ? 2 : 0);
    // The fallback "AK47" makes the refused case pass whether the default weapon's name was
    // written or the key is still absent.
    EXPECT_EQ(rt.store().GetString("GUNNAME", "AK47"), c.bought ? "M4" : "AK47");
    EXPECT_EQ(ReadGold(rt.store()), c.bought ? 0 : c.gold);

    eng::GameObject* person = rt.CreateObject("Person");
    // The character is inactive until its weapons are listed. Switching it on is what makes it
    // pick the weapon to show from the store, so it has to come after the purchase.
    person->SetActive(false);
    auto* holder = person->AddComponent<PersonagemInicial>();
    eng::GameObject* ak = rt.CreateObject("AK47", &person->transform());
    eng::GameObject* m4 = rt.CreateObject("M4", &person->transform());
    holder->Armas = {ak, m4};
    person->SetActive(true);
    EXPECT_EQ(m4->activeSelf(), c.bought);
    EXPECT_EQ(ak->activeSelf(), !c.bought);
  }
}

// What the shop wrote on each device reaches that player's body, on the host and on the client: the
// join carries the device's own upgrades and the host puts them on the body.
TEST(ShopStats, PlayerBodiesReadTheStatKeysOnHostAndClient) {
  CharacterMatch match;
  // Each device's stats are in its own store before the bodies are spawned, and the two skins
  // differ in all three values, so a body that took the wrong device's upgrades would show.
  WriteSkinStats(match.host->rt.store(), Skin("Ranger", 150, 8, 2.5f, 150), true);
  WriteSkinStats(match.client->rt.store(), Skin("Soldier", 600, 25, 3.0f, 200), true);
  HumanCharacter& hostBody = match.SpawnPlayer(0);
  HumanCharacter& visitor = match.SpawnPlayer(match.ClientConnection());
  HumanCharacter* clientOwn = match.OnClient(visitor);
  HumanCharacter* hostOnClient = match.OnClient(hostBody);
  ASSERT_TRUE(clientOwn && hostOnClient);
  struct Case {
    const char* what;
    HumanCharacter* body;
    int hpmax;
    float speed;
  } cases[] = {{"host's body on the host", &hostBody, 150, 2.5f},
               {"host's body on the client", hostOnClient, 150, 2.5f},
               {"client's body on the host", &visitor, 200, 3.0f},
               {"client's body on the client", clientOwn, 200, 3.0f}};
  // Both copies of each body must agree. The client sees the host's 150 health and speed 2.5,
  // although its own store holds 200 and 3.0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.body->HPmax, c.hpmax);
    EXPECT_FLOAT_EQ(c.body->GetCurrentMoveSpeed(), c.speed);
  }
  // The damage bonus counts where shots are decided.
  EXPECT_EQ(hostBody.Dano, 3);
  // Both bonuses are read from the host's copies of the bodies: 8 gives 3 and 25 gives 20, each
  // five below the rating.
  EXPECT_EQ(visitor.Dano, 20);
}

TEST(ShopStats, TopTierIsTheCapOfTheShippedCatalogue) {
  eng::Runtime rt{Device("catalogue")};
  eng::Runtime::Scope scope(rt);
  eng::Template shops = rt.templates().Find("economy/Shops");
  ASSERT_TRUE(shops) << "the shop screens the menu places";
  eng::GameObject* screens = rt.Instantiate(shops, glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
  auto* shop = screens->GetComponentInChildren<NewShop_Tesk>(true);
  ASSERT_NE(shop, nullptr);
  ASSERT_GE(shop->ListaSkin.size(), 2u);
  EXPECT_EQ(shop->ListaSkin[0].Value, 0) << "the first skin is free";
  // Nothing sold beyond what a host lets a player bring, and the best skin reaches it.
  int bestDamage = 0, bestVida = 0;
  float bestSpeed = 0.0f;
  // The limits are checked from both sides. No skin may exceed the top tier, and the best value of
  // each stat must equal it, so raising a skin or a constant alone fails here. The three best
  // values may come from different skins.
  for (const Skins& skin : shop->ListaSkin) {
    SCOPED_TRACE(skin.SkinName);
    EXPECT_LE(StoredDamage(skin.Dano), kTopTierDamage);
    EXPECT_LE(skin.Velocidade, kTopTierVelocidade);
    EXPECT_LE(skin.Vida, kTopTierVida);
    bestDamage = std::max(bestDamage, StoredDamage(skin.Dano));
    bestSpeed = std::max(bestSpeed, skin.Velocidade);
    bestVida = std::max(bestVida, skin.Vida);
  }
  EXPECT_EQ(bestDamage, kTopTierDamage);
  EXPECT_FLOAT_EQ(bestSpeed, kTopTierVelocidade);
  EXPECT_EQ(bestVida, kTopTierVida);
  // The bars are full at the top tier.
  EXPECT_EQ(StoredDamage(shop->DanoMax), kTopTierDamage);
  EXPECT_EQ(shop->VidaMax, kTopTierVida);
  EXPECT_FLOAT_EQ(shop->VelocidadeMax, kTopTierVelocidade);
}

// The screens the menu places, driven through their own buttons.
TEST(ShopScreensData, ButtonsOfTheShippedScreensBrowseAndBuy) {
  eng::Runtime rt{Device("screens")};
  eng::Runtime::Scope scope(rt);
  // Enough for the Ranger, which costs 150 in these screens, with 10 left over, so the next
  // purchase has to fail.
  rt.store().SetInt("Gold", 160);
  eng::GameObject* screens = rt.Instantiate(rt.templates().Find("economy/Shops"), glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
  ASSERT_NE(screens, nullptr);
  rt.Step(kFrame);
  auto press = [&](const char* path) {
    eng::Transform* t = screens->transform().Find(path);
    auto* button = t ? t->gameObject().GetComponent<eng::ui::Button>() : nullptr;
    // A wrong path or a missing button is reported with the path as a failed expectation instead
    // of dereferencing null. The step after the press lets its effects reach the labels before
    // they are read.
    EXPECT_TRUE(button && button->Press()) << path;
    rt.Step(kFrame);
  };
  auto text = [&](const char* path) {
    eng::Transform* t = screens->transform().Find(path);
    auto* label = t ? t->gameObject().GetComponent<eng::ui::Text>() : nullptr;
    // A missing label reads as "(none)", so a comparison fails with a readable value rather than a
    // crash.
    return label ? label->text : std::string("(none)");
  };
  eng::GameObject* skins = &screens->transform().Find("Skin Shop")->gameObject();
  EXPECT_FALSE(skins->activeSelf()) << "the menu opens the shop";
  // The skin shop is still closed at this point, so the health of 100 was written when the screens
  // started. The fallback of -1 would show a missing key.
  EXPECT_EQ(rt.store().GetInt("Vida", -1), 100) << "the free skin's stats without opening the shop";
  EXPECT_EQ(text("Gold"), "160");

  screens->GetComponent<ShopScreens>()->ShowSkins();
  rt.Step(kFrame);
  EXPECT_EQ(text("Skin Shop/Name"), "Survivor");
  press("Skin Shop/Right");
  EXPECT_EQ(text("Skin Shop/Name"), "Ranger");
  EXPECT_EQ(text("Skin Shop/Action/Label"), "Buy");
  press("Skin Shop/Action");
  EXPECT_EQ(text("Confirm/Name"), "Ranger");
  press("Confirm/Buy");
  EXPECT_EQ(ReadGold(rt.store()), 10);
  EXPECT_EQ(text("Gold"), "10");
  EXPECT_EQ(rt.store().GetInt("Ranger"), 1);

  press("Skin Shop/Right");  // "Medic", 300: too dear
  press("Skin Shop/Action");
  press("Confirm/Buy");
  eng::GameObject* error = &screens->transform().Find("Not Enough Gold")->gameObject();
  EXPECT_TRUE(error->activeSelf());
  press("Not Enough Gold/OK");
  EXPECT_FALSE(error->activeSelf());
  EXPECT_EQ(ReadGold(rt.store()), 10);

  // Changing shops closes the skin screen and opens the weapon one, so the two aren't on show
  // together.
  press("Skin Shop/To Weapons");
  EXPECT_FALSE(skins->activeSelf());
  EXPECT_EQ(text("Weapon Shop/Name"), "AK47");
  press("Weapon Shop/Close");
  EXPECT_FALSE(screens->transform().Find("Weapon Shop")->gameObject().activeSelf());
}

TEST(ToggleShop, UnownedLookIsTriedOnThenBoughtWhenTheGoldCovers) {
  eng::Runtime rt{Device("toggle")};
  eng::Runtime::Scope scope(rt);
  // The material is held by reference and the button reaches it by the name "Medic", so a change
  // of look can be read here directly. It starts with the texture that stands for the look being
  // off.
  eng::Material& material = eng::RenderWorld::Of(rt).materials.Get("Medic");
  material.texture = {"textures/skins/survivor.png"};
  eng::GameObject* root = rt.CreateObject("Toggles");
  auto* panel = root->AddComponent<ShopUp_Tesk>();
  auto* button = root->AddComponent<Shop_Tesk>();
  button->SkinTexture = {"textures/skins/medic.png"};
  button->SkinTexture0 = {"textures/skins/survivor.png"};
  button->SkinMaterial = "Medic";
  button->SkinName = "Medic";
  button->Value = 30;
  button->ShopPanel = panel;
  button->Error = rt.CreateObject("Error");
  button->Error->SetActive(false);
  panel->Buy.push_back(button);
  rt.Step(kFrame);

  button->Action();  // no gold: tried on, and the error shows
  EXPECT_EQ(material.texture.path, "textures/skins/medic.png");
  EXPECT_TRUE(button->Error->activeSelf());
  // Ownership is stored under the skin's name followed by "B". It stays 0 here, because trying a
  // look on changes the material but not the store.
  EXPECT_EQ(rt.store().GetInt("MedicB"), 0);
  button->Action();  // tapped again: off
  EXPECT_EQ(material.texture.path, "textures/skins/survivor.png");

  rt.store().SetInt("Gold", 30);
  // The error is hidden by hand, so finding it still hidden after the purchase shows that the
  // purchase didn't raise it.
  button->Error->SetActive(false);
  button->Action();
  EXPECT_EQ(rt.store().GetInt("MedicB"), 1);
  EXPECT_EQ(ReadGold(rt.store()), 0);
  EXPECT_EQ(material.texture.path, "textures/skins/medic.png");
  EXPECT_FALSE(button->Error->activeSelf());
  // The first press takes the look off and the second puts it on again, so the medic texture is
  // back and the balance is still 0.
  button->Action();  // owned: toggles for free
  button->Action();
  EXPECT_EQ(ReadGold(rt.store()), 0);
  EXPECT_EQ(material.texture.path, "textures/skins/medic.png");
}

TEST(ActionButtons, HandsDecideWhichButtonsShowAndTheFullNoticeFades) {
  eng::Runtime rt{Device("hud")};
  eng::Runtime::Scope scope(rt);
  eng::GameObject* view = rt.CreateObject("FPSItemView");
  auto* mira = view->AddComponent<DetectarObjetos_Tesk>();
  auto* panel = rt.CreateObject("Buttons")->AddComponent<Botoes>();
  // The order has to match the names below. The first six slots are the ones shown() reports, and
  // the talk button and the full-inventory notice are checked separately at the end.
  eng::Ref<eng::GameObject>* slots[] = {&panel->UseButton, &panel->FireButton, &panel->On, &panel->Off,
                                        &panel->Axe, &panel->Granade, &panel->NPCTalk, &panel->FullInventory};
  const char* names[] = {"Use", "Fire", "On", "Off", "Axe", "Grenade", "Talk", "Full"};
  for (int i = 0; i < 8; ++i) *slots[i] = rt.CreateObject(names[i]);
  rt.Step(kFrame);
  ASSERT_EQ(panel->MiraTiro.Get(), mira) << "the detector is found on \"FPSItemView\"";
  auto shown = [&] {
    std::string out;
    for (int i = 0; i < 6; ++i) {
      if ((*slots[i])->activeSelf()) out += std::string(out.empty() ? "" : " ") + names[i];
    }
    return out;
  };
  struct Case {
    void (Botoes::*call)();
    bool automatic;
    const char* visible;
    bool itemuse;
  } cases[] = {{&Botoes::AtivouUse, false, "Use", true},          {&Botoes::Machado, false, "Axe", false},
               {&Botoes::Granada, false, "Grenade", true},        {&Botoes::DesativouUse, true, "Off", false},
               {&Botoes::DesativouUse, false, "On", false}};
  // The rows run one after another on the same panel without a reset, so each call also has to
  // hide what the previous one showed. The two rows with the same method differ only in the
  // automatic flag, which picks Off or On.
  for (const Case& c : cases) {
    mira->Automatico = c.automatic;
    (panel->*c.call)();
    EXPECT_EQ(shown(), c.visible);
    EXPECT_EQ(mira->itemuse, c.itemuse);
  }
  // A semi-automatic gun keeps the fire button as it was.
  panel->FireButton->SetActive(true);
  // The flag is still false from the last row, so this call takes the semi-automatic path. The
  // fire button switched on beforehand stays visible, and the names come out in slot order.
  panel->DesativouUse();
  EXPECT_EQ(shown(), "Fire On");

  panel->FullInventory->SetActive(false);
  mira->Inventaryfull = true;
  mira->NPCClose = true;
  rt.Step(kFrame);
  // The step takes the flag back as it raises the notice, so one full-inventory event isn't raised
  // again on each following frame.
  EXPECT_FALSE(mira->Inventaryfull);
  EXPECT_TRUE(panel->FullInventory->activeSelf());
  EXPECT_TRUE(panel->NPCTalk->activeSelf());
  // Running 2.1 s without a new event is long enough for the notice to be hidden again.
  RunFor(rt, 2.1f);
  EXPECT_FALSE(panel->FullInventory->activeSelf());
}

}  // namespace
}  // namespace game
