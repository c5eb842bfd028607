// The host's save of the placed objects of a scene: the stored texts, a restart of the host that
// brings every placed object back with its unique id, and the store left alone by a game that could
// not load it.
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/store/KeyValueStore.h"
#include "items/CharacterInventory.h"
#include "items/ItemStocker.h"
#include "items/tests/PlacingMatch.h"
#include "persistence/SceneSave.h"

namespace game::testing {
namespace {

// Writes two objects to the stored texts and reads them back, then reads damaged texts. The
// identifiers decide how many objects there are. What is missing from the other texts becomes an
// empty id or zeros and does not shorten the list.
TEST(SceneSaveTexts, ReadBackAsStoredWithGapsAndBadNumbersAsZero) {
  // The numbers are sums of powers of two, so their short decimal texts read back to the same
  // floats and the checks below can compare exactly.
  const std::vector<StoredPlacedObject> objects{
      {"QN0", "A-1-2", {1.5f, 0, -3.25f}, glm::quat(0.5f, 0.5f, 0.5f, 0.5f)},
      {"QN2", "B-3-4", {-0.125f, 2, 7}, glm::quat(1, 0, 0, 0)},
  };
  const SceneSaveTexts texts = SceneSaveWrite(objects);
  EXPECT_EQ(texts.ids, "QN0]QN2]");
  // "]" stands between the parts of one position and "[" closes it, while in the lists of
  // identifiers "]" closes each entry.
  EXPECT_EQ(texts.positions, "1.5]0]-3.25[-0.125]2]7[");
  // The text holds x, y, z, w, but glm's constructor takes w first: glm::quat(1, 0, 0, 0) is
  // stored as "0]0]0]1".
  EXPECT_EQ(texts.rotations, "0.5]0.5]0.5]0.5[0]0]0]1[");
  const std::vector<StoredPlacedObject> back = SceneSaveRead(texts);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].ItemUID, "B-3-4");
  EXPECT_EQ(back[0].Position, objects[0].Position);
  EXPECT_EQ(back[0].Rotation, objects[0].Rotation);

  struct Case {
    const char* what;
    SceneSaveTexts texts;
    size_t count;
    std::string lastUid;
    glm::vec3 lastPosition;
    glm::quat lastRotation;
  };
  // A rotation that is missing or short reads as four zeros, not as the identity, so the two have
  // to be told apart here.
  const glm::quat zero(0, 0, 0, 0);
  // One bad number costs just itself: "x]2]?" gives {0, 2, 0}. A wrong count of parts costs the
  // whole value: "1]2" gives {0, 0, 0}, not {1, 2, 0}. An empty identifier drops its object but
  // still uses up its place, so in "QN0]]QN1]" the id "X" goes with the gap and QN1 keeps "B".
  const std::vector<Case> cases{
      {"an empty store", {"", "", "", ""}, 0, "", {}, zero},
      {"fewer unique ids than objects", {"QN0]QN1]", "A]", "1]2]3[4]5]6[", "0]0]0]1[0]0]0]1["}, 2, "", {4, 5, 6}, {1, 0, 0, 0}},
      {"a position and rotation missing", {"QN0]QN1]", "A]B]", "1]2]3[", "0]0]0]1["}, 2, "B", {}, zero},
      {"bad numbers", {"QN0]", "A]", "x]2]?[", "0]y]0]1["}, 1, "A", {0, 2, 0}, {1, 0, 0, 0}},
      {"a short position", {"QN0]", "A]", "1]2[", "0]0]1["}, 1, "A", {}, zero},
      {"an empty identifier between two", {"QN0]]QN1]", "A]X]B]", "", ""}, 2, "B", {}, zero},
  };
  for (const Case& c : cases) {
    const std::vector<StoredPlacedObject> read = SceneSaveRead(c.texts);
    ASSERT_EQ(read.size(), c.count) << c.what;
    // back() on an empty vector is undefined, so the case that expects no objects ends here.
    if (read.empty()) continue;
    EXPECT_EQ(read.back().ItemUID, c.lastUid) << c.what;
    EXPECT_EQ(read.back().Position, c.lastPosition) << c.what;
    EXPECT_EQ(read.back().Rotation, c.lastRotation) << c.what;
  }
}

// A host whose store is a file, so that a second game on it is the same host started again.
class HostRestart : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time on separate files.
    path = (std::filesystem::temp_directory_path() /
            ("vk_scene_save_" + std::to_string(getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db"))
               .string();
    std::filesystem::remove(path);
  }
  void TearDown() override {
    // The match goes first, so the host is gone before its store file is deleted.
    match.reset();
    std::filesystem::remove(path);
  }
  // Starts a game on the fixture's store file; a second call in one test is the restart. The
  // running match is destroyed before the new one is made, so two hosts never work on the file
  // together. The path is set here, over whatever the caller's setup holds.
  void Play(BuildSetup setup = {}) {
    match.reset();
    setup.hostStorePath = path;
    match = MakeBuildMatch(setup);
    ASSERT_TRUE(match->StartAll());
    match->StepFrames(5);
  }
  // Writes keys into the host's store file before a game starts.
  void Seed(const std::map<std::string, std::string>& keys) {
    // The store is local to this function, so the seeding handle is gone by the time Play opens
    // the same file.
    auto store = eng::KeyValueStore::Open(path, {});
    ASSERT_NE(store, nullptr);
    for (const auto& [key, value] : keys) store->SetString(key, value);
  }
  std::string Stored(const std::string& suffix) { return host().store().GetString(std::string(kBuildWorld) + suffix); }
  eng::Runtime& host() { return match->host(); }
  // Builds as the host, with its runtime made current for the call. The unique id is passed empty,
  // and the tests rely on each object ending up with a different one.
  void BuildOnHost(const std::string& itemId, const glm::vec3& at, const glm::quat& rotation) {
    eng::Runtime::Scope scope(host());
    ASSERT_NE(Quarnel(host()).itemManager->DirectPlacingObject(itemId, "", at, rotation), nullptr);
  }

  std::string path;
  std::unique_ptr<eng::net::testing::LocalMatch> match;
};

struct Seen {
  std::string id;
  glm::vec3 position;
  glm::quat rotation;
};
// Copies the values out, so the result can still be compared after Play has destroyed the match it
// came from. Objects sharing an id would fall into one entry, which makes a size of three also a
// check that three ids differ.
std::map<std::string, Seen> ByUniqueId(eng::Runtime& rt) {
  std::map<std::string, Seen> out;
  for (ObjectPlacing* p : Placed(rt)) out[p->ItemUID.Get()] = {p->ItemID.Get(), p->transform().position(), p->transform().rotation()};
  return out;
}

TEST_F(HostRestart, PlacedObjectsComeBackWithTheirUniqueIdsPlacesAndTurns) {
  Play();
  BuildOnHost("QN0", {3, 0, 4}, glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0)));
  BuildOnHost("QN1", {-2.5f, 0, 6.25f}, glm::quat(1, 0, 0, 0));
  BuildOnHost("QN2", {0.75f, 0, -5}, glm::angleAxis(glm::radians(-90.0f), glm::vec3(0, 1, 0)));
  const std::map<std::string, Seen> before = ByUniqueId(host());
  ASSERT_EQ(before.size(), 3u);
  ASSERT_TRUE(match->StepUntil([&] { return Stored("OBJID") == "QN0]QN1]QN2]"; }, 400)) << "saved within the interval";
  // Built after the last save and before the host stops: lost.
  BuildOnHost("QN0", {9, 0, 9}, glm::quat(1, 0, 0, 0));
  // The late object gets two frames to exist. The count of three after the restart would fail if
  // stopping the host wrote a save of its own.
  match->StepFrames(2);

  Play();
  ASSERT_TRUE(match->StepUntil([&] { return Placed(host()).size() == 3 && Placed(match->client(1)).size() == 3; }));
  for (eng::Runtime* rt : {&host(), &match->client(1)}) {
    const std::map<std::string, Seen> after = ByUniqueId(*rt);
    ASSERT_EQ(after.size(), 3u);
    for (const auto& [uid, was] : before) {
      ASSERT_TRUE(after.count(uid)) << uid;
      const Seen& now = after.at(uid);
      EXPECT_EQ(now.id, was.id) << uid;
      EXPECT_LT(glm::length(now.position - was.position), 1e-4f) << uid;
      // A quaternion and its negative are the same turn, hence the absolute value. The dot product
      // is the cosine of half the angle between them, so 0.9999 allows about 1.6 degrees.
      EXPECT_GT(std::abs(glm::dot(now.rotation, was.rotation)), 0.9999f) << uid;
    }
  }
  // Saving again writes the same objects: loading changes nothing.
  ASSERT_TRUE(match->StepUntil([&] { return host().time().time > 4.0; }, 400));
  EXPECT_EQ(Stored("OBJID"), "QN0]QN1]QN2]");
}

TEST_F(HostRestart, APlacedStorageBoxComesBackWithItsContentsUnderItsUniqueId) {
  auto boxes = [](eng::Runtime& rt) { return rt.FindObjectsOfType<ItemStocker>(); };
  Play();
  BuildOnHost("QN1", {3, 0, 4}, glm::quat(1, 0, 0, 0));
  BuildOnHost("QN1", {-3, 0, 4}, glm::quat(1, 0, 0, 0));
  match->StepFrames(3);
  ASSERT_EQ(boxes(host()).size(), 2u);
  // The position check after the restart expects this to be the box built at x = 3, so the test
  // relies on the search returning the boxes in the order they were built.
  ItemStocker* first = boxes(host())[0];
  ItemStocker* second = boxes(host())[1];
  const std::string uid = first->gameObject().GetComponent<ObjectPlacing>()->ItemUID.Get();
  EXPECT_EQ(first->StockID, uid) << "a placed box keeps its contents under its own id";
  EXPECT_NE(second->StockID, first->StockID);
  {
    eng::Runtime::Scope scope(host());
    first->inventory->AddItemByIndex(kWood, 5, -1);
    first->inventory->AddItemByIndex(kWall, 2, -1);
  }
  // The contents, stored under the box's id, and the list of objects are separate entries. Both
  // have to be in the store before the host stops.
  ASSERT_TRUE(match->StepUntil([&] { return !host().store().GetString(uid).empty() && Stored("OBJID") == "QN1]QN1]"; }, 400));

  Play();
  ASSERT_TRUE(match->StepUntil([&] { return boxes(host()).size() == 2 && boxes(match->client(1)).size() == 2; }));
  match->StepFrames(5);
  for (eng::Runtime* rt : {&host(), &match->client(1)}) {
    ItemStocker* again = nullptr;
    for (ItemStocker* box : boxes(*rt)) {
      // Both boxes are of the same kind, so the id is what picks out the filled one; its index may
      // differ after a load or on the client.
      if (box->gameObject().GetComponent<ObjectPlacing>()->ItemUID.Get() == uid) again = box;
    }
    ASSERT_NE(again, nullptr) << "the box is back with its id";
    EXPECT_LT(glm::length(again->transform().position() - glm::vec3(3, 0, 4)), 1e-4f);
    EXPECT_EQ(again->inventory->GetItemNumByIndex(kWood), 5) << "and with what was in it";
    EXPECT_EQ(again->inventory->GetItemNumByIndex(kWall), 2);
  }
  for (ItemStocker* box : boxes(host())) {
    if (box->StockID != uid) EXPECT_EQ(box->inventory->UsedSlots(), 0) << "the other box stays empty";
  }
}

// Without a catalogue the scene stays empty of the stored objects, and saving that scene would
// replace two good entries with nothing. The texts must survive both the periodic save and a
// direct call.
TEST_F(HostRestart, AGameWithoutACatalogueLeavesTheStoredObjectsAlone) {
  const std::string world = kBuildWorld;
  Seed({{world + "OBJID", "QN0]QN1]"}, {world + "OBJUID", "A-1-1]B-2-2]"}, {world + "OBJPOS", "1]0]1[2]0]2["},
        {world + "OBJROT", "0]0]0]1[0]0]0]1["}});
  BuildSetup setup;
  setup.catalogue = false;
  Play(setup);
  ASSERT_TRUE(match->StepUntil([&] { return host().time().time > 8.0; }, 600)) << "past two save intervals";
  {
    eng::Runtime::Scope scope(host());
    host().FindObjectOfType<SceneSave>()->SaveObjectPlacing();
  }
  EXPECT_EQ(Stored("OBJID"), "QN0]QN1]");
  EXPECT_EQ(Stored("OBJUID"), "A-1-1]B-2-2]");
  EXPECT_EQ(Stored("OBJPOS"), "1]0]1[2]0]2[");
  EXPECT_TRUE(host().log().Contains("no item catalogue", eng::LogLevel::Warning));

  // The next game with its catalogue finds them.
  Play();
  // Both objects have to come back, which shows that the earlier game left the texts usable and
  // not merely present.
  ASSERT_TRUE(match->StepUntil([&] { return Placed(host()).size() == 2; }));
  EXPECT_EQ(ByUniqueId(host()).count("B-2-2"), 1u);
}

// Three objects stand in the scene and one belongs in the save: the stored box. The hand-built
// wall has no id. The placeholder's copy does have one, so having an id is not enough to be saved.
TEST_F(HostRestart, OnlyPlacedObjectsWithAnIdAreSavedAndAStoredOneWithoutAnIdGetsOne) {
  const std::string world = kBuildWorld;
  // A stored box whose unique id was lost.
  Seed({{world + "OBJID", "QN1]"}, {world + "OBJUID", "]"}, {world + "OBJPOS", "4]0]4["}, {world + "OBJROT", "0]0]0]1["}});
  using nlohmann::json;
  BuildSetup setup;
  setup.extraObjects = json::array({
      // Built into the scene by hand, with no unique id: part of the scene, not of what players built.
      json{{"name", "Editor Wall"},
           {"position", {-6, 0, 2}},
           {"components", {{{"type", "NetworkIdentity"}}, {{"type", "ObjectPlacing"}, {"ItemID", "QN0"}}}}},
      // A placeholder: each device makes its own copy, which is nobody's placed object.
      json{{"name", "Placeholder"},
           {"position", {6, 0, 2}},
           {"components", {{{"type", "ObjectSpawn"}, {"Item", "placing/TrapPlaced"}, {"ItemID", "QN2"}, {"ItemUID", "LOCAL-1-1"}}}}},
  });
  Play(setup);
  // The seeded list already reads "QN1]", so it is the time condition that makes the wait reach a
  // save by this game.
  ASSERT_TRUE(match->StepUntil([&] { return Stored("OBJID") == "QN1]" && host().time().time > 3.5; }, 400));
  const std::string uid = Stored("OBJUID");
  // The seeded "]" is one character long and fails here, as does an empty text, on which back()
  // must not be called.
  ASSERT_EQ(uid.size() > 1 ? uid.back() : ' ', ']');
  const std::string fresh = uid.substr(0, uid.size() - 1);
  EXPECT_FALSE(fresh.empty()) << "the box without an id got a fresh one";
  // If a second id had been saved, the text cut above would still hold a "]" inside and match no
  // object.
  EXPECT_EQ(ByUniqueId(host()).count(fresh), 1u);
  EXPECT_EQ(ByUniqueId(match->client(1)).count(fresh), 1u) << "and the client hears it";
  EXPECT_EQ(Stored("OBJPOS"), "4]0]4[");
  // The placeholder's copy stands on each device, unsaved.
  EXPECT_EQ(ByUniqueId(host()).count("LOCAL-1-1"), 1u);
}

TEST_F(HostRestart, ClearEveryplayErasesTheStoredObjectsAndLoadsNone) {
  const std::string world = kBuildWorld;
  Seed({{world + "OBJID", "QN0]"}, {world + "OBJUID", "A-1-1]"}, {world + "OBJPOS", "1]0]1["}, {world + "OBJROT", "0]0]0]1["}});
  BuildSetup setup;
  setup.clearEveryplay = true;
  // With periodic saving off, the empty texts below come from the clearing itself and not from a
  // later save of an empty scene.
  setup.autoSave = false;
  Play(setup);
  match->StepFrames(20);
  EXPECT_TRUE(Placed(host()).empty());
  EXPECT_EQ(Stored("OBJID"), "");
  EXPECT_EQ(Stored("OBJPOS"), "");
  EXPECT_EQ(Stored("OBJROT"), "");
  EXPECT_EQ(Stored("OBJUID"), "A-1-1]") << "kept, unused without identifiers";
}

}  // namespace
}  // namespace game::testing
