// The rating prompt across starts of the game, and the two ways of sending a player to a web page.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "characters/tests/CharacterMatch.h"
#include "economy/EconomyTypes.h"
#include "economy/LinkActive.h"
#include "economy/Moregames.h"
#include "economy/RateSystem.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/testing/LocalMatch.h"
#include "engine/runtime/Runtime.h"
#include "engine/store/KeyValueStore.h"
#include "items/ItemTypes.h"

namespace game {
namespace {

const std::string kStore = "https://example.org/store/varnoketh";

// One start of the game on a store kept in a file, so the next start reads what this one wrote.
struct Start {
  // Owns every object the raw pointers below refer to, so they are good only while this Start
  // lives.
  std::unique_ptr<eng::Runtime> rt;
  RateSystem* prompt = nullptr;
  eng::GameObject* message = nullptr;
  std::vector<eng::ui::Image*> stars;

  // Builds the five stars, the thank-you panel and the prompt, wires them together and then steps
  // once. By the time the constructor returns, the prompt has decided whether to show itself, so a
  // test can look at PromptShown straight away.
  explicit Start(const std::string& storePath) {
    eng::RuntimeOptions o;
    o.storePath = storePath;
    o.echoLevel = eng::LogLevel::Off;
    rt = std::make_unique<eng::Runtime>(o);
    eng::Runtime::Scope scope(*rt);
    eng::GameObject* panel = rt->CreateObject("Rate Panel");
    for (int i = 0; i < 5; ++i) {
      eng::GameObject* star = rt->CreateObject("Star" + std::to_string(i + 1));
      star->transform().SetParent(&panel->transform());
      stars.push_back(star->AddComponent<eng::ui::Image>());
    }
    message = rt->CreateObject("Thanks");
    // Starts hidden, so finding it active later means that confirming the rating opened it.
    message->SetActive(false);
    prompt = panel->AddComponent<RateSystem>();
    prompt->LojaURL = kStore;
    prompt->Star1 = eng::Ref<eng::ui::Image>(stars[0]);
    prompt->Star2 = eng::Ref<eng::ui::Image>(stars[1]);
    prompt->Star3 = eng::Ref<eng::ui::Image>(stars[2]);
    prompt->Star4 = eng::Ref<eng::ui::Image>(stars[3]);
    prompt->Star5 = eng::Ref<eng::ui::Image>(stars[4]);
    prompt->PanelMesage = eng::Ref<eng::GameObject>(message);
    rt->Step(0.02f);
  }
  bool PromptShown() const { return prompt->gameObject().activeSelf(); }
  // The fallback of -1 tells a key that was never written from a stored 0. The tests expect 0
  // after the first start and 1 once a rating has been given.
  int PromptKey() const { return rt->store().GetInt(RateSystem::kPromptKey, -1); }
  // Counts stars whose colour is exactly opaque white; any other tint, however close, adds
  // nothing.
  int WhiteStars() const {
    int n = 0;
    for (auto* s : stars) n += s->color == eng::Color{1, 1, 1, 1};
    return n;
  }
};

class RatePrompt : public ::testing::Test {
 protected:
  // The file is named after the running test, so tests do not read each other's stored key. A file
  // left by an interrupted run is deleted too, since with it the first Start would no longer be a
  // first start.
  void SetUp() override {
    path_ = (std::filesystem::path(::testing::TempDir()) /
             ("vk_rate_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".db"))
                .string();
    std::filesystem::remove(path_);
  }
  void TearDown() override { std::filesystem::remove(path_); }
  std::string path_;
};

// Each Start sits in its own block, so one runtime is gone before the next opens the same file.
// The stored key is the only thing carried over: 0 after the first start, 1 after the rating.
TEST_F(RatePrompt, HiddenOnTheFirstStartShownAfterAndGoneOnceRatedBelowFive) {
  {
    Start first(path_);
    EXPECT_FALSE(first.PromptShown());
    EXPECT_EQ(first.PromptKey(), 0);
  }
  {
    Start second(path_);
    EXPECT_TRUE(second.PromptShown());
    // Stars only makes the choice; nothing is opened or stored as rated until Ratebutton confirms
    // it.
    second.prompt->Stars(4);
    second.prompt->Ratebutton();
    EXPECT_TRUE(second.message->activeSelf()) << "the thank-you panel for a rating below five";
    EXPECT_TRUE(second.PromptShown()) << "the prompt stays behind it";
    EXPECT_TRUE(second.rt->OpenedURLs().empty());
    EXPECT_EQ(second.PromptKey(), 1);
  }
  Start third(path_);
  EXPECT_FALSE(third.PromptShown()) << "never again once rated";
}

// Two separate histories run here, each with a throwaway first start, because the prompt is hidden
// on that one.
TEST_F(RatePrompt, FiveStarsOpenTheStorePageAndConfirmingUntouchedCountsAsBelowFive) {
  { Start first(path_); }
  {
    Start untouched(path_);
    untouched.prompt->Ratebutton();
    EXPECT_TRUE(untouched.message->activeSelf());
    EXPECT_TRUE(untouched.rt->OpenedURLs().empty());
  }
  // Deleting the store makes the next start a first one again, so the confirmation above cannot
  // influence the five-star part.
  std::filesystem::remove(path_);
  { Start first(path_); }
  // Five stars take the other branch: the page opens, the prompt closes and the thank-you panel
  // stays hidden.
  Start rating(path_);
  rating.prompt->Stars(5);
  rating.prompt->Ratebutton();
  EXPECT_EQ(rating.rt->OpenedURLs(), std::vector<std::string>{kStore});
  EXPECT_FALSE(rating.PromptShown());
  EXPECT_FALSE(rating.message->activeSelf());
}

TEST_F(RatePrompt, StarsLightUpToTheChoiceAndOnlyFiveMeansTheStore) {
  { Start first(path_); }
  Start s(path_);
  struct Case {
    int num, white;
    bool store;
  };
  // Values outside 1 to 5 are covered as well. 6 lights four stars and does not lead to the store,
  // and -2 lights none. Since Stars(5) has just lit all five, a count of 4 for 6 also shows that
  // the fifth was put out again.
  for (const Case& c : {Case{0, 0, false}, Case{1, 1, false}, Case{3, 3, false}, Case{4, 4, false},
                        Case{5, 5, true}, Case{6, 4, false}, Case{-2, 0, false}}) {
    s.prompt->Stars(5);  // whatever came before is cleared first
    s.prompt->Stars(c.num);
    EXPECT_EQ(s.WhiteStars(), c.white) << c.num;
    EXPECT_EQ(s.prompt->Loja, c.store) << c.num;
  }
}

// OpenedURLs is the runtime's own record of requested pages, which lets the test compare the exact
// address and the number of openings.
TEST(MoreGames, TheButtonOpensItsPage) {
  eng::RuntimeOptions o;
  o.echoLevel = eng::LogLevel::Off;
  eng::Runtime rt(o);
  eng::Runtime::Scope scope(rt);
  auto* button = rt.CreateObject("More")->AddComponent<Moregames>();
  button->Link = "https://example.org/more";
  button->GoMarket();
  EXPECT_EQ(rt.OpenedURLs(), std::vector<std::string>{"https://example.org/more"});
}

// A link item in a match: the page opens where the player who picked it up plays, once, and only
// when the item went into that player's inventory.
TEST(LinkItem, OpensOnceOnThePickersDeviceAfterAPickUp) {
  RegisterEconomyTypes();
  testing::CharacterMatch match;
  // Builds the flyer once as an ordinary object, stores it as a template and destroys the original
  // at once. Later spawns come from the template, so no stray flyer is left lying in the scene.
  auto makeFlyer = [](eng::Runtime& rt) {
    eng::Runtime::Scope scope(rt);
    eng::GameObject* link = rt.CreateObject("Flyer");
    link->AddComponent<eng::net::NetworkIdentity>();
    auto* item = link->AddComponent<LinkActive>();
    item->Link = "https://example.org/flyer";
    item->ItemID = "QN1";  // counts as a bandage in the bag
    rt.templates().Add("Flyer", *link);
    rt.DestroyImmediate(link);
  };
  // Both devices need the template under the same name: the host instantiates from it, and the
  // client builds its own copy when the spawn arrives.
  for (testing::CharacterDevice* d : {match.host.get(), match.client.get()}) {
    makeFlyer(d->rt);
    d->net->RegisterSpawnable(d->rt.templates().Find("Flyer"));
  }
  HumanCharacter& hostCopy = match.SpawnPlayer(match.ClientConnection());
  // The client's body exists only after the spawn message has been delivered, and OnClient returns
  // null until then.
  ASSERT_TRUE(match.StepUntil([&] { return match.OnClient(hostCopy) != nullptr; }));
  // Spawns a flyer from the host and steps three times so that the client receives it. The
  // returned pointer is the host's component, so Pickup must be called in the host's scope.
  auto spawnFlyer = [&] {
    eng::Runtime::Scope scope(match.host->rt);
    eng::GameObject* flyer = match.host->rt.Instantiate(match.host->rt.templates().Find("Flyer"), glm::vec3(0),
                                                        glm::quat(1, 0, 0, 0));
    flyer->GetComponent<LinkActive>()->ItemID = "QN1";
    match.host->net->Spawn(*flyer);
    match.Step(3);
    return flyer->GetComponent<LinkActive>();
  };

  LinkActive* flyer = spawnFlyer();
  {
    eng::Runtime::Scope scope(match.host->rt);
    // No step runs between the two calls, so the client cannot have answered the first when the
    // second comes. The expected result is still one page and one bandage.
    flyer->Pickup(hostCopy.gameObject());
    flyer->Pickup(hostCopy.gameObject());  // touched twice before the answer
  }
  match.Step(10);
  EXPECT_TRUE(match.host->rt.OpenedURLs().empty()) << "not on the host's screen";
  EXPECT_EQ(match.client->rt.OpenedURLs(), std::vector<std::string>{"https://example.org/flyer"});
  HumanCharacter* mine = match.OnClient(hostCopy);
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->inventory->GetItemNum(match.client->Catalogue()->GetItem(1)), 1) << "picked up as any item is";

  // A bag with no room leaves the item where it is, and opens nothing.
  {
    eng::Runtime::Scope scope(match.client->rt);
    mine->inventory->RemoveItem(match.client->Catalogue()->GetItem(1), 1);  // no stack to join
    mine->inventory->Limited = true;
    // Read after the removal on purpose. If the bandage had been the third used slot, the limit is
    // now 2 with 2 used; reading it earlier would give 3 and leave room for the flyer.
    mine->inventory->LimitedSlot = mine->inventory->UsedSlots();
  }
  LinkActive* second = spawnFlyer();
  {
    eng::Runtime::Scope scope(match.host->rt);
    second->Pickup(hostCopy.gameObject());
  }
  match.Step(10);
  // The list keeps growing over the whole match, so a size of 1 is the first flyer's page and
  // nothing new.
  EXPECT_EQ(match.client->rt.OpenedURLs().size(), 1u);
}

}  // namespace
}  // namespace game
