// The online match list screen: its wait for the answer, its rows, and choosing a row.
#include <gtest/gtest.h>

#include "engine/ui/RectTransform.h"
#include "network/GUIGameRoom.h"
#include "network/GUIGameRoomLoader.h"
#include "network/NetworkSeams.h"
#include "network/tests/MenuScreens.h"

namespace game {
namespace {

using nlohmann::json;
using testing::Element;
using testing::MenuDevice;

// Stands in for the main menu: records what the row asked of it.
class RecordingMenu : public eng::Behaviour, public MatchMenu {
 public:
  VK_COMPONENT(RecordingMenu)
  std::vector<std::string> calls;
  void SetStartKind(QuarnelGameType kind) override { calls.push_back("kind " + std::to_string(static_cast<int>(kind))); }
  void OpenPanel(const std::string& name) override { calls.push_back("panel " + name); }
};

// A 400 by 300 screen with the loader on it and an empty list as its child. The list starts only
// 10 high, so any other height a test reads back was set later. timeOut goes into the scene data
// as given, which lets a test shorten the wait or pass a value the loader has to reject.
json RoomScreen(float timeOut = 10.0f) {
  return json::array({Element("Rooms", 0, 0, 400, 300,
                              json::array({{{"type", "GUIGameRoomLoader"}, {"GameRoomPrefab", "network/GameRoomRow"},
                                            {"Canvas", "UI/Rooms/List"}, {"TimeOut", timeOut}}}),
                              json::array({Element("List", 0, 0, 400, 10)}))});
}

// MenuDevice's constructor already runs one frame, so by the time a RoomList exists the loader has
// started and request 0 is waiting for its answer.
struct RoomList : MenuDevice {
  explicit RoomList(json screens = RoomScreen()) : MenuDevice(screens) {}
  GUIGameRoomLoader* loader() { return Find("UI/Rooms")->GetComponent<GUIGameRoomLoader>(); }
  eng::ui::RectTransform* list() { return Find("UI/Rooms/List")->GetComponent<eng::ui::RectTransform>(); }
  std::vector<GUIGameRoom*> rows() {
    std::vector<GUIGameRoom*> out;
    for (eng::Transform* t : list()->transform().children()) {
      // A row marked for destruction can still be a child of the list, so it is left out here and
      // counts as gone at once.
      if (!rt->IsScheduledForDestruction(&t->gameObject())) out.push_back(t->gameObject().GetComponent<GUIGameRoom>());
    }
    return out;
  }
  void Answer(size_t request, std::vector<MatchSummary> matches) {
    // Requests are numbered in the order they were made. If the request was never made, the assert
    // leaves only this helper and the test itself goes on.
    ASSERT_GT(matchMaker->lists.size(), request);
    matchMaker->lists[request].answer(true, "", matches);
  }
};

TEST(MatchListScreen, DrawsOneRowPerMatchOneRowHeightApart) {
  RoomList d;
  ASSERT_EQ(d.matchMaker->lists.size(), 1u) << "the screen asks for the list once as it starts";
  EXPECT_TRUE(d.gm->IsRefreshing);
  d.Step(5);
  EXPECT_TRUE(d.rows().empty()) << "nothing is drawn while the request is outstanding";

  d.Answer(0, {{"Alpha", 2, 4, true, 1}, {"Beta", 1, 8, false, 2}, {"Gamma", 0, 2, false, 3}});
  d.Step(2);
  auto rows = d.rows();
  ASSERT_EQ(rows.size(), 3u);
  const float h = 40.0f;  // the row template's height
  const char* texts[] = {"Alpha 2/4 is Private", "Beta 1/8", "Gamma 0/2"};
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    auto* rect = rows[i]->gameObject().GetComponent<eng::ui::RectTransform>();
    // Row i sits i row heights down: y is 0, -40 and -80 for the three rows.
    EXPECT_EQ(rect->anchoredPosition, glm::vec2(5.0f, -h * static_cast<float>(i)));
    EXPECT_EQ(rows[i]->RoomName->text, texts[i]);
    ASSERT_TRUE(rows[i]->Match);
    EXPECT_EQ(rows[i]->Match->networkId, i + 1);
  }
  EXPECT_FLOAT_EQ(d.list()->Height(), 3 * h);
  EXPECT_FLOAT_EQ(d.list()->Width(), 400.0f) << "the width is left as it was";

  // Showing the screen again asks again and clears the old rows; a shorter list shrinks the container.
  eng::GameObject& screen = d.loader()->gameObject();
  screen.SetActive(false);
  screen.SetActive(true);
  EXPECT_TRUE(d.rows().empty());
  // Showing the screen again made request 1; request 0 has had its answer.
  d.Answer(1, {{"Delta", 3, 4, false, 4}});
  d.Step(2);
  ASSERT_EQ(d.rows().size(), 1u);
  EXPECT_FLOAT_EQ(d.list()->Height(), h);
}

TEST(MatchListScreen, ARowChosenSelectsItsMatchAndOpensTheCharacterPanel) {
  // The type has to be registered before the scene is loaded, because the scene data names it.
  eng::RegisterType<RecordingMenu>();
  // Choosing a row has to select the match whether or not the scene holds a menu, so both scenes
  // are run.
  for (bool withMenu : {false, true}) {
    SCOPED_TRACE(withMenu);
    json screens = RoomScreen();
    if (withMenu) screens.push_back({{"name", "Menu"}, {"components", {{{"type", "RecordingMenu"}}}}});
    RoomList d(screens);
    d.Answer(0, {{"Alpha", 2, 4, true, 11}, {"Beta", 1, 8, false, 12}});
    d.Step(2);
    ASSERT_EQ(d.rows().size(), 2u);
    d.Press("UI/Rooms/List/GameRoomRow(Clone)");  // the first row
    ASSERT_TRUE(d.net->MatchSelected);
    EXPECT_EQ(d.net->MatchSelected->networkId, 11u);
    EXPECT_TRUE(d.rt->log().Contains("Is private "));
    if (withMenu) {
      // The vectors are compared in order, so the kind must be set before the panel is opened.
      EXPECT_EQ(d.Find("UI/Menu")->GetComponent<RecordingMenu>()->calls,
                (std::vector<std::string>{"kind 0", "panel LoadCharacter"}));
    }
  }
}

TEST(MatchListScreen, AStoppedMatchMakerLeavesRefreshingSetAndTheScreenDrawsNothingAfterItsTimeOut) {
  RoomList d(RoomScreen(2.0f));
  // The first request is answered normally, so there is a row on the screen for the second request
  // to clear.
  d.Answer(0, {{"Alpha", 2, 4, false, 1}});
  d.Step(2);
  ASSERT_EQ(d.rows().size(), 1u);

  GUIGameRoomLoader* rooms = d.loader();
  rooms->gameObject().SetActive(false);
  rooms->gameObject().SetActive(true);  // a second request; the old rows go
  d.net->GetStartMatchMaker(false);
  d.Answer(1, {{"Beta", 1, 4, false, 2}});  // arrives after the stop: dropped
  EXPECT_FALSE(d.net->MatchListResponse);

  d.Step(110);  // 1.83 s: still waiting
  EXPECT_TRUE(d.gm->IsRefreshing);
  EXPECT_EQ(d.rt->RunningRoutines(rooms), 1u);
  // 110 and 15 frames of 1/60 s make 2.08 s, just past the 2 s limit.
  d.Step(15);  // past 2 s
  EXPECT_EQ(d.rt->RunningRoutines(rooms), 0u) << "the screen stopped waiting";
  EXPECT_TRUE(d.gm->IsRefreshing);
  EXPECT_TRUE(d.rows().empty());
}

TEST(MatchListScreen, ABrokenTimeOutFallsBackToTheDefault) {
  RoomList d(RoomScreen(-3.0f));
  EXPECT_TRUE(d.rt->log().Contains("TimeOut must be a number of seconds", eng::LogLevel::Warning));
  EXPECT_FLOAT_EQ(d.loader()->TimeOut, GUIGameRoomLoader::kDefaultTimeOut);
}

}  // namespace
}  // namespace game
