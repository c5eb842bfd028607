// Building in the world: a placing tool over placing areas, the host's placed objects with their
// identity on every machine, the host's checks of a modified client's requests, and doors.
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "characters/FPSCamera.h"
#include "characters/FPSController.h"
#include "engine/net/NetworkSystem.h"
#include "engine/scene/Transform.h"
#include "items/CharacterInventory.h"
#include "items/DoorFrame.h"
#include "items/FPSItemPlacing.h"
#include "items/PlacingArea.h"
#include "items/tests/PlacingMatch.h"

namespace game::testing {
namespace {

TEST(PlacingArea, KeysMatchWhenTheyShareOneOrBothListsAreEmpty) {
  struct Case {
    std::vector<std::string> area, tool;
    bool accepts;
  };
  const std::vector<Case> cases{
      {{""}, {""}, true},            // the defaults: any tool on any ordinary area
      {{""}, {"roof"}, false},       // a keyed tool only on areas with its key
      {{"roof"}, {"roof"}, true},
      {{"wall", "roof"}, {"floor", "roof"}, true},
      {{"roof"}, {""}, false},
      {{}, {}, true},
      {{}, {""}, false},
  };
  for (const Case& c : cases) {
    PlacingArea area;
    area.KeyPair = c.area;
    EXPECT_EQ(area.KeyPairChecker(c.tool), c.accepts) << c.area.size() << " area keys, " << c.tool.size() << " tool keys";
  }
}

bool LooksLikeUniqueId(const std::string& id) {
  return std::regex_match(id, std::regex("[0-9A-F]+-[0-9A-F]+-[0-9A-F]+"));
}

uint64_t Refused(eng::net::NetworkSystem& net) { return net.counters().refusedRequests; }

class Building : public ::testing::Test {
 protected:
  void Start(BuildSetup setup = {}) {
    match = MakeBuildMatch(setup);
    ASSERT_TRUE(match->StartAll());
    ASSERT_TRUE(match->StepUntil([&] { return PlayerOf(match->client(1)) && PlayerOf(match->host()); }));
    mine = PlayerOf(match->client(1));
    match->StepFrames(5);
  }
  eng::Runtime& host() { return match->host(); }
  eng::Runtime& client() { return match->client(1); }
  ItemData* ClientItem(int position) { return Quarnel(client()).itemManager->GetItem(position); }
  // Puts `num` of a placing item in the client's hands and waits until the tool is ready to use.
  FPSItemPlacing* Hold(int position, int num) {
    {
      eng::Runtime::Scope scope(client());
      mine->inventory->IsReady = true;
      mine->inventory->UpdateInventoryToAll();
      Slot slot = mine->inventory->AddItemByItemData(ClientItem(position), num, -1, -1);
      EXPECT_TRUE(slot);
      mine->inventory->ToggleUseEquipped(slot);
    }
    match->StepFrames(75);
    FPSItemEquipment* view = mine->inventory->FPSEquipment.Get();
    return view ? view->gameObject().GetComponent<FPSItemPlacing>() : nullptr;
  }
  // The client's aim turned at `target`, then the trigger pressed and let go.
  void FireAt(FPSItemPlacing& tool, const glm::vec3& target) {
    eng::Runtime::Scope scope(client());
    FPSController* fps = tool.fpsController.Get();
    ASSERT_NE(fps, nullptr);
    eng::GameObject* pointer = fps->Camera()->RayPointer.Get();
    ASSERT_NE(pointer, nullptr);
    pointer->transform().SetForward(glm::normalize(target - pointer->transform().position()));
    tool.Trigger();
    tool.OnTriggerRelease();
  }
  // A request straight from the client, as a modified one sends it.
  void Request(const glm::vec3& position, const std::string& itemId, const std::string& data = "") {
    eng::Runtime::Scope scope(client());
    mine->Command(&CharacterSystem::CmdRequestSpawnObject, position, glm::quat(1, 0, 0, 0), itemId, data);
  }
  glm::vec3 Ahead(float metres) const { return mine->transform().position() + glm::vec3(0, 0, metres); }

  std::unique_ptr<eng::net::testing::LocalMatch> match;
  CharacterSystem* mine = nullptr;
};

TEST_F(Building, AWallPlacedByAClientStandsEverywhereWithTheSameIdentity) {
  Start();
  FPSItemPlacing* tool = Hold(kWall, 2);
  ASSERT_NE(tool, nullptr) << "the wall is in the hands as a placing tool";
  ASSERT_NE(tool->preplacingObject.Get(), nullptr);

  // Into the sky: no placing area within reach, so nothing is built and no wall is used.
  FireAt(*tool, mine->transform().position() + glm::vec3(0, 30, 5));
  match->StepFrames(10);
  EXPECT_TRUE(Placed(host()).empty());
  EXPECT_EQ(mine->inventory->GetItemNumByIndex(kWall), 2);

  // At the ground three metres ahead.
  match->StepFrames(30);
  const glm::vec3 spot = Ahead(3.0f) * glm::vec3(1, 0, 1);
  FireAt(*tool, spot);
  ASSERT_TRUE(match->StepUntil([&] { return Placed(host()).size() == 1 && Placed(client()).size() == 1; }));
  ObjectPlacing* built = Placed(host()).front();
  EXPECT_EQ(built->ItemID.Get(), "QN0");
  EXPECT_EQ(built->ItemData.Get(), "");
  EXPECT_TRUE(LooksLikeUniqueId(built->ItemUID.Get())) << built->ItemUID.Get();
  EXPECT_LT(glm::length(built->transform().position() - spot), 0.05f);
  ObjectPlacing* seen = Placed(client()).front();
  EXPECT_EQ(seen->ItemID.Get(), built->ItemID.Get());
  EXPECT_EQ(seen->ItemUID.Get(), built->ItemUID.Get());
  EXPECT_LT(glm::length(seen->transform().position() - spot), 0.05f);
  EXPECT_EQ(mine->inventory->GetItemNumByIndex(kWall), 1) << "one wall used";
}

TEST_F(Building, OnASnappingAreaTheObjectTakesTheAreasOwnPlaceAndTurn) {
  using nlohmann::json;
  BuildSetup setup;
  // A keyed frame to the north and a plain one beside it; the trap's key is the empty one.
  setup.extraObjects = json::array({
      json{{"name", "Snap Frame"},
           {"position", {0.5, 0.5, 3}},
           {"rotation", {0, 45, 0}},
           {"components", {{{"type", "BoxCollider"}, {"Size", {1, 1, 1}}}, {{"type", "PlacingArea"}, {"Snap", true}}}}},
      json{{"name", "Roof Frame"},
           {"position", {-2.5, 0.5, 3}},
           {"components", {{{"type", "BoxCollider"}, {"Size", {1, 1, 1}}}, {{"type", "PlacingArea"}, {"KeyPair", {"roof"}}}}}},
  });
  Start(setup);
  {
    // The builder stands south of both frames.
    eng::Runtime::Scope scope(client());
    mine->transform().SetPosition({-1, 0, 0});
  }
  FPSItemPlacing* tool = Hold(kTrap, 3);
  ASSERT_NE(tool, nullptr);
  const eng::Transform& frame = host().Find("Snap Frame")->transform();
  FireAt(*tool, frame.position() + glm::vec3(0, 0.4f, 0));
  ASSERT_TRUE(match->StepUntil([&] { return Placed(host()).size() == 1; }));
  const eng::Transform& trap = Placed(host()).front()->transform();
  EXPECT_LT(glm::length(trap.position() - frame.position()), 1e-4f);
  EXPECT_GT(std::abs(glm::dot(trap.rotation(), frame.rotation())), 0.9999f);

  // A frame keyed for roofs takes nothing from a tool without that key: the ray goes through it to
  // the ground behind.
  match->StepFrames(30);
  const glm::vec3 eye = tool->fpsController->AimOrigin();
  const glm::vec3 behind(-2.5f, 0.0f, 3.2f);  // the ground under the roof frame, seen through it
  ASSERT_LT(glm::length(behind - eye), tool->Ranged);
  FireAt(*tool, behind);
  ASSERT_TRUE(match->StepUntil([&] { return Placed(host()).size() == 2; }));
  for (ObjectPlacing* p : Placed(host())) {
    if (&p->transform() == &trap) continue;
    EXPECT_LT(p->transform().position().y, 0.05f) << "on the ground, not on the roof frame";
  }
  EXPECT_EQ(mine->inventory->GetItemNumByIndex(kTrap), 1);
}

TEST_F(Building, AModifiedClientsPlacementsAreRefusedLoggedAndCounted) {
  Start();
  ASSERT_NE(Hold(kWall, 5), nullptr);
  auto& hostNet = *match->host().GetModule<eng::net::NetworkSystem>();
  struct Case {
    const char* what;
    glm::vec3 position;
    std::string itemId, data;
  };
  const std::vector<Case> cases{
      {"beyond the tool's reach", Ahead(20.0f) * glm::vec3(1, 0, 1), "QN0", ""},
      {"in the air, on no placing area", Ahead(2.0f) + glm::vec3(0, 2.5f, 0), "QN0", ""},
      {"an item that is not in the hands", Ahead(2.0f) * glm::vec3(1, 0, 1), "QN2", ""},
      {"an item that places nothing", Ahead(2.0f) * glm::vec3(1, 0, 1), "QN3", ""},
      {"an item no catalogue has", Ahead(2.0f) * glm::vec3(1, 0, 1), "QN99", ""},
      {"a text longer than a placement carries", Ahead(2.0f) * glm::vec3(1, 0, 1), "QN0", std::string(5000, 'x')},
  };
  for (const Case& c : cases) {
    const uint64_t before = Refused(hostNet);
    host().log().Clear();
    Request(c.position, c.itemId, c.data);
    match->StepFrames(5);
    EXPECT_EQ(Refused(hostNet), before + 1) << c.what;
    EXPECT_TRUE(host().log().Contains("CmdRequestSpawnObject", eng::LogLevel::Warning)) << c.what;
    EXPECT_TRUE(Placed(host()).empty()) << c.what;
  }

  // Honest requests pass, with their text; a burst faster than the tool fires runs its allowance dry.
  const uint64_t before = Refused(hostNet);
  for (int i = 0; i < 5; ++i) Request(Ahead(2.0f) * glm::vec3(1, 0, 1) + glm::vec3(i, 0, 0), "QN0", "note");
  match->StepFrames(5);
  const size_t built = Placed(host()).size();
  EXPECT_GE(built, 1u);
  EXPECT_LT(built, 5u);
  EXPECT_EQ(Refused(hostNet), before + (5 - built));
  EXPECT_EQ(Placed(host()).front()->ItemData.Get(), "note");
}

TEST_F(Building, DoorsToggleForTheirOwnOpenerOncePerCooldownEverywhere) {
  using nlohmann::json;
  auto door = [](const std::string& name, float x, const std::string& key) {
    return json{{"name", name},
                {"position", {x, 0, 4}},
                {"components", {{{"type", "NetworkIdentity"}}, {{"type", "DoorFrame"}, {"DoorKey", key}, {"Leaf", name + "/Leaf"}}}},
                {"children",
                 {{{"name", "Leaf"},
                   {"components", {{{"type", "BoxCollider"}}, {{"type", "DoorOpener"}, {"Door", name}}}}}}}};
  };
  BuildSetup setup;
  setup.extraObjects = json::array({door("Door A", -3, "a"), door("Door B", 3, "b")});
  Start(setup);
  auto doorOn = [](eng::Runtime& rt, const char* name) { return rt.Find(name)->GetComponent<DoorFrame>(); };
  auto press = [&](const char* opener) {
    eng::Runtime::Scope scope(host());
    host().Find(opener)->SendMessage("Pickup", eng::Ref<eng::GameObject>(&PlayerOf(host())->gameObject()));
  };

  press("Door A/Leaf");
  match->StepFrames(5);
  press("Door A/Leaf");  // within the cooldown
  match->StepFrames(5);
  for (eng::Runtime* rt : {&host(), &client()}) {
    EXPECT_TRUE(doorOn(*rt, "Door A")->IsOpen.Get());
    EXPECT_FALSE(doorOn(*rt, "Door B")->IsOpen.Get()) << "door A's opener never moves door B";
    const glm::quat leaf = rt->Find("Door A/Leaf")->transform().localRotation();
    EXPECT_GT(std::abs(glm::angle(leaf)), 1.0f) << "the leaf has swung";
  }
  // The wrong key does nothing; after the cooldown the opener closes it again.
  {
    eng::Runtime::Scope scope(host());
    doorOn(host(), "Door A")->AccessDoor("b");
  }
  match->StepFrames(30);
  EXPECT_TRUE(doorOn(client(), "Door A")->IsOpen.Get());
  press("Door A/Leaf");
  match->StepFrames(5);
  EXPECT_FALSE(doorOn(client(), "Door A")->IsOpen.Get());
  EXPECT_FALSE(doorOn(host(), "Door A")->IsOpen.Get());
}

}  // namespace
}  // namespace game::testing
